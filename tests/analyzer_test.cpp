// The report's entry: the output path taken as given, the report streamed whole to its file, the
// earlier report kept on every failure (a tree lost on the way among them), and the format a file
// name asks for.
#include "analyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "rendering.h"
#include "test_support.h"

namespace dravenor {
namespace {

namespace fs = std::filesystem;
using testing::BoardSpec;
using testing::lin_text;
using testing::MemoryFolder;
using testing::slurp;
using testing::TempDir;

const Players kSamAlone{"sam", "", "", ""};

TEST(GenerateReport, RelativeOutputIsTakenFromTheWorkingDirectory) {
  TempDir lin, work;
  lin.write("a.lin", lin_text({{"3NS=", "1", "", "sam,x,y,z", '1', "1N p p p"}}));
  const fs::path before = fs::current_path();
  fs::current_path(work.path());
  SystemFileSystem platform;
  const Status s = generate_report(lin.path().string(), {"sam", "", "", ""}, "report.txt", platform,
                                   testing::quiet());
  fs::current_path(before);
  ASSERT_TRUE(s.ok()) << s.ToString();
  EXPECT_EQ(slurp(work / "report.txt")
                .rfind(testing::text_on_disk("Stats for declaring:\n\t1.000000 total IMPS\n"), 0),
            0u);
  EXPECT_FALSE(fs::exists(lin / "report.txt"));
  // Only the report is left behind, no temporary file.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(work.path())) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST(GenerateReport, StreamedReportIsTheWholeText) {
  // Enough boards with repeated auction starts that every format runs to many pieces.
  TempDir dir;
  MemoryFolder memory;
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
      boards.push_back({"3NS=", std::to_string(random() % 13), "", "sam,x,y,z",
                        char('1' + random() % 4), auction});
    }
    std::string name = "f";  // built in steps: GCC 12 warns wrongly on "f" + std::string
    name += std::to_string(100 + f);
    name += ".lin";
    dir.write(name, lin_text(boards));
    memory.files[name] = lin_text(boards);
  }
  SystemFileSystem platform;
  for (const ReportFormat format :
       {ReportFormat::kText, ReportFormat::kHtml, ReportFormat::kJson}) {
    ReportOptions options;
    options.format = format;
    options.made_at = "then";
    const std::string whole = testing::report_text(memory, kSamAlone, options);
    ASSERT_GT(whole.size(), ReportOutput::kPieceSize);
    ASSERT_TRUE(generate_report(dir.path().string(), {"sam", "", "", ""}, (dir / "r").string(),
                                platform, testing::quiet(), options)
                    .ok());
    // The heading names the folder as the platform does (JSON escapes Windows' backslashes);
    // the rest is the same, with the platform's line ends in a text report.
    std::string on_disk = slurp(dir / "r");
    const std::string folder = fs::absolute(dir.path()).lexically_normal().string();
    std::string escaped;
    for (const char c : folder) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
    for (const std::string& named : {escaped, folder}) {
      for (std::size_t at; (at = on_disk.find(named)) != std::string::npos;) {
        on_disk.replace(at, named.size(), MemoryFolder::kFolder);
      }
    }
    EXPECT_EQ(on_disk, format == ReportFormat::kText ? testing::text_on_disk(whole) : whole);
  }
}

TEST(GenerateReport, FailuresLeaveTheEarlierReport) {
  TempDir dir;
  dir.write("report.txt", "earlier report");
  dir.write("a.lin", "vg|E,IMP Pairs,P,1,1|\nrs|3NN|\n");
  SystemFileSystem platform;
  const std::string out = (dir / "report.txt").string();
  Status s =
      generate_report(dir.path().string(), {"sam", "", "", ""}, out, platform, testing::quiet());
  EXPECT_EQ(s.box_title(), "problem contract");
  EXPECT_EQ(s.box_text(), "a.lin");
  EXPECT_EQ(s.file(), (dir / "a.lin").string());
  EXPECT_EQ(slurp(out), "earlier report");

  s = generate_report((dir / "missing").string(), {"sam", "", "", ""}, out, platform,
                      testing::quiet());
  EXPECT_EQ(s.message(), kCannotReadFolder);
  EXPECT_EQ(s.file(), (dir / "missing").string());
  EXPECT_EQ(slurp(out), "earlier report");

  fs::remove(dir / "a.lin");
  for (const fs::path& target : {dir / "no" / "such" / "r.txt", dir.path()}) {
    s = generate_report(dir.path().string(), {"sam", "", "", ""}, target.string(), platform,
                        testing::quiet());
    EXPECT_EQ(s.box_text(), "Could not open the specified output file.");
    EXPECT_EQ(s.box_title(), "ERROR");
  }
}

// The disk under the report, where a tree's temporary file cannot be read back once part of the
// report is written.
class TreeLostMidway : public SystemFileSystem {
 public:
  Status write_file(const std::string& path, WriteMode mode, const TextProducer& produce) override {
    return SystemFileSystem::write_file(path, mode, [&](const TextSink& sink) {
      std::size_t written = 0;
      produce([&](std::string_view piece) {
        sink(piece);
        if ((written += piece.size()) > 100) throw TreeTextLost();
      });
    });
  }
};

TEST(GenerateReport, ATreeLostOnTheWayFailsTheReportAndKeepsTheEarlierOne) {
  TempDir dir;
  dir.write("report.html", "earlier report");
  dir.write("a.lin", lin_text({{"3NS=", "5", "", "sam,w,n,e", '1', "1N p 3N p p p"}}));
  TreeLostMidway platform;
  const std::string out = (dir / "report.html").string();
  const Status s = generate_report(dir.path().string(), kSamAlone, out, platform, testing::quiet());
  EXPECT_EQ(s.message(), kCannotWriteOutput);
  EXPECT_EQ(s.file(), out);
  EXPECT_EQ(slurp(out), "earlier report");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a.lin", "report.html"}));  // no temporary report
}

TEST(ReportFormat, FollowsTheNameOrTheExtension) {
  const std::pair<const char*, ReportFormat> by_path[] = {
      {"r.txt", ReportFormat::kText},      {"r", ReportFormat::kText},
      {"-", ReportFormat::kText},          {"r.html", ReportFormat::kHtml},
      {"R.HTM", ReportFormat::kHtml},      {"/a.json/r.Json", ReportFormat::kJson},
      {"r.json.txt", ReportFormat::kText}, {"html", ReportFormat::kText},
      {".json", ReportFormat::kJson},
  };
  for (const auto& [path, format] : by_path) EXPECT_EQ(format_for_path(path), format) << path;
  ReportFormat format = ReportFormat::kText;
  EXPECT_TRUE(parse_report_format("json", format));
  EXPECT_EQ(format, ReportFormat::kJson);
  EXPECT_TRUE(parse_report_format("html", format));
  EXPECT_EQ(format, ReportFormat::kHtml);
  for (const char* name : {"JSON", "txt", "", "htm"}) {
    EXPECT_FALSE(parse_report_format(name, format)) << name;
  }
}

TEST(ListPlayers, MostTablesFirstThenTheNamesBytes) {
  MemoryFolder platform;
  platform.files["a.lin"] = lin_text({{"3NS=", "1", "", "sam,tom,uma,vic", '1', "1N p"},
                                      {"3NS=", "1", "", "sam,tom,uma,Vic", '1', "1N p"},
                                      {"3NS=", "1", "", "sam,sam,,vic", '1', "1N p"}});
  platform.files["b.lin"] = lin_text({{"3NS=", "1", "", "tom,x,y,z", '1', "1N p"}}, "MP Pairs");
  platform.files["c.lin"] = "vg|F,S,I,1,1|\nrs|3NN=,3NS=|\npn|Tom,x,y,z,w,v,u,t|\nqx|o1|\n";
  std::vector<NameCount> names;
  RunSummary summary;
  ASSERT_TRUE(
      list_players(MemoryFolder::kFolder, platform, testing::quiet(), {}, names, &summary).ok());
  const auto listed = [&] {
    std::string text;
    for (const NameCount& n : names)
      text += testing::cat({std::to_string(n.tables), " ", n.name, ";"});
    return text;
  };
  // sam twice at one table counts once there; the empty name not at all; the other event and,
  // without --teams, the team match give nothing.
  EXPECT_EQ(listed(), "3 sam;2 tom;2 uma;2 vic;1 Vic;");
  EXPECT_EQ(summary.files.read, 3u);
  ReportOptions teams;
  teams.teams = true;
  ASSERT_TRUE(list_players(MemoryFolder::kFolder, platform, testing::quiet(), teams, names).ok());
  EXPECT_EQ(listed(), "3 sam;2 tom;2 uma;2 vic;1 Tom;1 Vic;1 x;1 y;1 z;");
}

TEST(ListPlayers, BothSpellingsOfANameAreOne) {
  MemoryFolder platform;
  platform.files["a.lin"] = lin_text({{"3NS=", "1", "", "B. Str\xe4ter,x,y,z", '1', "1N p"}});
  platform.files["b.lin"] =
      lin_text({{"3NS=", "1", "", "B. Str\xc3\xa4ter,x,B. Str\xe4ter,z", '1', "1N p"}});
  std::vector<NameCount> names;
  ASSERT_TRUE(list_players(MemoryFolder::kFolder, platform, testing::quiet(), {}, names).ok());
  ASSERT_EQ(names.size(), 4u);
  // One name at two tables (once at the table where both spellings sit), in UTF-8.
  EXPECT_EQ(names[0].name, "B. Str\xc3\xa4ter");
  EXPECT_EQ(names[0].tables, 2u);
}

TEST(ListPlayers, NoBoardWarningNamesTheClosestFirst) {
  const std::vector<NameCount> seen = {{"Meckstroth", 40}, {"Rodwell", 40}, {"Adam Meredith", 30},
                                       {"Meckstrot", 3},   {"Helgemo", 12}, {"Helness", 12},
                                       {"sam", 5},         {"SAM", 2},      {"Str\xe4ter", 1}};
  const std::pair<std::string, std::string> cases[] = {
      // A letter left out; the names of most tables fill the three places.
      {"Helgmo",
       "no board found for Helgmo; closest names: Helgemo (12); most tables: Meckstroth (40), "
       "Rodwell (40)"},
      // The nearest first, however few its tables: the dialog's old cut to eight letters.
      {"Meckstro",
       "no board found for Meckstro; closest names: Meckstrot (3), Meckstroth (40); most tables: "
       "Rodwell (40)"},
      {"meckstroth",
       "no board found for meckstroth; closest names: Meckstroth (40), Meckstrot (3); most "
       "tables: Rodwell (40)"},
      // Among the equally near, more tables first.
      {"Sam",
       "no board found for Sam; closest names: sam (5), SAM (2); most tables: Meckstroth (40)"},
      // Accents and case folded away; the name shown in UTF-8 (on Windows, in the console's code
      // page).
      {"strater", testing::cat({"no board found for strater; closest names: ",
                                for_screen("Str\xc3\xa4ter", Screen::kTerminal),
                                " (1); most tables: Meckstroth (40), Rodwell (40)"})},
      {"zed",
       "no board found for zed; most tables: Meckstroth (40), Rodwell (40), Adam Meredith (30)"},
  };
  for (const auto& [player, warning] : cases) {
    EXPECT_EQ(no_board_warning(player, seen, Screen::kTerminal), warning);
  }
  EXPECT_EQ(no_board_warning("a", {{"a", 1}}, Screen::kTerminal),
            "no board found for a; closest names: a (1)");
  EXPECT_EQ(no_board_warning("zed", {}, Screen::kTerminal), "no board found for zed");
}

TEST(CurrentTime, ReadsAsADateAndATimeInUtc) {
  const std::string now = current_time_text();
  ASSERT_EQ(now.size(), 20u) << now;
  EXPECT_EQ(now.substr(0, 2), "20");
  EXPECT_EQ(now[4], '-');
  EXPECT_EQ(now[10], ' ');
  EXPECT_EQ(now[13], ':');
  EXPECT_EQ(now.substr(16), " UTC");
}

}  // namespace
}  // namespace dravenor
