// Helpers shared by the core's test suites: a notice collector, an in-memory folder, a unique
// temporary folder, and builders for small LIN texts.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analyzer.h"
#include "deal.h"
#include "file_system.h"
#include "run_observer.h"

namespace dravenor::testing {

using Notice = std::pair<std::string, std::string>;  // text, title

// The parts joined into one text (GCC 12 warns wrongly on chains of "literal" + std::string).
std::string cat(std::initializer_list<std::string_view> parts);

// Keeps the notices, and where they were about ("<file>: board <n>") where they say so; notices
// may come from several threads.
class CollectingNotifier : public RunObserver {
 public:
  void notice(const std::string& text, const std::string& title) override {
    const std::lock_guard<std::mutex> lock(mutex_);
    notices.emplace_back(text, title);
  }
  void notice_at(const std::string& file, std::int64_t board, const std::string& text,
                 const std::string& title) override {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      located.push_back(cat({file, ": board ", std::to_string(board)}));
    }
    notice(text, title);
  }
  std::vector<Notice> notices;
  std::vector<std::string> located;

 private:
  std::mutex mutex_;
};

// An observer that drops the notices, for the runs whose notices a test does not look at.
RunObserver& quiet();

// A folder of LIN files held in memory (file name -> bytes) under the name kFolder; any other
// folder cannot be read. A name with '/' is a file in a folder below it ("2024/a.lin"), listed
// only by list_lin_files_below. Reports go to `written` (path -> text), or to the real file
// system when `write_to_disk` is set.
class MemoryFolder : public SystemFileSystem {
 public:
  static constexpr const char* kFolder = "/lin";

  Status list_lin_files(const std::string& folder, std::vector<std::string>& names) override;
  Status list_lin_files_below(const std::string& folder, std::vector<std::string>& names,
                              std::vector<Status>& unreadable) override;
  std::string lin_path(const std::string& folder, const std::string& name) override;
  Status read_lin_file(const std::string& folder, const std::string& name, LinText& text) override;
  // Batches are read file by file, from memory.
  void read_lin_files(const std::string& folder, const std::string* names, std::size_t count,
                      LinText* texts, Status* statuses) override {
    FileSystem::read_lin_files(folder, names, count, texts, statuses);
  }
  Status write_file(const std::string& path, WriteMode mode, const TextProducer& produce) override;
  std::string absolute_path(const std::string& path) override { return path; }

  std::map<std::string, std::string> files;
  std::map<std::string, std::string> written;
  bool write_to_disk = false;

 private:
  std::mutex mutex_;
};

// The report of the in-memory folder for `players`, in the options' format ("r" is the path it
// is written to), its notices to `observer` (dropped when none is given). Expects the run to
// succeed.
std::string report_text(MemoryFolder& folder, const Players& players, ReportOptions options = {},
                        RunSummary* summary = nullptr, RunObserver* observer = nullptr);

// A new empty folder of a name no other test run uses, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Writes `bytes` to the file `name` in the folder.
  void write(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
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

// A LIN text of an IMP pairs event holding `boards`; board i's hands (an `md` value after its
// dealer digit) are hands[i] where given, else a short hand that is no deal.
std::string lin_text(const std::vector<BoardSpec>& boards, const std::string& kind = "IMP Pairs",
                     const std::vector<std::string>& hands = {});

// A deal as a LIN `md` value writes it after the dealer digit, South, West, North, East: South
// 18 points 1-2-3-7, West 9 points 6-1-4-2, North 12 points 3-6-4-0, East 1 point 3-4-2-4.
inline constexpr const char* kSomeDeal =
    "S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C,ST43HT543D62CJ984";

// One node of the text report's auction trees, as its lines give it.
struct TextTreeNode {
  struct Row {
    std::string call;
    long long count = 0;
    std::string average;  // the average IMPs as printed, in ten places
  };
  std::string dealer;    // the tree's dealer: "player", "lho", "partner" or "rho"
  std::string auction;   // the calls so far, joined by single blanks
  long long boards = 0;  // the header's number
  std::vector<Row> rows;
};

// The tree nodes of a text report, in its order.
std::vector<TextTreeNode> text_tree_nodes(const std::string& report);

// Adds to `folder` 30 files of twelve boards each with varied auctions (odd
// strains, doubles and redoubles among them) of the players `names` (South, West, North, East).
void add_varied_auctions(MemoryFolder& folder, const std::string& names = "sam,x,y,z");

// `text` as a report file written in text mode holds it: each line feed a carriage return and a
// line feed on Windows, unchanged elsewhere.
std::string text_on_disk(std::string_view text);

// The contents of a file, or "" when it cannot be read.
std::string slurp(const std::filesystem::path& path);

// Reads `path` of the source tree (relative to its root).
std::string source_file(const std::string& path);

// A deal from its hands North, East, South and West in the PBN form ("AKQJ.AKQJ.AKQ.AQ": spades to
// clubs, a void as nothing between the dots). Fails the test when the hands are not a deal.
Deal deal_of(std::string_view north, std::string_view east, std::string_view south,
             std::string_view west);

// `count` shuffled deals, the same ones for the same seed.
std::vector<Deal> random_deals(std::size_t count, unsigned seed);

// The hand-checked club folder of tests/data/club, as an in-memory folder's files.
std::map<std::string, std::string> club_files();

}  // namespace dravenor::testing
