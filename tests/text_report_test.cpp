// The plain-text report, byte for byte: hand-checked golden reports, the summary's worked
// examples, the order of the float additions, and the same text under a decimal-comma locale.
#include "text_report.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>

#include "test_support.h"

namespace dravenor {
namespace {

namespace fs = std::filesystem;
using testing::BoardSpec;
using testing::lin_text;
using testing::MemoryFolder;
using testing::source_file;

const Players kSamAlone{"sam", "", "", ""};
const char* const kNorthSam = "x,y,sam,z";  // South, West, North, East: sam sits North
const char* const kEastSam = "x,y,z,sam";

class TextReportTest : public ::testing::Test {
 protected:
  // The report for `player` over the in-memory folder.
  std::string report_for(const std::string& player, Players who = {}) {
    who.player = player;
    return testing::report_text(platform, who);
  }
  // The summary's lines (the text before the opening tables).
  std::string summary_for(const std::string& player) {
    const std::string report = report_for(player);
    return report.substr(0, report.find("Player\nopening"));
  }

  MemoryFolder platform;
};

// The summary's own worked example: North-South declare three boards (+2, -1, +5 for them) and
// East-West two (+3 and -4 for North-South).
std::vector<BoardSpec> five_boards(const char* names) {
  return {
      {"3NN=", "2", "", names, '3', "1N p 3N p p p"},
      {"4SS-1", "", "1", names, '3', "p p 1S p 4S p p p"},
      {"2HN+1", "5", "", names, '3', "1H p 2H p p p"},
      {"3CE-1", "3", "", names, '3', "p 1C p p p"},
      {"1NW=", "", "4", names, '3', "p p p 1N p p p"},
  };
}

TEST_F(TextReportTest, SummaryOfThePlayerInTheNorthSeat) {
  platform.files["a.lin"] = lin_text(five_boards(kNorthSam));
  EXPECT_EQ(summary_for("sam"),
            "Stats for declaring:\n\t6.000000 total IMPS\n\t3 boards\n\t2.000000 IMPs/board\n"
            "\t0.600000 boards/total\n"
            "Stats for defending:\n\t-1.000000 total IMPS\n\t2 boards\n\t-0.500000 IMPs/board\n"
            "\t0.400000 boards/total\n"
            "IMPS won total: 5.000000/5=1.000000\n"
            "Player average = 3.500000/2=0.400000%\n"
            "Partner average = -1.000000/1=0.200000%\n");
}

TEST_F(TextReportTest, SummaryOfThePlayerInTheEastSeat) {
  platform.files["a.lin"] = lin_text(five_boards(kEastSam));
  EXPECT_EQ(summary_for("sam"),
            "Stats for declaring:\n\t1.000000 total IMPS\n\t2 boards\n\t0.500000 IMPs/board\n"
            "\t0.400000 boards/total\n"
            "Stats for defending:\n\t-6.000000 total IMPS\n\t3 boards\n\t-2.000000 IMPs/board\n"
            "\t0.600000 boards/total\n"
            "IMPS won total: -5.000000/5=-1.000000\n"
            "Player average = -3.000000/1=0.200000%\n"
            "Partner average = 4.000000/1=0.200000%\n");
}

TEST_F(TextReportTest, EmptyFolderDividesZeroByZero) {
  EXPECT_EQ(report_for("sam"), source_file("tests/data/empty_report.txt"));
}

TEST_F(TextReportTest, HandCheckedClubFolder) {
  // Three events read in name order (friday before Monday), one of them teams; boards with
  // another table, an unknown dealer digit, a lower-case strain, passed-out boards and an
  // opening by the dealing opponent.
  platform.files = testing::club_files();
  RunSummary summary;
  testing::CollectingNotifier notices;
  EXPECT_EQ(testing::report_text(platform, kSamAlone, {}, &summary, &notices),
            source_file("tests/data/club_sam.txt"));
  EXPECT_EQ(summary.files.read, 3u);
  EXPECT_EQ(summary.files.other(), 1u);
  EXPECT_EQ(summary.boards_counted, 9u);
  EXPECT_EQ(notices.notices, (std::vector<testing::Notice>{{"Error", "Bad strain in to_index."}}));
}

TEST_F(TextReportTest, PartnerAndOpponentsRestrictTheBoards) {
  platform.files["a.lin"] = lin_text({
      {"3NS=", "5", "", "sam,tom,uma,vic", '1', "1N p 3N p p p"},
      {"3NS=", "7", "", "sam,bob,ann,vic", '1', "1N p 3N p p p"},
  });
  const auto counted = [&](Players who) {
    RunSummary summary;
    testing::report_text(platform, who, {}, &summary);
    return summary.boards_counted;
  };
  EXPECT_EQ(counted({"sam", "", "", ""}), 2u);
  EXPECT_EQ(counted({"sam", "uma", "", ""}), 1u);
  EXPECT_EQ(counted({"sam", "", "bob", ""}), 1u);
  EXPECT_EQ(counted({"sam", "", "vic", "tom"}), 1u);
  EXPECT_EQ(counted({"sam", "", "uma", ""}), 0u);
}

TEST_F(TextReportTest, FloatsAreAddedInVisitingOrder) {
  // 1e8 + 1 is 1e8 in float, so the sums show the order of the additions: file by file in
  // name order, board by board.
  platform.files["b.lin"] = lin_text({{"1CS=", "", "100000000", "sam,x,y,z", '1', "1C p p p"}});
  platform.files["A.lin"] = lin_text({{"1CS=", "100000000", "", "sam,x,y,z", '1', "1C p p p"},
                                      {"1CS=", "1", "", "sam,x,y,z", '1', "1C p p p"}});
  const std::string report = report_for("sam");
  EXPECT_NE(report.find("\t0.000000 total IMPS\n\t3 boards"), std::string::npos);
  EXPECT_NE(report.find(" 1C | 1.00 |   0.000000 | 0.000000\n"), std::string::npos);
  EXPECT_NE(report.find(" 1C |     3 | 1.00 |   0.000000 | 0.000000\n"), std::string::npos);
}

TEST_F(TextReportTest, AuctionTreeFollowsRepeatedCalls) {
  platform.files["a.lin"] = lin_text({
      {"1SS=", "1", "", "sam,x,y,z", '1', "1S! p p p"},
      {"1SS=", "2", "", "sam,x,y,z", '1', "1S p 1N p"},
      {"1SS=", "4", "", "sam,x,y,z", '1', "1N p 1S p p"},  // 1S below the prefix's 1N
      {"1SS=", "8", "", "sam,x,y,z", '1', "1N p 1S p"},
      {"1NS=", "16", "", "sam,x,y,z", '1', "1N 2C"},
  });
  const std::string report = report_for("sam");
  // The alerted and the plain 1S share a node; under 1N - P the 1S rows are hidden, but they
  // count in the header and get their node.
  EXPECT_NE(report.find("Initial Auction: 1S\nBid | Count | Freq | Avg IMPs   | freq*avgIMPs - "
                        "num open=2\n  P |     2 | 1.00 |   1.500000 | 1.500000\n"),
            std::string::npos);
  EXPECT_NE(report.find("Initial Auction: 1N - P\nBid | Count | Freq | Avg IMPs   | freq*avgIMPs"
                        " - num open=2\n\n=="),
            std::string::npos);
  EXPECT_NE(report.find("RecurseAuction : AuctionSize = 3, Dealer = 0, Depth = 5\nDealer: "
                        "Player\nInitial Auction: 1N - P - 1S\n"),
            std::string::npos);
  EXPECT_NE(report.find("Initial Auction: 1N\nBid | Count | Freq | Avg IMPs   | freq*avgIMPs - "
                        "num open=3\n 2C |     1 | 0.33 |  16.000000 | 5.333333\n  P |     2 |"),
            std::string::npos);
}

TEST_F(TextReportTest, OpeningsLeaveOutDoublesAndMissingCalls) {
  platform.files["a.lin"] = lin_text({
      {"1SS=", "1", "", "sam,x,y,z", '1', "d p p p"},  // the player "opened" with a double
      {"1SS=", "2", "", "sam,x,y,z", '4', "p"},        // East passed and nothing followed
      {"1SS=", "4", "", "sam,x,y,z", '4', "p r"},      // a redouble after the pass
      {"1SS=", "8", "", "sam,x,y,z", '2', "p 2n"},     // the partner's odd strain counts as 2C
  });
  const std::string report = report_for("sam");
  EXPECT_NE(report.find("freq*avgIMPs - num open=0\n"), std::string::npos);
  EXPECT_NE(report.find("Partner\nopening | frequency | average IMPs - num open=1\n"),
            std::string::npos);
  EXPECT_NE(report.find(" 2C | 1.00 |   8.000000 | 8.000000\n"), std::string::npos);
}

#ifndef _WIN32
// Sets a locale with a decimal comma for the C library and the C++ library while alive.
class CommaLocale {
 public:
  CommaLocale() {
    saved_ = std::setlocale(LC_ALL, nullptr);
    if (!activate()) {
      // Not installed: make one with localedef in a folder of our own.
      const fs::path dir = fs::path(DRAVENOR_BINARY_DIR) / "locales";
      fs::create_directories(dir);
      const std::string command =
          "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
      if (std::system(command.c_str()) == 0 || fs::exists(dir / "de_DE.UTF-8")) {
        ::setenv("LOCPATH", dir.c_str(), 1);
        activate();
      }
    }
  }
  bool activate() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
      if (std::setlocale(LC_ALL, name)) {
        active_ = true;
        std::locale::global(std::locale(name));
        return true;
      }
    }
    return false;
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, saved_.c_str());
    std::locale::global(std::locale::classic());
  }
  bool active() const { return active_; }

 private:
  std::string saved_;
  bool active_ = false;
};

#endif

TEST(Locale, ReportIsTheSameUnderADecimalComma) {
#ifdef _WIN32
  GTEST_SKIP() << "the German locale is made with glibc's localedef, and MinGW's C++ library "
                  "knows only the C locale";
#else
  MemoryFolder platform;
  platform.files = testing::club_files();
  std::string in_c, in_german;
  std::setlocale(LC_ALL, "C");
  in_c = testing::report_text(platform, kSamAlone);
  {
    CommaLocale german;
    if (!german.active())
      GTEST_SKIP() << "no de_DE locale here (set LOCPATH to one made with localedef)";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    ASSERT_STREQ(buf, "1,5");  // the locale really is in force
    in_german = testing::report_text(platform, kSamAlone);
  }
  EXPECT_EQ(in_german, in_c);
  EXPECT_EQ(in_c, source_file("tests/data/club_sam.txt"));
#endif
}

}  // namespace
}  // namespace dravenor
