#include "cli.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dd_analysis.h"
#include "test_support.h"
#include "text_encoding.h"
#include "version.h"

namespace dravenor {
namespace {

namespace fs = std::filesystem;
using testing::slurp;
using testing::source_file;
using testing::text_on_disk;

const std::string kClub = std::string(DRAVENOR_SOURCE_DIR) + "/tests/data/club";

struct CliRun {
  int code;
  std::string out;
  std::string err;
};

bool double_dummy_available_here() { return double_dummy_availability().ok(); }

CliRun cli(const std::vector<std::string>& args, const CliDoubleDummy* dd = nullptr) {
  std::ostringstream out, err;
  const int code = run_cli(args, out, err, dd);
  return {code, out.str(), err.str()};
}

TEST(Cli, WritesTheReportToStandardOutput) {
  const CliRun r = cli({"--lin-dir", kClub, "--player", "sam", "--output", "-"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, source_file("tests/data/club_sam.txt"));
  // The warnings say where, then what went in.
  EXPECT_EQ(r.err,
            testing::cat({"dravenor-report: warning: ", (fs::path(kClub) / "friday.lin").string(),
                          ": board 2: Bad strain in to_index.\n"
                          "dravenor-report: wrote standard output: 3 files read, 1 not "
                          "IMP pairs events, 9 boards counted for sam\n"}));
}

TEST(Cli, RelativeOutputIsTakenFromTheCurrentDirectory) {
  const testing::TempDir temp;
  const fs::path dir = temp.path();
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  const CliRun r = cli({"--lin-dir", kClub, "--player", "sam", "--partner", "uma", "--opponent",
                        "vic", "--opponent", "tom", "--output", "r.txt"});
  fs::current_path(before);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("wrote " + (dir / "r.txt").string() + ": 3 files read"), std::string::npos);
  EXPECT_EQ(slurp(dir / "r.txt").rfind(text_on_disk("Stats for declaring:\n"), 0), 0u);
  EXPECT_FALSE(fs::exists(fs::path(kClub) / "r.txt"));
}

TEST(Cli, UsageErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--player", "sam", "--output", "-"},
      {"--lin-dir", kClub, "--output", "-"},
      {"--lin-dir", kClub, "--player", "sam"},
      {"--lin-dir", kClub, "--player", "", "--output", "-"},
      {"--lin-dir", kClub, "--player", "sam", "--output", "-", "--opponent", "a", "--opponent", "b",
       "--opponent", "c"},
      {"--lin-dir", kClub, "--player", "sam", "--output", "-", "--colour"},
      {"--lin-dir", kClub, "--player", "sam", "--output", "-", "--format", "pdf"},
      {"--lin-dir", kClub, "--player", "sam", "--output", "-", "--format", "JSON"},
      {"--lin-dir", kClub, "--player", "sam", "--output", "-", "--min-boards", "0"},
      {"--lin-dir", kClub, "--player", "sam", "--output", "-", "--min-boards", "x"},
  };
  for (const auto& args : cases) {
    const CliRun r = cli(args);
    EXPECT_EQ(r.code, 2) << ::testing::PrintToString(args);
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(r.out, "");
  }
}

TEST(Cli, HelpAndVersion) {
  CliRun r = cli({"--help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("--lin-dir"), std::string::npos);
  EXPECT_NE(r.out.find("--opponent"), std::string::npos);
  EXPECT_NE(r.out.find("--format"), std::string::npos);
  EXPECT_NE(r.out.find("--min-boards"), std::string::npos);
  r = cli({"--version"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, std::string("dravenor-report ") + kVersion + "\n");
}

TEST(Cli, NamesAreUsedExactlyAsTyped) {
  // A name of blanks, or longer than the dialog allows, is still a name.
  CliRun r = cli({"--lin-dir", kClub, "--player", " sam", "--output", "-"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find(" 0 boards counted for  sam\n"), std::string::npos);
  r = cli({"--lin-dir", kClub, "--player", "SAM", "--output", "-"});
  EXPECT_NE(r.err.find(" 0 boards counted for SAM\n"), std::string::npos);
}

TEST(Cli, FormatFollowsTheOptionOrTheFileName) {
  const testing::TempDir dir;
  struct Case {
    std::vector<std::string> extra;
    std::string output;
    const char* begins;
    WriteMode mode;  // text reports get the platform's line ends, the others are bytes
  };
  const WriteMode text = WriteMode::kText, bytes = WriteMode::kBytes;
  const Case cases[] = {
      {{}, "r.txt", "Stats for declaring:\n", text},
      {{}, "r.html", "<!DOCTYPE html>\n", bytes},
      {{}, "R.HTM", "<!DOCTYPE html>\n", bytes},
      {{}, "r.json", "{\n  \"format\": \"dravenor-report\"", bytes},
      {{"--format", "text"}, "r.json", "Stats for declaring:\n", text},
      {{"--format", "json"}, "r.txt", "{\n", bytes},
      {{"--format", "html", "--min-boards", "3"}, "report", "<!DOCTYPE html>\n", bytes},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--lin-dir", kClub,      "--player",
                                     "sam",       "--output", (dir / c.output).string()};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    SCOPED_TRACE(::testing::PrintToString(args));
    const CliRun r = cli(args);
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string begins = c.mode == text ? text_on_disk(c.begins) : c.begins;
    EXPECT_EQ(slurp(dir / c.output).rfind(begins, 0), 0u);
  }
  // Standard output is text unless the option says otherwise.
  CliRun r = cli({"--lin-dir", kClub, "--player", "sam", "--output", "-"});
  EXPECT_EQ(r.out.rfind("Stats for declaring:\n", 0), 0u);
  r = cli({"--lin-dir", kClub, "--player", "sam", "--output", "-", "--format", "json"});
  EXPECT_EQ(r.out.rfind("{\n", 0), 0u);
  EXPECT_NE(r.err.find("wrote standard output: 3 files read"), std::string::npos);
}

// "-" names standard output for the board export as for the report: the export comes there
// whole, and no file of that name is made.
TEST(Cli, BoardsToStandardOutput) {
  const testing::TempDir dir;
  std::filesystem::remove("-");
  const CliRun r = cli({"--lin-dir", kClub, "--player", "sam", "--output",
                        (dir / "r.html").string(), "--boards", "-"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("file,board,room,dealer,vulnerable,north,east,south,west,", 0), 0u);
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "\r\n");
  EXPECT_FALSE(std::filesystem::exists("-"));
  EXPECT_EQ(slurp(dir / "r.html").rfind("<!DOCTYPE html>\n", 0), 0u);
}

// A folder of an IMP pairs event, a team match and a broken file.
class CliFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.write("a.lin",
              testing::lin_text({{"3NS=", "1", "", "sam,tom,uma,vic", '1', "1N p 3N p p p"},
                                 {"2HS=", "2", "", "sam,tom,uma,vic", '1', "1H p 2H p p p"}}));
    dir.write("b.lin",
              "vg|Final,Seg 1,I,1,1|\nrs|4HS=,4HN-1|\n"
              "pn|sam,tom,uma,vic,ann,bob,cy,dee|\nqx|o1|md|1|mb|1H|mb|p|mb|4H|\n");
    dir.write("c.lin", "vg|E,IMP Pairs,P,1,2|\nrs|3NN=|\n");
  }
  CliRun run(std::vector<std::string> extra, const CliDoubleDummy* dd = nullptr) {
    std::vector<std::string> args = {"--lin-dir", dir.path().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return cli(args, dd);
  }
  std::string path(const char* name) const { return (dir / name).string(); }

  testing::TempDir dir;
};

TEST_F(CliFolder, TeamsAndSkippedFilesAreCountedApart) {
  CliRun r = run({"--player", "sam", "--output", "-"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "dravenor-report: " + path("c.lin") + ": rs size 1 num_boards=2\n");

  r = run({"--player", "sam", "--output", "-", "--skip-bad"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.err, testing::cat({"dravenor-report: skipped ", path("c.lin"),
                                 ": rs size 1 num_boards=2\n"
                                 "dravenor-report: wrote standard output: 2 files read, 1 files "
                                 "skipped, 1 not IMP pairs events, 2 boards counted for sam\n"}));

  r = run({"--player", "sam", "--output", "-", "--skip-bad", "--teams"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.err.find(": 2 files read, 1 files skipped, 1 team matches, 0 not IMP pairs events "
                       "or team matches, 3 boards counted for sam\n"),
            std::string::npos)
      << r.err;
  // The team match's open table: 4H made by sam against one down, +10 IMPs.
  EXPECT_NE(r.out.find("Stats for declaring:\n\t13.000000 total IMPS\n\t3 boards\n"),
            std::string::npos)
      << r.out;
}

TEST_F(CliFolder, ScoringAgainstParCountsAHandFileAndSaysSo) {
  // A hand file: North deals, sam (South) makes 4H, ten tricks claimed after the lead.
  dir.write("h.lin",
            "pn|sam,tom,uma,vic|st||md|3S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C,|"
            "sv|o|mb|1H|mb|p|mb|4H|mb|p|mb|p|mb|p|pc|ST|mc|10|\n");
  const std::vector<std::string> args = {
      "--player",       "sam",        "--output",       "-", "--skip-bad",
      "--score-vs-par", "--dd-cache", path("c.sqlite3")};
  EXPECT_TRUE(asks_for_double_dummy(args));
  // Without the solver it says so, as --dd does; --dd-cache goes with either option.
  CliRun r = run(args);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "dravenor-report: double-dummy analysis is not available in this build\n");
  if (!double_dummy_available_here()) return;
  r = run(args, &engine_double_dummy());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find(": 3 files read, 1 files skipped, 1 not IMP pairs events, 1 counted against "
                       "par, 3 boards counted for sam, 1 of them scored against par\n"),
            std::string::npos)
      << r.err;
  // Without the option the hand file counts nowhere.
  r = run({"--player", "sam", "--output", "-", "--skip-bad"});
  EXPECT_NE(r.err.find(": 3 files read, 1 files skipped, 2 not IMP pairs events, 2 boards "
                       "counted for sam\n"),
            std::string::npos)
      << r.err;
}

TEST_F(CliFolder, DoubleDummyAnalysisSaysWhatItSolvedOrThatItIsNotInTheBuild) {
  // --dd-cache needs --dd.
  EXPECT_EQ(run({"--player", "sam", "--output", "-", "--dd-cache", path("c.sqlite3")}).code, 2);
  dir.write("c.lin", testing::lin_text({{"4HS=", "3", "", "sam,tom,uma,vic", '1', "1H p 4H"}},
                                       "IMP Pairs", {testing::kSomeDeal}));
  const std::vector<std::string> args = {"--player", "sam",        "--output",       path("r.json"),
                                         "--dd",     "--dd-cache", path("c.sqlite3")};
  // A program without the analysis says so before reading anything.
  CliRun r = run(args);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "dravenor-report: double-dummy analysis is not available in this build\n");
  EXPECT_FALSE(fs::exists(path("r.json")));
  EXPECT_TRUE(asks_for_double_dummy(args));
  EXPECT_FALSE(asks_for_double_dummy({"--player", "sam", "--dd-cache", "x"}));
  r = run(args, &engine_double_dummy());
  if (double_dummy_available_here()) {
    ASSERT_EQ(r.code, 0) << r.err;
    // a.lin's boards have no deal: the one deal is c.lin's, its table and its lead (SA by West).
    EXPECT_NE(r.err.find("dravenor-report: double dummy: 1 distinct deals, 0 results from the "
                         "cache, 1 tables and 1 leads solved, cache " +
                         path("c.sqlite3") + "\n"),
              std::string::npos)
        << r.err;
    r = run(args, &engine_double_dummy());
    EXPECT_NE(r.err.find(": double dummy: 1 distinct deals, 2 results from the cache, 0 tables "
                         "and 0 leads solved"),
              std::string::npos)
        << r.err;
    // No bar where standard error is no terminal.
    EXPECT_EQ(r.err.find('\r'), std::string::npos);
  } else {
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "dravenor-report: double-dummy analysis is not available in this build\n");
  }
}

TEST_F(CliFolder, ListPlayersNeedsOnlyTheFolder) {
  CliRun r = run({"--list-players", "--skip-bad"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "2\tsam\n2\ttom\n2\tuma\n2\tvic\n");
  EXPECT_EQ(r.err, testing::cat(
                       {"dravenor-report: skipped ", path("c.lin"), ": rs size 1 num_boards=2\n"}));
  r = run({"--list-players", "--skip-bad", "--teams"});
  EXPECT_EQ(r.out, "3\tsam\n3\ttom\n3\tuma\n3\tvic\n");
  // A broken file fails the listing as it fails a report.
  r = run({"--list-players"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(cli({"--list-players"}).code, 2);
}

TEST_F(CliFolder, ListFilesSaysWhatEachFileWas) {
  dir.write("d.lin", "pn|sam,tom,uma,vic|\n");      // a hand record without an event line
  dir.write("e.lin", "vg|E,IMP Pairs,P,1,1|\n");    // an IMP pairs event without its results
  dir.write("f.lin", "vg|Club,MP Pairs,P,1,1|\n");  // a matchpoint event
  CliRun r = run({"--list-files", "--skip-bad"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "imp-pairs\t2\ta.lin\nother-scoring:Seg 1\t0\tb.lin\nskipped\t0\tc.lin\n"
            "no-event-line\t0\td.lin\nno-results\t0\te.lin\nother-scoring:MP Pairs\t0\tf.lin\n");
  EXPECT_EQ(r.err, testing::cat(
                       {"dravenor-report: skipped ", path("c.lin"), ": rs size 1 num_boards=2\n"}));
  // Team matches read as such: each table of a board both rooms played is a record.
  r = run({"--list-files", "--skip-bad", "--teams"});
  EXPECT_EQ(r.out.substr(0, r.out.find("skipped")), "imp-pairs\t2\ta.lin\nteam-match\t1\tb.lin\n");
  // A broken file fails the listing as it fails a report.
  r = run({"--list-files"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "dravenor-report: " + path("c.lin") + ": rs size 1 num_boards=2\n");
  EXPECT_EQ(run({"--list-files", "--list-players"}).code, 2);
#ifndef _WIN32
  // A name is one field of its line, whatever it holds.
  dir.write("g\th.lin", "pn|x|\n");
  r = run({"--list-files", "--skip-bad"});
  EXPECT_NE(r.out.find("no-event-line\t0\tg?h.lin\n"), std::string::npos) << r.out;
#endif
}

TEST_F(CliFolder, NoBoardForThePlayerNamesThoseSeen) {
  const CliRun r = run({"--player", "Sam", "--output", "-", "--skip-bad"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.rfind("Stats for declaring:\n", 0), 0u);  // the report is still written
  EXPECT_NE(r.err.find("dravenor-report: warning: no board found for Sam; closest names: sam (2); "
                       "most tables: tom (2), uma (2)\n"),
            std::string::npos)
      << r.err;
}

TEST(Cli, ANameFindsItsBoardsInEitherSpelling) {
  // The same player in an older file's Latin-1 and in a newer one's UTF-8.
  const std::string latin1 = "B. Str\xe4ter", utf8 = "B. Str\xc3\xa4ter";
  const testing::TempDir dir;
  dir.write("old.lin", testing::lin_text({{"3NS=", "4", "", latin1 + ",x,y,z", '1', "1N p 3N"}}));
  dir.write("new.lin", testing::lin_text({{"2HS=", "1", "", utf8 + ",x,y,z", '1', "1H p 2H"}}));
  const std::string shown = for_screen(utf8, Screen::kTerminal);
  for (const std::string& typed : {utf8, latin1}) {
    const CliRun r = cli({"--lin-dir", dir.path().string(), "--player", typed, "--output", "-"});
    EXPECT_EQ(r.code, 0);
    EXPECT_NE(
        r.err.find(": 2 files read, 0 not IMP pairs events, 2 boards counted for " + shown + "\n"),
        std::string::npos)
        << r.err;
  }
  const CliRun r = cli({"--lin-dir", dir.path().string(), "--list-players"});
  EXPECT_EQ(r.out, "2\t" + shown + "\n2\tx\n2\ty\n2\tz\n");
}

TEST(Cli, RecursiveReadsTheFoldersBelowAsAFlatCopyOfTheirFiles) {
  // Files kept by year, and the same files side by side in one folder; the IMPs are such that
  // adding them in another order would change the 32-bit sums.
  const std::vector<std::pair<std::string, std::string>> files = {{"2024/spring.lin", "0.1"},
                                                                  {"2024/Summer.lin", "0.7"},
                                                                  {"2025/a/winter.lin", "999999.9"},
                                                                  {"2025/b.lin", "0.3"},
                                                                  {"top.lin", "3.3"}};
  const testing::TempDir tree, flat;
  for (const char* folder : {"2024", "2025", "2025/a"}) fs::create_directory(tree / folder);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string text =
        testing::lin_text({{"3NS=", files[i].second, "", "sam,x,y,z", '1', "1N p 3N p p p"},
                           {"2HS=", "", files[i].second, "x,sam,y,z", '1', "1H p 2H p p p"}});
    tree.write(files[i].first, text);
    // In the flat folder the names keep the order of the paths.
    flat.write(testing::cat({"f", std::to_string(i), ".lin"}), text);
  }
  const auto run = [](const fs::path& dir, std::vector<std::string> extra) {
    std::vector<std::string> args = {"--lin-dir", dir.string(), "--player", "sam", "--output", "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    return cli(args);
  };
  const CliRun nested = run(tree.path(), {"--recursive"});
  const CliRun side_by_side = run(flat.path(), {});
  EXPECT_EQ(nested.code, 0) << nested.err;
  EXPECT_EQ(nested.out, side_by_side.out);
  EXPECT_NE(nested.err.find(": 5 files read, 0 not IMP pairs events, 10 boards counted for sam\n"),
            std::string::npos)
      << nested.err;
  EXPECT_NE(run(tree.path(), {"--recursive", "--format", "json"}).out.find("\"read\": 5"),
            std::string::npos);
  // In the name order of the paths below the folder, '/' and all.
  EXPECT_EQ(cli({"--lin-dir", tree.path().string(), "--recursive", "--list-files"}).out,
            "imp-pairs\t2\t2024/spring.lin\nimp-pairs\t2\t2024/Summer.lin\n"
            "imp-pairs\t2\t2025/a/winter.lin\nimp-pairs\t2\t2025/b.lin\nimp-pairs\t2\ttop.lin\n");
  // Without the option only the folder's own file is read, as before.
  EXPECT_NE(run(tree.path(), {}).err.find(": 1 files read, "), std::string::npos);

  // A broken file below is named by its path, in messages and in the file's own texts.
  tree.write("2025/a/broken.lin", "vg|E,IMP Pairs,P,1,2|\nrs|3NN=|\n");
  const CliRun broken = run(tree.path(), {"--recursive"});
  EXPECT_EQ(broken.code, 1);
  SystemFileSystem platform;
  EXPECT_EQ(broken.err,
            "dravenor-report: " + platform.lin_path(tree.path().string(), "2025/a/broken.lin") +
                ": rs size 1 num_boards=2\n");
  tree.write("2025/a/broken.lin", "vg|E,IMP Pairs,P,2,1|\n");
  EXPECT_NE(run(tree.path(), {"--recursive"})
                .err.find(": starting board number not 1 for 2025/a/broken.lin\n"),
            std::string::npos);
}

TEST(Cli, WarningsSayWhereAtMostTwenty) {
  const testing::TempDir dir;
  std::vector<testing::BoardSpec> boards(25, {"2NS=", "1", "", "sam,x,y,z", '1', "2n p"});
  dir.write("odd.lin", testing::lin_text(boards));
  const CliRun r = cli({"--lin-dir", dir.path().string(), "--player", "sam", "--output", "-"});
  EXPECT_EQ(r.code, 0);
  std::string expected;
  for (int b = 1; b <= 20; ++b) {
    expected += testing::cat({"dravenor-report: warning: ", (dir / "odd.lin").string(), ": board ",
                              std::to_string(b), ": Bad strain in to_index.\n"});
  }
  expected += "dravenor-report: warning: 5 more warnings not shown\n";
  EXPECT_EQ(r.err.substr(0, expected.size()), expected);
}

TEST(Cli, FailuresExitOneNamingTheFile) {
  const testing::TempDir temp;
  const fs::path dir = temp.path();
  std::ofstream(dir / "bad.lin") << "vg|E,IMP Pairs,P,1,2|\nrs|3NN=|\n";
  std::ofstream(dir / "report.txt") << "earlier";
  CliRun r = cli(
      {"--lin-dir", dir.string(), "--player", "sam", "--output", (dir / "report.txt").string()});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "dravenor-report: " + (dir / "bad.lin").string() + ": rs size 1 num_boards=2\n");
  EXPECT_EQ(slurp(dir / "report.txt"), "earlier");

  r = cli({"--lin-dir", (dir / "nowhere").string(), "--player", "sam", "--output", "-"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "dravenor-report: " + (dir / "nowhere").string() +
                       ": Could not read the LIN file directory.\n");
  EXPECT_EQ(r.out, "");

  r = cli({"--lin-dir", kClub, "--player", "sam", "--output", (dir / "no" / "r.txt").string()});
  EXPECT_EQ(r.code, 1);
  // The report file is opened before the report is written, so its notice is never raised.
  EXPECT_EQ(r.err, "dravenor-report: " + (dir / "no" / "r.txt").string() +
                       ": Could not open the specified output file.\n");
}

// Runs `binary` with `args` through the system's shell, its standard output into `output`, its
// standard error dropped; returns its exit status.
int run_program(const std::string& binary, const std::vector<std::string>& args,
                const fs::path& output) {
#ifdef _WIN32
  // cmd.exe takes the line without its outer quotes, so each part is quoted inside a pair.
  std::string command = "\"\"" + fs::path(binary).make_preferred().string() + "\"";
  for (const std::string& a : args) command += testing::cat({" \"", a, "\""});
  command += testing::cat({" >\"", output.string(), "\" 2>NUL\""});
  return std::system(command.c_str());
#else
  std::string command = "'" + binary + "'";
  for (const std::string& a : args) command += testing::cat({" '", a, "'"});
  command += testing::cat({" >'", output.string(), "' 2>/dev/null"});
  return WEXITSTATUS(std::system(command.c_str()));
#endif
}

TEST(CliBinary, RunsAsARealProgram) {
#ifdef _WIN32
  const std::string binary = std::string(DRAVENOR_BINARY_DIR) + "/bin/dravenor-report.exe";
#else
  const std::string binary = std::string(DRAVENOR_BINARY_DIR) + "/bin/dravenor-report";
#endif
  ASSERT_TRUE(fs::exists(binary));
  const testing::TempDir dir;
  const fs::path out = dir / "report.txt", piped = dir / "piped.txt";
  const std::string golden = source_file("tests/data/club_sam.txt");
  EXPECT_EQ(run_program(binary, {"--lin-dir", kClub, "--player", "sam", "--output", out.string()},
                        dir / "stdout.txt"),
            0);
  EXPECT_EQ(slurp(out), text_on_disk(golden));
  // Standard output gets the report's own bytes, on every platform.
  EXPECT_EQ(run_program(binary, {"--lin-dir", kClub, "--player", "sam", "--output", "-"}, piped),
            0);
  EXPECT_EQ(slurp(piped), golden);
  EXPECT_EQ(run_program(binary, {"--player", "sam"}, dir / "usage.txt"), 2);
  // With --dd, the program with the solver runs in its place.
  const fs::path json = dir / "report.json";
  EXPECT_EQ(run_program(binary,
                        {"--lin-dir", kClub, "--player", "sam", "--output", json.string(), "--dd",
                         "--dd-cache", (dir / "dd.sqlite3").string()},
                        dir / "dd.txt"),
            double_dummy_availability().ok() ? 0 : 1);
  if (double_dummy_availability().ok()) {
    EXPECT_NE(slurp(json).find("\"double_dummy\""), std::string::npos);
  }
}

}  // namespace
}  // namespace dravenor
