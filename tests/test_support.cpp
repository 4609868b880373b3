#include "test_support.h"

#include <fstream>
#include <sstream>

namespace dravenor::testing {

std::string lin_text(const std::vector<BoardSpec>& boards, const std::string& kind) {
  std::string rs, mp, qx;
  for (std::size_t i = 0; i < boards.size(); ++i) {
    const BoardSpec& b = boards[i];
    if (i > 0) {
      rs += ",";
      mp += ",";
    }
    rs += b.result;
    mp += b.ns_score + "," + b.ew_score;
    const std::string n = std::to_string(i + 1);
    qx += "qx|o" + n + "|pn|" + b.names + "|st||md|" + std::string(1, b.dealer) +
          "SAKQ,HJ,DA,C2|rh||ah|Board " + n + "|sv|o";
    std::istringstream calls(b.calls);
    for (std::string call; calls >> call;) qx += "|mb|" + call;
    qx += "|pc|SA|pg||\n";
  }
  return "vg|Club night," + kind + ",P,1," + std::to_string(boards.size()) + ",A,0,B,0|\n" +
         "rs|" + rs + "|\npw|x|\nmp|" + mp + "|\nbn|1|\npg||\n" + qx;
}

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string source_file(const std::string& path) {
  return slurp(std::filesystem::path(DRAVENOR_SOURCE_DIR) / path);
}

}  // namespace dravenor::testing
