// Helpers shared by the core's test suites: a notice collector, an in-memory platform and
// builders for small LIN texts.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "analyzer.h"
#include "platform.h"

namespace dravenor::testing {

class CollectingNotifier : public Notifier {
 public:
  void notice(const std::string& text, const std::string& title) override {
    notices.emplace_back(text, title);
  }
  std::vector<std::pair<std::string, std::string>> notices;
};

// A folder held in memory: file name -> bytes. The report written by replace_file is kept in
// `written`.
class MemoryPlatform : public Platform {
 public:
  void notice(const std::string& text, const std::string& title) override {
    notices.emplace_back(text, title);
  }
  Status list_lin_files(const std::string& folder, std::vector<std::string>& names) override {
    if (folder != kFolder) return Status::Error(Status::Code::kIoError, folder, kCannotReadFolder);
    for (const auto& [name, bytes] : files) names.push_back(name);
    return Status::Ok();
  }
  Status read_file(const std::string& path, std::string& contents) override {
    std::lock_guard<std::mutex> lock(mutex);
    const std::string name = std::filesystem::path(path).filename().string();
    const auto it = files.find(name);
    if (it == files.end()) return Status::Error(Status::Code::kIoError, path, kCannotReadLin);
    contents = it->second;
    return Status::Ok();
  }
  Status replace_file(const std::string& path, std::string_view contents) override {
    written[path] = std::string(contents);
    return Status::Ok();
  }

  static constexpr const char* kFolder = "/lin";
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> written;
  std::vector<std::pair<std::string, std::string>> notices;
  std::mutex mutex;
};

// One board of a LIN file: its result token, its North-South and East-West scores, the names
// South, West, North, East, the dealer digit and the calls separated by blanks.
struct BoardSpec {
  std::string result;
  std::string ns_score;
  std::string ew_score;
  std::string names;
  char dealer;
  std::string calls;
};

// A LIN text of an IMP pairs event holding `boards`.
std::string lin_text(const std::vector<BoardSpec>& boards, const std::string& kind = "IMP Pairs");

// The contents of a file, or "" when it cannot be read.
std::string slurp(const std::filesystem::path& path);

// Reads `path` of the source tree (relative to its root).
std::string source_file(const std::string& path);

}  // namespace dravenor::testing
