/*
 * Feeds small hand-made LIN files to the report builder and compares the text, counts and errors
 * that come back with exact expected values. Tests on the shared fixture fill an in-memory
 * platform with files, run the build over its folder and search or compare the resulting string.
 * The later report-generation tests work on real temporary folders instead, so that output paths,
 * left-over files and failed writes can be checked on disk. File ordering, number formatting and
 * independence from the C and C++ locale are tested separately, since the report text depends on
 * all three.
 */
#include "analyzer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <random>

#include "format.h"
#include "test_support.h"

namespace dravenor {
namespace {

namespace fs = std::filesystem;
using testing::BoardSpec;
using testing::lin_text;
using testing::MemoryPlatform;
using testing::slurp;
using testing::source_file;

// Empty strings for the other three names mean no restriction, so every board where sam sits
// counts.
const Players kSamAlone{"sam", "", "", ""};
const char* const kNorthSam = "x,y,sam,z";  // South, West, North, East: sam sits North
const char* const kEastSam = "x,y,z,sam";

// A temporary folder removed at the end of the test.
class TempDir {
 public:
  // The counter keeps apart two folders made by one process, whose seed part is the same.
  TempDir() {
    path_ = fs::temp_directory_path() /
            ("dravenor-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + std::to_string(counter_++) + "-" + std::to_string(std::rand()));
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overload reports a failed removal without throwing; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  void write(const std::string& name, const std::string& bytes) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before the method returns. Binary mode keeps the line ends exactly as
    // given.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

class Report : public ::testing::Test {
 protected:
  // The report for `player` over the in-memory folder.
  std::string report_for(const std::string& player, Players who = {}) {
    // Overwrites whatever player the caller put in `who`; only its partner and opponent names
    // carry through.
    who.player = player;
    std::string report;
    status = build_report(MemoryPlatform::kFolder, who, platform, report);
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so do not
    // compile in a function that returns a string.
    EXPECT_TRUE(status.ok()) << status.ToString();
    return report;
  }
  // The summary's lines (the text before the opening tables).
  std::string summary_for(const std::string& player) {
    const std::string report = report_for(player);
    // If the heading is missing, find gives npos and substr returns the whole report, so the
    // caller's comparison fails with the full text shown.
    return report.substr(0, report.find("Player\nopening"));
  }

  // GoogleTest builds a new fixture object for each test, so files and notices put here do not
  // carry over to the next one.
  MemoryPlatform platform;
  Status status;
};

// The summary's own worked example: North-South declare three boards (+2, -1, +5 for them) and
// East-West two (+3 and -4 for North-South).
std::vector<BoardSpec> five_boards(const char* names) {
  // Each row gives contract with declarer and result, North-South IMPs, East-West IMPs, names,
  // dealer digit and auction. Dealer '3' is North: in the second row North and East pass and South
  // opens 1S, which fits the declarer in "4SS-1". A score in the East-West column counts as minus
  // for North-South.
  return {
      {"3NN=", "2", "", names, '3', "1N p 3N p p p"},
      {"4SS-1", "", "1", names, '3', "p p 1S p 4S p p p"},
      {"2HN+1", "5", "", names, '3', "1H p 2H p p p"},
      {"3CE-1", "3", "", names, '3', "p 1C p p p"},
      {"1NW=", "", "4", names, '3', "p p p 1N p p p"},
  };
}

// Declaring gives 2 - 1 + 5 = 6 over 3 boards, defending 3 - 4 = -1 over 2. The last two lines
// cover openings: sam opened the first and third boards, (2 + 5) / 2 = 3.5, and 2 of 5 boards is
// 0.4; partner opened one, worth -1. The number after the equals sign is a fraction of all boards,
// printed with a percent sign.
TEST_F(Report, SummaryOfThePlayerInTheNorthSeat) {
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

// The same boards seen from the other side, so each score changes sign: declaring gives -3 + 4 = 1
// and defending -(2 - 1 + 5) = -6. Sam's 1C opening lost 3 and partner's 1N in West gained 4.
TEST_F(Report, SummaryOfThePlayerInTheEastSeat) {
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

// With no boards, totals and counts are all zero and the averages have no value. The run must
// still succeed, and its exact text is pinned by the stored file.
TEST_F(Report, EmptyFolderDividesZeroByZero) {
  EXPECT_EQ(report_for("sam"), source_file("tests/data/empty_report.txt"));
}

TEST_F(Report, HandCheckedClubFolder) {
  // Three events read in name order (friday before Monday), one of them teams; boards with
  // another table, an unknown dealer digit, a lower-case strain, passed-out boards and an
  // opening by the dealing opponent.
  for (const char* name : {"Monday.lin", "friday.lin", "teams.LIN"}) {
    platform.files[name] = source_file(std::string("tests/data/club/") + name);
  }
  RunSummary summary;
  std::string report;
  // ASSERT stops the test here on failure, so the comparisons below never run on a report that was
  // not built.
  ASSERT_TRUE(build_report(MemoryPlatform::kFolder, {"sam", "", "", ""}, platform, report, &summary)
                  .ok());
  EXPECT_EQ(report, source_file("tests/data/club_sam.txt"));
  EXPECT_EQ(summary.files_read, 3u);
  EXPECT_EQ(summary.files_not_imp_pairs, 1u);
  EXPECT_EQ(summary.boards_counted, 9u);
  using Notice = std::pair<std::string, std::string>;
  // A bad strain does not fail the run: the status above is ok, and the problem reaches the user
  // only as a notice through the platform.
  EXPECT_EQ(platform.notices, (std::vector<Notice>{{"Error", "Bad strain in to_index."}}));
}

// Sam sits South on both boards with vic in East; West and North change. An opponent's name may
// match either side seat: bob is found in West, and vic and tom are found although given in East,
// West order. Naming uma as an opponent counts nothing, because she is sam's partner.
TEST_F(Report, PartnerAndOpponentsRestrictTheBoards) {
  platform.files["a.lin"] = lin_text({
      {"3NS=", "5", "", "sam,tom,uma,vic", '1', "1N p 3N p p p"},
      {"3NS=", "7", "", "sam,bob,ann,vic", '1', "1N p 3N p p p"},
  });
  const auto counted = [&](Players who) {
    RunSummary summary;
    std::string report;
    EXPECT_TRUE(build_report(MemoryPlatform::kFolder, who, platform, report, &summary).ok());
    return summary.boards_counted;
  };
  EXPECT_EQ(counted({"sam", "", "", ""}), 2u);
  EXPECT_EQ(counted({"sam", "uma", "", ""}), 1u);
  EXPECT_EQ(counted({"sam", "", "bob", ""}), 1u);
  EXPECT_EQ(counted({"sam", "", "vic", "tom"}), 1u);
  EXPECT_EQ(counted({"sam", "", "uma", ""}), 0u);
}

TEST_F(Report, FloatsAreAddedInVisitingOrder) {
  // 1e8 + 1 is 1e8 in float, so the sums show the order of the additions: file by file in
  // name order, board by board.
  platform.files["b.lin"] = lin_text({{"1CS=", "", "100000000", "sam,x,y,z", '1', "1C p p p"}});
  platform.files["A.lin"] = lin_text({{"1CS=", "100000000", "", "sam,x,y,z", '1', "1C p p p"},
                                      {"1CS=", "1", "", "sam,x,y,z", '1', "1C p p p"}});
  const std::string report = report_for("sam");
  // In the right order the float total goes 1e8, then 1e8 + 1 = 1e8, then 1e8 - 1e8 = 0. Starting
  // with b.lin would give -1e8 + 1e8 = 0 and then 1, so a changed file order shows up as 1.000000.
  EXPECT_NE(report.find("\t0.000000 total IMPS\n\t3 boards"), std::string::npos);
  EXPECT_NE(report.find(" 1C | 1.00 |   0.000000 | 0.000000\n"), std::string::npos);
  EXPECT_NE(report.find(" 1C |     3 | 1.00 |   0.000000 | 0.000000\n"), std::string::npos);
}

TEST_F(Report, AuctionTreeFollowsRepeatedCalls) {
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
  // The empty line directly after the heading shows that no row was printed, while "num open=2"
  // still counts both hidden boards.
  EXPECT_NE(report.find("Initial Auction: 1N - P\nBid | Count | Freq | Avg IMPs   | freq*avgIMPs"
                        " - num open=2\n\n=="),
            std::string::npos);
  EXPECT_NE(report.find("RecurseAuction : AuctionSize = 3, Dealer = 0, Depth = 5\nDealer: "
                        "Player\nInitial Auction: 1N - P - 1S\n"),
            std::string::npos);
  // Three boards start with 1N, and one goes on with 2C: 1/3 prints as 0.33, but the last column
  // uses the unrounded value, 16 / 3 = 5.333333.
  EXPECT_NE(report.find("Initial Auction: 1N\nBid | Count | Freq | Avg IMPs   | freq*avgIMPs - "
                        "num open=3\n 2C |     1 | 0.33 |  16.000000 | 5.333333\n  P |     2 |"),
            std::string::npos);
}

// Dealer digits 1 to 4 stand for South, West, North and East. After '4' and one pass it is
// therefore sam's turn in South, and after '2' and one pass it is his partner's in North. Only the
// last board yields an opening, so the partner's table has a single entry with frequency 1.00.
TEST_F(Report, OpeningsLeaveOutDoublesAndMissingCalls) {
  platform.files["a.lin"] = lin_text({
      {"1SS=", "1", "", "sam,x,y,z", '1', "d p p p"},   // the player "opened" with a double
      {"1SS=", "2", "", "sam,x,y,z", '4', "p"},         // East passed and nothing followed
      {"1SS=", "4", "", "sam,x,y,z", '4', "p r"},       // a redouble after the pass
      {"1SS=", "8", "", "sam,x,y,z", '2', "p 2n"},      // the partner's odd strain counts as 2C
  });
  const std::string report = report_for("sam");
  EXPECT_NE(report.find("freq*avgIMPs - num open=0\n"), std::string::npos);
  EXPECT_NE(report.find("Partner\nopening | frequency | average IMPs - num open=1\n"),
            std::string::npos);
  EXPECT_NE(report.find(" 2C | 1.00 |   8.000000 | 8.000000\n"), std::string::npos);
}

TEST_F(Report, SameReportWhateverTheThreadCount) {
  std::vector<BoardSpec> boards;
  const char* auctions[] = {"1N p 3N p p p", "1C p 1H p 1S p 4S p p p", "p p 1D d r p p p",
                            "2H p 4H p p p", "p p p p"};
  for (int f = 0; f < 40; ++f) {
    boards.clear();
    for (int b = 0; b < 12; ++b) {
      // Since 3 and 5 share no factor, any five boards in a row use all five auctions; file 0
      // starts with 0, 3, 1, 4, 2. The passed-out auction therefore occurs in every file.
      const int k = (f * 7 + b * 3) % 5;
      std::string score = std::to_string((f * 13 + b * 5) % 17);
      score += ".5";
      boards.push_back({"3NS=", score, "", "sam,x,wren,z", char('1' + (f + b) % 4), auctions[k]});
    }
    std::string name = "t";
    name += std::to_string(f);
    name += ".lin";
    platform.files[name] = lin_text(boards);
  }
  std::string one, four;
  // The last argument sets the thread count, and the null pointer before it says that no run
  // summary is wanted.
  ASSERT_TRUE(build_report(MemoryPlatform::kFolder, kSamAlone, platform, one, nullptr, {1}).ok());
  ASSERT_TRUE(build_report(MemoryPlatform::kFolder, kSamAlone, platform, four, nullptr, {4}).ok());
  EXPECT_EQ(one, four);
}

// Only a.lin is sound. The message carries the bare file name while file() carries the folder as
// well, and a failed build leaves the caller's string as it was.
TEST_F(Report, FirstFailingFileInNameOrderWins) {
  platform.files["b.lin"] = "vg|E,IMP Pairs,P,2,1|\n";
  platform.files["c.lin"] = "vg|E|\n";
  platform.files["a.lin"] = lin_text({{"3NS=", "1", "", "sam,x,y,z", '1', "1N p p p"}});
  std::string report = "untouched";
  const Status s = build_report(MemoryPlatform::kFolder, kSamAlone, platform, report);
  EXPECT_EQ(s.message(), "starting board number not 1 for b.lin");
  EXPECT_EQ(s.file(), "/lin/b.lin");
  EXPECT_EQ(report, "untouched");
}

TEST_F(Report, CancelledRunWritesNothing) {
  class Cancelling : public MemoryPlatform {
    // Private here, yet still reached, because the platform is called through the base class. It
    // answers true from the first query, so the run must give up before writing any output.
    bool cancelled() override { return true; }
  } cancelling;
  cancelling.files["a.lin"] = lin_text({{"3NS=", "1", "", "sam,x,y,z", '1', "1N p p p"}});
  const Status s = generate_report(MemoryPlatform::kFolder, "sam", "", "", "", "r.txt", cancelling);
  EXPECT_EQ(s.code(), Status::Code::kCancelled);
  EXPECT_TRUE(cancelling.written.empty());
}

// Upper-casing matters for the underscore, which sorts after 'Z' but before 'a': "_x.lin" comes
// last. "A.lin" and "a.LIN" are equal once upper-cased, so the plain bytes decide and 'A' goes
// first. "b.lin" precedes "B2.lin" because '.' is below '2'.
TEST(FileOrder, UpperCasedBytesThenPlainName) {
  std::vector<std::string> names = {"b.lin", "a.LIN", "A.lin", "_x.lin", "B2.lin", "ab.lin"};
  std::sort(names.begin(), names.end(), lin_name_less);
  EXPECT_EQ(names, (std::vector<std::string>{"A.lin", "a.LIN", "ab.lin", "b.lin", "B2.lin",
                                             "_x.lin"}));
}

TEST(Format, MatchesTheCLibraryInTheCLocale) {
  // The values pick out rounding trouble: 0.125 and 0.375 are exact ties at two decimals, 2.675
  // and 1.005 have no exact binary form, and -0.0000004 rounds to zero but keeps its sign.
  const double values[] = {0.0,    -0.0,   1.0 / 3, -2.5,    0.125,  0.375,  1e15 + 0.5,
                           123.456789, -1e-7, 2.675, 1.005,  1e300,  5e-324, 0.5,    1.5,
                           2.5,    1234567.8901234, -0.0000004, 0.0000005, 99.995};
  for (double v : values) {
    for (auto [precision, width] : {std::pair{6, 0}, {2, 0}, {6, 10}, {2, 5}}) {
      // The longest result is 1e300 with six decimals: 301 digits, a point and 6 more make 308
      // characters, which fits.
      char expected[512];
      // The argument order differs: the printf format takes width before precision, while
      // append_fixed takes precision first. Width 0 means no padding.
      std::snprintf(expected, sizeof expected, "%*.*f", width, precision, v);
      std::string got;
      append_fixed(got, v, precision, width);
      EXPECT_EQ(got, expected) << v;
    }
  }
  std::string nan;
  // Going through atof makes the division happen at run time. On x86 that sets the sign bit of the
  // NaN, whereas a constant folded by the compiler may lack it and print without the minus.
  append_fixed(nan, 0.0 / std::atof("0"), 6, 0);
  EXPECT_EQ(nan, "-nan");
  std::string n;
  append_int(n, -42, 5);
  append_right(n, "XX", 3);
  // Both helpers append to what the string already holds and pad on the left: "-42" fills five
  // places and "XX" three.
  EXPECT_EQ(n, "  -42 XX");
}

// Sets a locale with a decimal comma for the C library and the C++ library while alive.
class CommaLocale {
 public:
  CommaLocale() {
    // Passing null only asks for the current locale name. It is copied into a string because later
    // setlocale calls may overwrite the returned buffer.
    saved_ = std::setlocale(LC_ALL, nullptr);
    if (!activate()) {
      // Not installed: make one with localedef in a folder of our own.
      const fs::path dir = fs::temp_directory_path() / "dravenor-locales";
      fs::create_directories(dir);
      const std::string command = "localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8").string() +
                                  "' >/dev/null 2>&1";
      // localedef can return a non-zero code for mere warnings after writing its output, so an
      // existing locale folder counts as success too.
      if (std::system(command.c_str()) == 0 || fs::exists(dir / "de_DE.UTF-8")) {
        ::setenv("LOCPATH", dir.c_str(), 1);
        activate();
      }
    }
  }
  bool activate() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
      // setlocale returns null and changes nothing when a name is unknown, so the loop can try the
      // next spelling. The std::locale constructor below would throw in that case, which is why it
      // runs only after this check.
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

TEST(Locale, ReportIsTheSameUnderADecimalComma) {
  MemoryPlatform platform;
  for (const char* name : {"Monday.lin", "friday.lin", "teams.LIN"}) {
    platform.files[name] = source_file(std::string("tests/data/club/") + name);
  }
  std::string in_c, in_german;
  // Fixes the baseline to the plain C locale, whatever locale earlier tests left in place.
  std::setlocale(LC_ALL, "C");
  ASSERT_TRUE(build_report(MemoryPlatform::kFolder, kSamAlone, platform, in_c).ok());
  {
    CommaLocale german;
    // GTEST_SKIP returns from the test, so the comparisons after this block do not run either; the
    // destructor still restores the locale.
    if (!german.active()) GTEST_SKIP() << "no de_DE locale here (set LOCPATH to one made with localedef)";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    ASSERT_STREQ(buf, "1,5");  // the locale really is in force
    ASSERT_TRUE(build_report(MemoryPlatform::kFolder, kSamAlone, platform, in_german).ok());
  }
  EXPECT_EQ(in_german, in_c);
  EXPECT_EQ(in_c, source_file("tests/data/club_sam.txt"));
}

// A relative output name is resolved against the LIN folder and not the process's current
// directory, which must also stay unchanged by the run.
TEST(GenerateReport, RelativeOutputGoesToTheLinFolder) {
  TempDir dir;
  dir.write("a.lin", lin_text({{"3NS=", "1", "", "sam,x,y,z", '1', "1N p p p"}}));
  const fs::path before = fs::current_path();
  SystemPlatform platform;
  const Status s = generate_report(dir.path().string(), "sam", "", "", "", "report.txt", platform);
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_EQ(fs::current_path(), before);
  const std::string report = slurp(dir.path() / "report.txt");
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(report.rfind("Stats for declaring:\n\t1.000000 total IMPS\n", 0), 0u);
  // Only the report is left behind, no temporary file.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
  // The two entries are a.lin and report.txt.
  EXPECT_EQ(entries, 2);
}

TEST(GenerateReport, StreamedReportIsTheWholeText) {
  // Enough boards with repeated auction starts that the trees run to many pieces.
  TempDir dir;
  MemoryPlatform memory;
  // The standard fixes the sequence of mt19937 for a given seed, so each run builds the same
  // files.
  std::mt19937 random(7);
  const char* calls[] = {"1C", "1D", "1H", "p", "d"};
  for (int f = 0; f < 120; ++f) {
    std::vector<BoardSpec> boards;
    for (int b = 0; b < 12; ++b) {
      std::string auction;
      for (int c = 0; c < 6; ++c) {
        auction += calls[random() % 5];
        auction += ' ';
      }
      // Initialisers inside braces are evaluated left to right, so the score draws its random
      // number before the dealer does.
      boards.push_back({"3NS=", std::to_string(random() % 13), "", "sam,x,y,z",
                        char('1' + random() % 4), auction});
    }
    std::string name = "f";
    // Starting at 100 keeps every number at three digits, f100 to f219, so name order equals
    // creation order.
    name += std::to_string(100 + f);
    name += ".lin";
    dir.write(name, lin_text(boards));
    memory.files[name] = lin_text(boards);
  }
  std::string whole;
  ASSERT_TRUE(build_report(MemoryPlatform::kFolder, kSamAlone, memory, whole).ok());
  // Guards the test itself: a report of 196608 bytes or less would not exercise output in many
  // pieces.
  ASSERT_GT(whole.size(), 3u * 64 * 1024);
  SystemPlatform platform;
  ASSERT_TRUE(generate_report(dir.path().string(), "sam", "", "", "", "r.txt", platform).ok());
  EXPECT_EQ(slurp(dir.path() / "r.txt"), whole);
}

// Runs through failures in turn: a bad contract, a missing folder, and two output paths that
// cannot be opened. After the first two, the report from before must still hold its old text.
TEST(GenerateReport, FailuresLeaveTheEarlierReport) {
  TempDir dir;
  dir.write("report.txt", "earlier report");
  dir.write("a.lin", "vg|E,IMP Pairs,P,1,1|\nrs|3NN|\n");
  SystemPlatform platform;
  const std::string out = (dir.path() / "report.txt").string();
  Status s = generate_report(dir.path().string(), "sam", "", "", "", out, platform);
  EXPECT_EQ(s.box_title(), "problem contract");
  EXPECT_EQ(s.box_text(), "a.lin");
  EXPECT_EQ(s.file(), (dir.path() / "a.lin").string());
  EXPECT_EQ(slurp(out), "earlier report");

  s = generate_report((dir.path() / "missing").string(), "sam", "", "", "", out, platform);
  EXPECT_EQ(s.message(), kCannotReadFolder);
  EXPECT_EQ(s.file(), (dir.path() / "missing").string());
  EXPECT_EQ(slurp(out), "earlier report");

  // With the broken file gone the input no longer fails, so the next two runs get as far as
  // opening the output.
  fs::remove(dir.path() / "a.lin");
  s = generate_report(dir.path().string(), "sam", "", "", "", (dir.path() / "no/such/r.txt").string(),
                      platform);
  EXPECT_EQ(s.box_text(), "Could not open the specified output file.");
  EXPECT_EQ(s.box_title(), "ERROR");
  // The output path is the folder itself, which cannot be opened as a file and gives the same
  // error as a missing parent folder.
  s = generate_report(dir.path().string(), "sam", "", "", "", dir.path().string(), platform);
  EXPECT_EQ(s.box_text(), "Could not open the specified output file.");
}

}  // namespace
}  // namespace dravenor
