// The folder run: the file order, the same result whatever the number of reader threads, the
// first failing file in name order, and cancelling.
#include "folder_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "analyzer.h"
#include "test_support.h"

namespace dravenor {
namespace {

using testing::BoardSpec;
using testing::lin_text;
using testing::MemoryFolder;

const Players kSamAlone{"sam", "", "", ""};

class FolderRun : public ::testing::Test {
 protected:
  MemoryFolder platform;
};

// An observer that stops every run at its first look.
class Cancelling : public RunObserver {
  bool cancelled() override { return true; }
};

// Puts `files` sessions of twelve boards of sam's into `folder`, t0.lin, t1.lin, ...
void fill_sessions(MemoryFolder& folder, int files) {
  std::vector<BoardSpec> boards;
  const char* auctions[] = {"1N p 3N p p p", "1C p 1H p 1S p 4S p p p", "p p 1D d r p p p",
                            "2H p 4H p p p", "p p p p"};
  for (int f = 0; f < files; ++f) {
    boards.clear();
    for (int b = 0; b < 12; ++b) {
      const int k = (f * 7 + b * 3) % 5;
      std::string score = std::to_string((f * 13 + b * 5) % 17);
      score += ".5";
      boards.push_back({"3NS=", score, "", "sam,x,wren,z", char('1' + (f + b) % 4), auctions[k]});
    }
    std::string name = "t";
    name += std::to_string(f);
    name += ".lin";
    folder.files[name] = lin_text(boards);
  }
}

TEST_F(FolderRun, SameReportWhateverTheThreadCount) {
  fill_sessions(platform, 40);
  for (const ReportFormat format : {ReportFormat::kText, ReportFormat::kJson}) {
    ReportOptions one_thread, four_threads;
    one_thread.format = four_threads.format = format;
    one_thread.threads = 1;
    four_threads.threads = 4;
    EXPECT_EQ(testing::report_text(platform, kSamAlone, one_thread),
              testing::report_text(platform, kSamAlone, four_threads));
  }
}

// The real file system, whose reports are kept in memory.
class DiskFolder : public SystemFileSystem {
 public:
  Status write_file(const std::string& path, WriteMode, const TextProducer& produce) override {
    std::string& text = written[path];
    text.clear();
    produce([&](std::string_view piece) { text += piece; });
    return Status::Ok();
  }
  std::map<std::string, std::string> written;
};

// A folder on disk is read in batches of files (on Linux through io_uring), each reader taking
// the next batch: its report is the one of the same files read one by one, whatever the number
// of readers, and the first broken file in name order stops the run, or is left out with the
// others broken.
TEST_F(FolderRun, AFolderOnDiskReadInBatchesAsFileByFile) {
  fill_sessions(platform, 200);
  testing::TempDir dir;
  for (const auto& [name, text] : platform.files) dir.write(name, text);
  const std::string folder = dir.path().string();
  DiskFolder disk;
  const auto report_of_disk = [&](unsigned threads, bool skip_bad, Status& status) {
    ReportOptions options;
    options.threads = threads;
    options.skip_bad = skip_bad;
    status = generate_report(folder, kSamAlone, "r", disk, testing::quiet(), options);
    const auto written = disk.written.find("r");
    return written == disk.written.end() ? std::string("(none)") : written->second;
  };
  Status status;
  const std::string whole = testing::report_text(platform, kSamAlone);
  for (unsigned threads : {1u, 2u, 4u}) {
    EXPECT_EQ(report_of_disk(threads, false, status), whole) << threads;
    EXPECT_TRUE(status.ok()) << status.ToString();
  }

  // In name order t150.lin comes before t37.lin, and both after files of their batches.
  dir.write("t37.lin", "vg|E,IMP Pairs,P,2,1|\n");
#ifndef _WIN32
  std::filesystem::remove(dir / "t150.lin");
  std::filesystem::create_symlink(dir / "nowhere.lin", dir / "t150.lin");
  const std::string first_broken = (dir / "t150.lin").string();
#else
  const std::string first_broken = (dir / "t37.lin").string();
#endif
  MemoryFolder good;
  good.files = platform.files;
  good.files.erase("t37.lin");
#ifndef _WIN32
  good.files.erase("t150.lin");
#endif
  const std::string without_broken = testing::report_text(good, kSamAlone);
  for (unsigned threads : {1u, 2u, 4u}) {
    disk.written.clear();
    EXPECT_EQ(report_of_disk(threads, false, status), "(none)");
    EXPECT_EQ(status.file(), first_broken) << threads;
    EXPECT_EQ(report_of_disk(threads, true, status), without_broken) << threads;
    EXPECT_TRUE(status.ok()) << status.ToString();
  }
}

TEST_F(FolderRun, FirstFailingFileInNameOrderWins) {
  platform.files["b.lin"] = "vg|E,IMP Pairs,P,2,1|\n";
  platform.files["c.lin"] = "vg|E|\n";
  platform.files["a.lin"] = lin_text({{"3NS=", "1", "", "sam,x,y,z", '1', "1N p p p"}});
  BoardSet g_files;
  const Status s =
      read_folder(MemoryFolder::kFolder, kSamAlone, platform, testing::quiet(), g_files);
  EXPECT_EQ(s.message(), "starting board number not 1 for b.lin");
  EXPECT_EQ(s.file(), "/lin/b.lin");
  EXPECT_TRUE(g_files.boards.empty());
}

TEST_F(FolderRun, CancelledRunWritesNothing) {
  Cancelling cancelling;
  platform.files["a.lin"] = lin_text({{"3NS=", "1", "", "sam,x,y,z", '1', "1N p p p"}});
  const Status s = generate_report(MemoryFolder::kFolder, kSamAlone, "r.txt", platform, cancelling);
  EXPECT_EQ(s.code(), Status::Code::kCancelled);
  EXPECT_TRUE(platform.written.empty());
}

TEST_F(FolderRun, BrokenFilesAreSkippedAndListedWhenAsked) {
  const std::string good = lin_text({{"3NS=", "1", "", "sam,x,y,z", '1', "1N p p p"}});
  platform.files["a.lin"] = good;
  platform.files["b.lin"] = "vg|E,IMP Pairs,P,2,1|\n";  // malformed
  platform.files["c.lin"] = good;
  platform.files["d.lin"] = "vg|E,IMP Pairs,P,1,1|\nrs|3NN|\n";  // a bad result
  // Listed but gone by the time it is read.
  class Vanishing : public MemoryFolder {
    Status read_lin_file(const std::string& folder, const std::string& name,
                         LinText& text) override {
      if (name == "e.lin") return cannot_read_lin(lin_path(folder, name));
      return MemoryFolder::read_lin_file(folder, name, text);
    }
    Status list_lin_files(const std::string& folder, std::vector<std::string>& names) override {
      Status s = MemoryFolder::list_lin_files(folder, names);
      names.push_back("e.lin");
      return s;
    }
  } vanishing;
  vanishing.files = platform.files;

  BoardSet g_files;
  EXPECT_EQ(
      read_folder(MemoryFolder::kFolder, kSamAlone, vanishing, testing::quiet(), g_files).message(),
      "starting board number not 1 for b.lin");
  FolderOptions options;
  options.skip_bad = true;
  options.threads = 3;
  ASSERT_TRUE(
      read_folder(MemoryFolder::kFolder, kSamAlone, vanishing, testing::quiet(), g_files, options)
          .ok());
  EXPECT_EQ(g_files.files.read, 2u);  // the skipped files are not counted
  EXPECT_EQ(g_files.boards.size(), 2u);
  ASSERT_EQ(g_files.skipped.size(), 3u);
  EXPECT_EQ(g_files.skipped[0].file, "/lin/b.lin");
  EXPECT_EQ(g_files.skipped[0].message, "starting board number not 1 for b.lin");
  EXPECT_EQ(g_files.skipped[1].file, "/lin/d.lin");
  EXPECT_EQ(g_files.skipped[1].message, "problem contract: 3NN");
  EXPECT_EQ(g_files.skipped[2].file, "/lin/e.lin");
  EXPECT_EQ(g_files.skipped[2].message, kCannotReadLin);

  // The report is the one of the good files alone.
  MemoryFolder only_good;
  only_good.files = {{"a.lin", good}, {"c.lin", good}};
  ReportOptions skip;
  skip.skip_bad = true;
  EXPECT_EQ(testing::report_text(vanishing, kSamAlone, skip),
            testing::report_text(only_good, kSamAlone));
}

TEST_F(FolderRun, AFolderBelowThatCannotBeReadIsABrokenFile) {
  class Unreadable : public MemoryFolder {
    Status list_lin_files_below(const std::string& folder, std::vector<std::string>& names,
                                std::vector<Status>& unreadable) override {
      for (const char* below : {"/lin/b", "/lin/a"}) {
        unreadable.push_back(Status::Error(Status::Code::kIoError, below, kCannotReadFolderBelow));
      }
      return MemoryFolder::list_lin_files_below(folder, names, unreadable);
    }
  } platform;
  platform.files["2024/x.lin"] = lin_text({{"3NS=", "1", "", "sam,x,y,z", '1', "1N p p p"}});
  FolderOptions options;
  options.recursive = true;
  BoardSet g_files;
  // The first in name order stops the run; a run that does not go below never meets them.
  const Status s =
      read_folder(MemoryFolder::kFolder, kSamAlone, platform, testing::quiet(), g_files, options);
  EXPECT_EQ(s.file(), "/lin/a");
  EXPECT_TRUE(is_skippable(s));
  ASSERT_TRUE(
      read_folder(MemoryFolder::kFolder, kSamAlone, platform, testing::quiet(), g_files).ok());
  options.skip_bad = true;
  ASSERT_TRUE(
      read_folder(MemoryFolder::kFolder, kSamAlone, platform, testing::quiet(), g_files, options)
          .ok());
  EXPECT_EQ(g_files.boards.size(), 1u);
  ASSERT_EQ(g_files.skipped.size(), 2u);
  EXPECT_EQ(g_files.skipped[0].file, "/lin/a");
  EXPECT_EQ(g_files.skipped[1].message, kCannotReadFolderBelow);
}

TEST_F(FolderRun, CancellingIsNeverSkipped) {
  Cancelling cancelling;
  platform.files["a.lin"] = lin_text({{"3NS=", "1", "", "sam,x,y,z", '1', "1N p p p"}});
  FolderOptions options;
  options.skip_bad = true;
  BoardSet g_files;
  EXPECT_EQ(
      read_folder(MemoryFolder::kFolder, kSamAlone, platform, cancelling, g_files, options).code(),
      Status::Code::kCancelled);
}

TEST(FileOrder, UpperCasedBytesThenLengthThenPlainName) {
  const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
      {{"b.lin", "a.LIN", "A.lin", "_x.lin", "B2.lin", "ab.lin"},
       {"A.lin", "a.LIN", "ab.lin", "b.lin", "B2.lin", "_x.lin"}},
      // A name that begins another (letters as upper case) comes first, before the plain bytes
      // are compared.
      {{"A.lin.lin", "a.lin"}, {"a.lin", "A.lin.lin"}},
      // Paths below the folder, '/' and all.
      {{"2024/b.lin", "b/a.lin", "2024.lin", "2024/A.lin", "a/z.lin", "2024/deep/a.lin"},
       {"2024.lin", "2024/A.lin", "2024/b.lin", "2024/deep/a.lin", "a/z.lin", "b/a.lin"}},
  };
  for (auto [names, expected] : cases) {
    std::sort(names.begin(), names.end(), lin_name_less);
    EXPECT_EQ(names, expected);
  }
}

}  // namespace
}  // namespace dravenor
