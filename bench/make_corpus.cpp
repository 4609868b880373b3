// dravenor-make-corpus: writes a folder of generated LIN files for benchmarks and examples.
//
//   dravenor-make-corpus --boards N --out DIR [--seed S] [--player NAME] [--partner NAME] [--teams]
//
// writes ceil(N / 12) files of 12-board IMP pairs sessions (T00001.lin, ...) to DIR, which is
// created when missing and must not already hold LIN files; with --teams, ceil(N / 24) team
// matches of 12 boards played at two tables. The player defaults to kestrel, the
// partner to wren, the seed to 1; the same flags always give the same bytes.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "corpus.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: dravenor-make-corpus --boards N --out DIR [--seed S] [--player NAME] [--partner NAME]"
    " [--teams]\n"
    "Writes ceil(N/12) LIN files of 12-board IMP pairs sessions (T00001.lin, ...) to DIR; with\n"
    "--teams, ceil(N/24) team matches of 12 boards at two tables (N counts the tables).\n";

bool parse_number(std::string_view text, std::uint64_t& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

bool valid_name(const std::string& name) {
  return !name.empty() && name.find_first_of("|,\n\r") == std::string::npos;
}

int usage_error(const std::string& message) {
  std::cerr << "dravenor-make-corpus: " << message << "\n" << kUsage;
  return 2;
}

bool write_file(const fs::path& path, const std::string& text) {
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (!file) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  ok = std::fclose(file) == 0 && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t boards = 0, seed = 1;
  std::string out_dir, player = "kestrel", partner = "wren";
  bool teams = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (flag == "--teams") {
      teams = true;
      continue;
    }
    if (i + 1 >= argc) return usage_error("missing value after " + std::string(flag));
    const std::string value = argv[++i];
    if (flag == "--boards") {
      if (!parse_number(value, boards) || boards == 0)
        return usage_error("--boards needs a positive number");
    } else if (flag == "--seed") {
      if (!parse_number(value, seed)) return usage_error("--seed needs a number");
    } else if (flag == "--out") {
      out_dir = value;
    } else if (flag == "--player") {
      player = value;
    } else if (flag == "--partner") {
      partner = value;
    } else {
      return usage_error("unknown option " + std::string(flag));
    }
  }
  if (boards == 0 || out_dir.empty()) return usage_error("--boards and --out are required");
  if (!valid_name(player) || !valid_name(partner)) {
    return usage_error("names must not be empty nor hold '|' or ','");
  }
  if (player == partner) return usage_error("the partner must differ from the player");

  std::error_code ec;
  fs::create_directories(out_dir, ec);
  if (ec) return usage_error("cannot create " + out_dir + ": " + ec.message());
  // A corpus is never mixed with the files of another one.
  for (const fs::directory_entry& entry : fs::directory_iterator(out_dir, ec)) {
    if (entry.path().extension() == ".lin")
      return usage_error(out_dir + " already holds LIN files");
  }
  if (ec) return usage_error("cannot list " + out_dir + ": " + ec.message());

  const dravenor::corpus::Generator generator(seed, player, partner);
  const std::uint64_t per_file = dravenor::corpus::kBoardsPerFile * (teams ? 2 : 1);
  const std::uint64_t files = (boards + per_file - 1) / per_file;
  std::uint64_t bytes = 0;
  for (std::uint64_t f = 0; f < files; ++f) {
    const std::string text = teams ? generator.team_file_text(f) : generator.file_text(f);
    const fs::path path = fs::path(out_dir) / dravenor::corpus::Generator::file_name(f, files);
    if (!write_file(path, text)) {
      std::cerr << "dravenor-make-corpus: cannot write " << path.string() << "\n";
      return 1;
    }
    bytes += text.size();
  }
  std::cout << "wrote " << files << " files, " << files * per_file
            << (teams ? " tables, " : " boards, ") << bytes << " bytes to " << out_dir << "\n";
  return 0;
}
