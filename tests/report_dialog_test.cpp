// The behaviour both dialogs share, through a fake view: the checks of "Generate Report" in
// order with the folder remembered between them, the request they hand the report, the run with
// its notices, progress and cancelling, and the boxes after it.
#include "report_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dd_analysis.h"
#include "test_support.h"

namespace dravenor {
namespace {

namespace fs = std::filesystem;
using testing::BoardSpec;
using testing::lin_text;

// Records every call as a line: "box ERROR: text", "done Done!: text", "open PATH", "remember
// FOLDER".
class FakeView : public DialogView {
 public:
  void show_message(const std::string& text, const std::string& title) override {
    calls.push_back(testing::cat({"box ", title, ": ", text}));
  }
  // The answer stands for the user pressing the button that opens the report, so a test sets
  // press_open_report beforehand.
  bool show_done(const std::string& text, const std::string& title) override {
    calls.push_back(testing::cat({"done ", title, ": ", text}));
    return press_open_report;
  }
  void open_report(const std::string& path) override { calls.push_back("open " + path); }
  // Only the folder is recorded; the tests look at the other fields through the request.
  void remember(const DialogFields& fields) override {
    calls.push_back("remember " + fields.lin_directory);
  }

  // One list for every kind of call, so a test can check the order between boxes, remembering and
  // opening, not just that each happened.
  std::vector<std::string> calls;
  bool press_open_report = false;
};

// The lines show_message records for the three refusals, put together from the dialog's own texts.
const std::string kFolderBox = std::string("box ERROR: ") + kNoFolderText;
const std::string kOutputBox = std::string("box ERROR: ") + kNoOutputText;
const std::string kPlayerBox = std::string("box ERROR: ") + kNoPlayerText;
const std::string kDoneBox = "done Done!: Report successfully generated.";

#ifdef _WIN32
// Output paths are joined with the platform's separator, and what counts as an absolute path
// differs too, so the expected paths are set per platform. kElsewhere must be absolute, since a
// relative name would be taken inside the folder.
const char* const kFolder = "C:\\lin";
const char* const kInFolder = "C:\\lin\\";
const char* const kElsewhere = "D:\\reports\\r.txt";
#else
const char* const kFolder = "/lin";
const char* const kInFolder = "/lin/";
const char* const kElsewhere = "/reports/r.txt";
#endif

// The first check that fails shows its box and ends the checks, so wholly empty fields bring one
// box, not three. The folder is remembered as soon as it passes its own check, even when a later
// field is then refused.
TEST(CheckFields, InOrderWithTheFolderRememberedFirst) {
  struct Case {
    DialogFields fields;
    std::vector<std::string> calls;
    bool request;
  };
  const Case cases[] = {
      {{"", "r.txt", "sam", "", "", ""}, {kFolderBox}, false},
      {{"", "", "", "", "", ""}, {kFolderBox}, false},
      {{kFolder, "", "sam", "", "", ""}, {std::string("remember ") + kFolder, kOutputBox}, false},
      {{kFolder, "r.txt", "", "uma", "", ""},
       {std::string("remember ") + kFolder, kPlayerBox},
       false},
      // Blanks are text: nothing is trimmed.
      {{" ", " ", " ", "", "", ""}, {"remember  "}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.calls));
    FakeView view;
    const std::optional<ReportRequest> request = check_fields(c.fields, view);
    EXPECT_EQ(view.calls, c.calls);
    // A request exists only when every check passed.
    EXPECT_EQ(request.has_value(), c.request);
  }
}

// A bare name goes into the LIN folder and an absolute path is kept. The format follows the
// ending, whatever its capitals, and a name without one gives text. Nothing is trimmed or recoded:
// the blank in " sam" and the byte 0xE4 arrive unchanged.
TEST(CheckFields, RequestTakesABareReportNameInTheLinFolder) {
  struct Case {
    std::string output_file;
    std::string output_path;
    ReportFormat format;
  };
  const Case cases[] = {
      {"week1.txt", std::string(kInFolder) + "week1.txt", ReportFormat::kText},
      {"week1", std::string(kInFolder) + "week1", ReportFormat::kText},
      {"week1.HTM", std::string(kInFolder) + "week1.HTM", ReportFormat::kHtml},
      {"w\xe4.json", std::string(kInFolder) + "w\xe4.json", ReportFormat::kJson},
      {kElsewhere, kElsewhere, ReportFormat::kText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output_file);
    FakeView view;
    const std::optional<ReportRequest> request =
        check_fields({kFolder, c.output_file, " sam", "uma", "vic", "wes"}, view);
    // Asserted, because the lines below look inside the request.
    ASSERT_TRUE(request);
    EXPECT_EQ(request->lin_directory, kFolder);
    EXPECT_EQ(request->output_path, c.output_path);
    EXPECT_EQ(request->options.format, c.format);
    EXPECT_EQ(request->players.player, " sam");
    EXPECT_EQ(request->players.partner, "uma");
    EXPECT_EQ(request->players.opponent1, "vic");
    EXPECT_EQ(request->players.opponent2, "wes");
  }
}

// The boards take the report's name with the ending changed to ".csv". Only a dot after the last
// separator starts an ending, so "/lin.d/week1" gets ".csv" added rather than cut at ".d". A
// report that is itself a ".csv" gives "r.boards.csv", since otherwise the two files would
// overwrite each other.
TEST(CheckFields, ExportBoardsPutsTheBoardsBesideTheReport) {
  const std::pair<const char*, const char*> cases[] = {
      {"/lin/r.html", "/lin/r.csv"},       {"/lin/r.txt", "/lin/r.csv"},
      {"/lin/week1", "/lin/week1.csv"},    {"/lin.d/week1", "/lin.d/week1.csv"},
      {"/lin/r.csv", "/lin/r.boards.csv"}, {"/lin/r.CSV", "/lin/r.boards.csv"},
      {"C:\\a.b\\r", "C:\\a.b\\r.csv"},
  };
  for (const auto& [report, boards] : cases) EXPECT_EQ(boards_path(report), boards) << report;
  FakeView view;
  DialogFields fields{kFolder, "week1.txt", "sam", "", "", ""};
  // An empty path means that no boards are exported.
  EXPECT_EQ(check_fields(fields, view)->options.boards_path, "");
  fields.export_boards = true;
  EXPECT_EQ(check_fields(fields, view)->options.boards_path, std::string(kInFolder) + "week1.csv");
}

// A run whose outcome is given, to see the boxes it brings.
class Outcome : public ::testing::Test {
 protected:
  // Never started here: the tests hand it notices and a result and look only at the boxes.
  DialogRun run{{"/lin", "/lin/r.txt", "sam", "", "", "", {}, false, {}}};
  FakeView view;
};

// The notices come first, in the order they were raised, then one box for the result. A failure
// that concerns a single file or a folder below gets its path, its message and the hint about
// skipping; others get the box their Status carries. A cancelled run shows nothing, not even the
// notices it gathered.
TEST_F(Outcome, BoxesInOrder) {
  struct Case {
    const char* what;
    Status result;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"success",
       Status::Ok(),
       {"box Bad strain in to_index.: Error", "box Unknown bid index.: Error", kDoneBox}},
      // A broken LIN file is named as the command line names it, with the way round it.
      {"a malformed file",
       Status::Error(Status::Code::kBadInput, "/lin/a.lin", "problem contract: 3Z", "a.lin",
                     "problem contract"),
       {"box Bad strain in to_index.: Error", "box Unknown bid index.: Error",
        testing::cat({"box ERROR: /lin/a.lin: problem contract: 3Z\n\n", kSkipBrokenHint})}},
      {"a file that cannot be read",
       cannot_read_lin("/lin/a.lin"),
       {"box Bad strain in to_index.: Error", "box Unknown bid index.: Error",
        testing::cat(
            {"box ERROR: /lin/a.lin: Could not read the LIN file.\n\n", kSkipBrokenHint})}},
      {"a folder below that cannot be read",
       Status::Error(Status::Code::kIoError, "/lin/2024", kCannotReadFolderBelow),
       {"box Bad strain in to_index.: Error", "box Unknown bid index.: Error",
        testing::cat({"box ERROR: /lin/2024: ", kCannotReadFolderBelow, "\n\n", kSkipBrokenHint})}},
      {"a failure with its own box",
       Status::Error(Status::Code::kIoError, "/lin", kCannotReadFolder, "no folder", "ERROR"),
       {"box Bad strain in to_index.: Error", "box Unknown bid index.: Error",
        "box ERROR: no folder"}},
      {"a failure without one",
       Status::Error(Status::Code::kIoError, "/lin/r.txt", "", "", ""),
       {"box Bad strain in to_index.: Error", "box Unknown bid index.: Error", "box ERROR: "}},
      {"cancelled", Status::Error(Status::Code::kCancelled, "", "The report was cancelled."), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new run for each case, because notices already shown are not shown again.
    DialogRun one{run.request()};
    FakeView boxes;
    // The text comes first and the title second, so the box is titled "Bad strain in to_index."
    // and reads "Error".
    one.notice("Error", "Bad strain in to_index.");
    one.notice("Error", "Unknown bid index.");
    one.show_outcome(c.result, boxes);
    EXPECT_EQ(boxes.calls, c.calls);
  }
}

// The path opened is the request's output path, and only after the done box has been answered.
TEST_F(Outcome, OpenReportOpensTheReportFile) {
  view.press_open_report = true;
  run.show_outcome(Status::Ok(), view);
  EXPECT_EQ(view.calls, (std::vector<std::string>{kDoneBox, "open /lin/r.txt"}));
}

TEST_F(Outcome, EachKindOfNoticeFromEveryThreadIsShownOnce) {
  // The engine raises a notice for each board it concerns; the dialog shows each kind once.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // All four threads call the same run, so gathering notices has to hold up under calls at once.
    // Of the 1000 notices, 999 say "x" and a single one says "y", differing in their board but of
    // two kinds in all.
    threads.emplace_back([this, t] {
      for (int i = 0; i < 250; ++i) {
        run.notice_at("/lin/a.lin", i, "Error", t == 3 && i == 7 ? "y" : "x");
      }
    });
  }
  // Joined before the boxes are shown, so that no notice can still arrive.
  for (std::thread& t : threads) t.join();
  run.show_outcome(Status::Ok(), view);
  // Two notices and the done box. Which notice was raised first depends on the threads, so only
  // the last box is checked by name.
  ASSERT_EQ(view.calls.size(), 3u);
  EXPECT_EQ(view.calls.back(), kDoneBox);
  // Adds the done box alone, hence four calls after three.
  run.show_outcome(Status::Ok(), view);  // a second look shows them no more
  EXPECT_EQ(view.calls.size(), 4u);
}

// One file takes the singular wording and the list has no closing line. With 23 files the first 20
// are written out and the rest become "and 3 more".
TEST(SkippedFiles, AreListedAtMostTwenty) {
  std::vector<SkippedFile> skipped = {{"/lin/a.lin", "rs size 1 num_boards=2"}};
  EXPECT_EQ(skipped_files_text(skipped),
            "1 file could not be read and was left out:\n\n/lin/a.lin: rs size 1 num_boards=2");
  skipped.clear();
  // Ends with one newline and each entry begins with another, which makes the blank line before
  // the list.
  std::string expected = "23 files could not be read and were left out:\n";
  for (int i = 0; i < 23; ++i) {
    const std::string file = testing::cat({"/lin/", std::to_string(i), ".lin"});
    skipped.push_back({file, "Could not read the LIN file."});
    if (i < 20) expected += testing::cat({"\n", file, ": Could not read the LIN file."});
  }
  expected += "\nand 3 more";
  EXPECT_EQ(skipped_files_text(skipped), expected);
}

// The real run over a folder on disk: the report is generate_report's, the progress ends with
// every file read, and a cancelled run writes nothing.
class Run : public ::testing::Test {
 protected:
  void SetUp() override {
    // The only file here with a full deal, so the card warning and the count of deals to solve
    // depend on it.
    lin.write("a.lin", lin_text({{"3NS=", "4", "", "sam,tom,uma,vic", '1', "1N p 3N p p p"}},
                                "IMP Pairs", {testing::kSomeDeal}));
    // The small "n" in "2n" is not a strain to_index knows, which brings the notice the tests
    // expect.
    lin.write("b.lin", lin_text({{"2NS=", "1", "", "sam,tom,uma,vic", '1', "2n p p p"}}));
  }
  // Goes through check_fields as the dialogs do. The result is dereferenced unchecked, so the name
  // must not be empty; an absolute path is allowed and leads out of the folder.
  ReportRequest request_for(const std::string& name) {
    FakeView view;
    return *check_fields({lin.path().string(), name, "sam", "", "", ""}, view);
  }

  // Holds the LIN files, and the dialog's report when its name is bare.
  testing::TempDir lin;
  // Holds the files made for comparison and the analysis cache, apart from the folder being read.
  testing::TempDir expected;
};

// Runs the dialog and then generate_report directly with the same options, and compares the two
// files byte for byte.
TEST_F(Run, WritesTheReportOfTheCommandLine) {
  for (const char* name : {"r.txt", "r.json"}) {
    SCOPED_TRACE(name);
    std::vector<std::pair<std::size_t, std::size_t>> counts;
    ReportRequest request = request_for(name);
    // Both runs get the same fixed time, so a time written into the report cannot make the two
    // files differ.
    request.options.made_at = "2026-12-16 04:05 UTC";
    DialogRun run(request,
                  [&](std::size_t read, std::size_t total) { counts.emplace_back(read, total); });
    ASSERT_TRUE(run.generate().ok());
    ASSERT_FALSE(counts.empty());
    // Only the last call is checked: both files read, out of two.
    EXPECT_EQ(counts.back(), (std::pair<std::size_t, std::size_t>{2, 2}));

    SystemFileSystem platform;
    const std::string direct = (expected / name).string();
    ASSERT_TRUE(generate_report(lin.path().string(), {"sam", "", "", ""}, direct, platform,
                                testing::quiet(), request.options)
                    .ok());
    EXPECT_EQ(testing::slurp(lin / name), testing::slurp(direct));
    FakeView view;
    run.show_outcome(Status::Ok(), view);
    // The JSON report reads the cards too, and b.lin's make no deal.
    std::vector<std::string> boxes = {"box Bad strain in to_index.: Error", kDoneBox};
    if (std::string(name) == "r.json") {
      // The warning goes before the strain notice, as it is raised earlier in the run.
      boxes.insert(boxes.begin(), "box Warning: the deal is not 52 different cards");
    }
    EXPECT_EQ(view.calls, boxes);
  }
}

// Each box proves itself in the result: c.lin is skipped with its message, and sam's count of 3
// needs a.lin, b.lin and the team match in the folder below. The player is given as "Sam", which
// finds no board because names differ by capitals, and so brings the warning with the closest
// names.
TEST_F(Run, CheckBoxesCountTeamMatchesSkipBrokenFilesReadSubfoldersAndWarn) {
  lin.write("c.lin", "vg|E,IMP Pairs,P,2,2|\n");  // broken
  fs::create_directory(lin / "2024");
  lin.write("2024/d.lin", "vg|F,S,I,1,1|\nrs|4HS=,4HN-1|\npn|sam,x,y,z|\nqx|o1|md|1|mb|1H|\n");
  FakeView view;
  DialogFields fields{lin.path().string(), "r.json", "Sam", "", "", "", true, true, true};
  std::optional<ReportRequest> request = check_fields(fields, view);
  ASSERT_TRUE(request);
  EXPECT_TRUE(request->options.teams);
  EXPECT_TRUE(request->options.skip_bad);
  EXPECT_TRUE(request->options.recursive);
  DialogRun run(*request);
  ASSERT_TRUE(run.generate().ok());
  // Drops the "remember" line check_fields recorded, leaving just the boxes of the outcome.
  view.calls.clear();
  run.show_outcome(Status::Ok(), view);
  EXPECT_EQ(
      view.calls,
      (std::vector<std::string>{
          testing::cat({"box Skipped files: 1 file could not be read and was left out:\n\n",
                        (lin / "c.lin").string(), ": starting board number not 1 for c.lin"}),
          "box Warning: no board found for Sam; closest names: sam (3); most tables: tom (2), "
          "uma (2)",
          kDoneBox}));
  // Without the boxes the broken file stops the run, as before.
  fields.teams = fields.skip_bad = fields.recursive = false;
  DialogRun strict(*check_fields(fields, view));
  // The failure is c.lin's own message, passed through by the run.
  EXPECT_EQ(strict.generate().message(), "starting board number not 1 for c.lin");
}

TEST_F(Run, DoubleDummyAnalysisMovesTheBarByTheDealsSolved) {
  FakeView view;
  DialogFields fields{lin.path().string(), "r.json", "sam", "", "", ""};
  fields.double_dummy = true;
  std::optional<ReportRequest> request = check_fields(fields, view);
  ASSERT_TRUE(request);
  EXPECT_TRUE(request->double_dummy);
  // A cache inside the test's own folder starts empty, so the deal has to be solved here and no
  // other cache is touched.
  request->dd_cache_path = (expected / "dd.sqlite3").string();
  // Expected to begin with (0, 1) before any deal is solved and end with (1, 1). The b.lin board
  // has no full deal and is not in the total.
  std::vector<std::pair<std::size_t, std::size_t>> deals;
  // The second argument, the progress by files read, is left empty; the third reports the deals.
  DialogRun run(*request, {},
                [&](std::size_t solved, std::size_t total) { deals.emplace_back(solved, total); });
  const Status result = run.generate();
  // The analysis may be missing on a machine. The run must then fail at once, so this branch
  // checks the refusal and ends the test.
  if (!double_dummy_availability().ok()) {
    // The box says why, and nothing was read or written.
    EXPECT_EQ(result.message(), kDoubleDummyUnavailable);
    EXPECT_FALSE(fs::exists(lin / "r.json"));
    return;
  }
  ASSERT_TRUE(result.ok()) << result.ToString();
  // a.lin's one deal.
  EXPECT_EQ(deals, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 1}, {1, 1}}));
  EXPECT_NE(testing::slurp(lin / "r.json").find("\"double_dummy\""), std::string::npos);
}

// The output is tried first, so a long run cannot end with nowhere to write its report.
TEST_F(Run, AReportWhoseFolderIsMissingIsRefusedBeforeAnyFileIsRead) {
  lin.write("c.lin", "vg|E,IMP Pairs,P,2,2|\n");  // broken: reading it would fail first
  bool read = false;
  DialogRun run(request_for((lin / "missing" / "r.txt").string()),
                [&](std::size_t, std::size_t) { read = true; });
  const Status result = run.generate();
  // Had c.lin been read first, the message would be about its starting board number.
  EXPECT_EQ(result.message(), kCannotOpenOutput);
  EXPECT_FALSE(read);
  FakeView view;
  run.show_outcome(result, view);
  EXPECT_EQ(view.calls, (std::vector<std::string>{"box ERROR: Could not open the specified output "
                                                  "file."}));
}

TEST_F(Run, ARelativeReportNameIsTakenInTheFolderWhetherTypedOrChosen) {
  // Choosing a folder makes it the working directory; a folder typed relative to the working
  // directory names the same folder. Both give the one absolute report path.
  fs::create_directory(lin / "week");
  // The working directory belongs to the whole process, so it is kept here and put back below for
  // the other tests.
  const fs::path before = fs::current_path();
  fs::current_path(lin.path());
  FakeView view;
  // The relative folder is resolved during this call, while the working directory is still its
  // parent.
  const std::string typed = check_fields({"week", "r.txt", "sam", "", "", ""}, view)->output_path;
  fs::current_path(lin / "week");
  const std::string chosen =
      check_fields({(lin / "week").string(), "r.txt", "sam", "", "", ""}, view)->output_path;
  // A name with a folder part is still relative, so it too is taken inside the LIN folder.
  const std::string in_sub =
      check_fields({(lin / "week").string(), "a/r.txt", "sam", "", "", ""}, view)->output_path;
  fs::current_path(before);
  SystemFileSystem platform;
  // Compared with the path the file system builds from the absolute folder, so the result does not
  // hang on the working directory at the time.
  EXPECT_EQ(typed, platform.lin_path((lin / "week").string(), "r.txt"));
  EXPECT_EQ(chosen, typed);
  EXPECT_EQ(in_sub, platform.lin_path((lin / "week").string(), "a/r.txt"));
}

TEST_F(Run, CancelledRunWritesNothingAndShowsNothing) {
  DialogRun run(request_for("r.txt"));
  // Cancelled before it starts: generate must not clear the request to stop when it begins.
  run.cancel();
  const Status result = run.generate();
  EXPECT_EQ(result.code(), Status::Code::kCancelled);
  // Neither a finished report nor an empty file may be left behind.
  EXPECT_FALSE(fs::exists(lin / "r.txt"));
  FakeView view;
  run.show_outcome(result, view);
  EXPECT_TRUE(view.calls.empty());
}

}  // namespace
}  // namespace dravenor
