#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dravenor::testing {

namespace fs = std::filesystem;

void MemoryPlatform::notice(const std::string& text, const std::string& title) {
  const std::lock_guard<std::mutex> lock(mutex_);
  notices.emplace_back(text, title);
}

Status MemoryPlatform::list_lin_files(const std::string& folder, std::vector<std::string>& names) {
  if (folder != kFolder) return Status::Error(Status::Code::kIoError, folder, kCannotReadFolder);
  for (const auto& [name, bytes] : files) names.push_back(name);
  return Status::Ok();
}

std::string MemoryPlatform::lin_path(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}

Status MemoryPlatform::read_lin_file(const std::string& folder, const std::string& name,
                                     std::string& contents) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto it = files.find(name);
  if (folder != kFolder || it == files.end()) return cannot_read_lin(lin_path(folder, name));
  contents = it->second;
  return Status::Ok();
}

Status MemoryPlatform::write_file(const std::string& path, WriteMode mode,
                                  const TextProducer& produce) {
  if (write_to_disk) return SystemPlatform::write_file(path, mode, produce);
  std::string text;
  produce([&](std::string_view piece) { text += piece; });
  written[path] = std::move(text);
  return Status::Ok();
}

std::string report_text(MemoryPlatform& platform, const Players& players, ReportOptions options,
                        RunSummary* summary) {
  if (options.made_at.empty()) options.made_at = "2026-12-16 04:05 UTC";
  platform.written.erase("r");
  const Status status =
      generate_report(MemoryPlatform::kFolder, players.player, players.partner, players.opponent1,
                      players.opponent2, "r", platform, options, summary);
  EXPECT_TRUE(status.ok()) << status.ToString();
  return platform.written["r"];
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "dravenor-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ / name, std::ios::binary) << bytes;
}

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
  return "vg|Club night," + kind + ",P,1," + std::to_string(boards.size()) + ",A,0,B,0|\n" + "rs|" +
         rs + "|\npw|x|\nmp|" + mp + "|\nbn|1|\npg||\n" + qx;
}

std::string cat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string source_file(const std::string& path) {
  return slurp(fs::path(DRAVENOR_SOURCE_DIR) / path);
}

std::map<std::string, std::string> club_files() {
  std::map<std::string, std::string> files;
  for (const char* name : {"Monday.lin", "friday.lin", "teams.LIN"}) {
    files[name] = source_file(std::string("tests/data/club/") + name);
  }
  return files;
}

}  // namespace dravenor::testing
