// Reads one LIN file's bytes and writes the whole report over them, for the player of the
// examples and for the first name the file itself lists.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "analyzer.h"
#include "lin_file.h"

namespace {

class DropNotices : public dravenor::Notifier {
 public:
  void notice(const std::string&, const std::string&) override {}
};

void report_for(std::string_view text, const std::string& player) {
  dravenor::LinFile file;
  const dravenor::Status status = dravenor::read_lin(text, "x.lin", {player, "", "", ""}, file);
  // A failure names the file and says what is wrong; the report is only written from a good file.
  if (!status.ok() && (status.file() != "x.lin" || status.message().empty())) __builtin_trap();
  if (!status.ok()) return;
  dravenor::BoardSet boards;
  boards.add(file);
  DropNotices notices;
  if (dravenor::write_report(boards, notices).rfind("Stats for declaring:\n", 0) != 0) __builtin_trap();
}

// The first name of the first `pn|` value.
std::string first_listed_name(std::string_view text) {
  const std::size_t at = text.find("pn|");
  if (at == std::string_view::npos) return "";
  const std::string_view rest = text.substr(at + 3);
  return std::string(rest.substr(0, rest.find_first_of(",|\r\n")));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  report_for(text, "kestrel");
  const std::string listed = first_listed_name(text);
  if (!listed.empty() && listed != "kestrel") report_for(text, listed);
  return 0;
}
