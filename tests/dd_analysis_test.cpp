// Double-dummy analysis in the reports: each board's figures against double dummy from hand-
// checked cases, and the run with the solver: one solve per distinct deal, the figures of the
// JSON report and the export equal to the library's own answers, a second run from the cache,
// the text report and the other figures unchanged, a cancel that keeps what was solved.
#include "dd_analysis.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "analyzer.h"
#include "board_export.h"
#include "dd_cache.h"
#include "folder_run.h"
#include "test_support.h"

namespace dravenor {
namespace {

using namespace testing;

Players sam() {
  Players p;
  p.player = "sam";
  return p;
}

BoardRecord contract_record(int level, char strain, Seat declarer, int tricks, Seat player_seat,
                            Vulnerable vulnerable = Vulnerable::kNone) {
  BoardRecord r;
  r.player_seat = static_cast<std::int8_t>(player_seat);
  r.vulnerable = vulnerable;
  r.result.kind = TableResult::Kind::kContract;
  r.result.level = static_cast<std::uint8_t>(level);
  r.result.strain = strain;
  r.result.declarer = static_cast<std::int8_t>(declarer);
  r.result.tricks = static_cast<std::int8_t>(tricks);
  return r;
}

BoardDd analysed(int tricks, int after_lead, std::optional<int> par) {
  BoardDd dd;
  dd.table = 0;
  dd.tricks = static_cast<std::int8_t>(tricks);
  dd.after_lead = static_cast<std::int8_t>(after_lead);
  dd.has_par = par.has_value();
  dd.par_ns = par.value_or(0);
  return dd;
}

// The library's own table and par of kSomeDeal, North dealing, no one vulnerable.
void solve_some_deal(DdTable& table, ParResult& par) {
  Deal deal;
  ASSERT_TRUE(parse_lin_deal(kSomeDeal, deal));
  DoubleDummySolver solver;
  ASSERT_TRUE(solver.solve_tables({&deal, 1}, {&table, 1}).ok());
  ASSERT_TRUE(DoubleDummySolver::par(table, kNorth, {}, par).ok());
}

TEST(DdFigures, EachBoardAgainstDoubleDummyAndPar) {
  BoardRecord passed = contract_record(0, 'P', kNorth, -1, kNorth);
  passed.result = TableResult();
  passed.result.kind = TableResult::Kind::kPassedOut;
  struct Case {
    const char* what;
    BoardRecord record;
    BoardDd dd;
    std::optional<int> lead_cost, play, contract_imps, score_imps;
  } cases[] = {
      // 4S= by North, 420, is par; the lead gave a trick that declarer did not take.
      {"lead cost a trick", contract_record(4, 'S', kNorth, 10, kSouth), analysed(10, 11, 420), 1,
       -1, 0, 0},
      // 3N by North, 9 tricks double dummy (400) against par 420 (-1 IMP), made 8 (-50, -10).
      {"no lead, par for North-South", contract_record(3, 'N', kNorth, 8, kNorth),
       analysed(9, -1, 420), std::nullopt, -1, -1, -10},
      {"the same for East-West", contract_record(3, 'N', kNorth, 8, kEast), analysed(9, -1, 420),
       std::nullopt, -1, 1, 10},
      // 6H by West vulnerable, 12 tricks double dummy: 1430 for East-West against par -1430.
      {"slam by the other side", contract_record(6, 'H', kWest, 13, kNorth, Vulnerable::kAll),
       analysed(12, 12, -1430), 0, 1, 0, -1},
      // Passed out while East-West make 2S (par -110): 3 IMPs for North-South.
      {"passed out", passed, analysed(-1, -1, -110), std::nullopt, std::nullopt, 3, 3},
      {"unknown tricks, no dealer", contract_record(2, 'D', kSouth, -1, kSouth),
       analysed(8, -1, std::nullopt), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"no analysis", contract_record(2, 'D', kSouth, 8, kSouth), BoardDd(), std::nullopt,
       std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const BoardDdFigures f = board_dd_figures(c.record, c.dd);
    EXPECT_EQ(f.lead_cost, c.lead_cost) << c.what;
    EXPECT_EQ(f.play, c.play) << c.what;
    EXPECT_EQ(f.contract_imps, c.contract_imps) << c.what;
    EXPECT_EQ(f.score_imps, c.score_imps) << c.what;
  }
}

// Hands as an `md` value writes them after the dealer digit (South, West, North, East), each
// seat holding one whole suit: North spades, East hearts, South diamonds, West clubs. In a suit
// its holder's side takes all thirteen tricks; in no trump the opening leader takes them all.
constexpr const char* kWholeSuits = "DAKQJT98765432,CAKQJT98765432,SAKQJT98765432,HAKQJT98765432";

class DdAnalysisRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const Status available = double_dummy_availability();
    if (!available.ok()) GTEST_SKIP() << available.ToString();
    // sam sits South with pard North, who deals but board 3, which sam deals. Board 1: 7S= by
    // North, East leads the ace of hearts.
    // Board 2: the same deal, 3N-9 by North after the same lead. Board 3: another deal, 4H by
    // South, West leading the ace of spades. Board 4: a hand that is no deal.
    std::string text = lin_text({{"7SN=", "3", "-3", "sam,x,pard,y", '3', "1S p 7S p p p"},
                                 {"3NN-9", "-12", "12", "sam,x,pard,y", '3', "3N p p p"},
                                 {"4HS-1", "-2", "2", "sam,x,pard,y", '1', "1H p 4H p p p"},
                                 {"2CS=", "1", "-1", "sam,x,pard,y", '3', "2C p p p"}},
                                "IMP Pairs", {kWholeSuits, kWholeSuits, kSomeDeal});
    for (int n = 0; n < 2; ++n) text.replace(text.find("|pc|SA|"), 7, "|pc|HA|");
    folder.files["a.lin"] = text;
  }

  Status run(ReportOptions options, EngineAnalysis& analysis, RunObserver& observer) {
    options.made_at = "2026-12-16 04:05 UTC";
    options.double_dummy = &analysis;
    folder.written.erase("r");
    return generate_report(MemoryFolder::kFolder, sam(), "r", folder, observer, options);
  }

  TempDir dir;
  MemoryFolder folder;
  DdAnalysisOptions dd_options{(dir / "dd.sqlite3").string(), {}};
};

// `value` without the IMPs against par of its rows, at any depth.
void erase_par(nlohmann::json& value) {
  if (value.is_object()) value.erase("par");
  if (value.is_structured()) {
    for (nlohmann::json& item : value) erase_par(item);
  }
}

// The report without the double-dummy figures: what it must equal without --dd.
nlohmann::json without_dd(nlohmann::json report) {
  report.erase("double_dummy");
  erase_par(report["openings"]);
  erase_par(report["trees"]);
  for (const char* list : {"lost", "won"}) {
    for (nlohmann::json& board : report["swings"][list]) {
      for (const char* column : kDdColumns) board.erase(column);
    }
  }
  return report;
}

TEST_F(DdAnalysisRun, FiguresEqualTheLibrarysOwnAnswersAndTheCacheAnswersTheSecondRun) {
  EngineAnalysis analysis(dd_options);
  ReportOptions options;
  options.format = ReportFormat::kJson;
  options.boards_path = (dir / "b.csv").string();
  ASSERT_TRUE(run(options, analysis, quiet()).ok());
  // Two distinct deals (the short hand is none), both solved, and the three leads.
  EXPECT_EQ(analysis.counts().deals, 2u);
  EXPECT_EQ(analysis.counts().tables_solved, 2u);
  EXPECT_EQ(analysis.counts().leads_solved, 3u);
  const nlohmann::json report = nlohmann::json::parse(folder.written["r"]);

  // The library's own answers for the second deal: South makes 12 tricks in hearts, par is
  // 6H by South.
  DdTable table;
  ParResult par;
  ASSERT_NO_FATAL_FAILURE(solve_some_deal(table, par));
  EXPECT_EQ(table.at(Strain::kHearts, kSouth), 12);
  EXPECT_EQ(par.ns_score, 980);

  // Board by board, as the swings and the export give them: dd_tricks, dd_after_lead, par_ns.
  const std::map<std::string, std::string> expected = {
      {"1", "13,13,1510"}, {"2", "0,0,1510"}, {"3", "12,12,980"}, {"4", ",,"}};
  std::size_t seen = 0;
  for (const char* list : {"lost", "won"}) {
    for (const nlohmann::json& b : report["swings"][list]) {
      std::string got;
      for (const char* column : kDdColumns) {
        if (!got.empty() || column != kDdColumns[0]) got += ',';
        if (!b[column].is_null()) got += std::to_string(b[column].get<int>());
      }
      EXPECT_EQ(got, expected.at(std::to_string(b["board"].get<int>()))) << b["board"];
      ++seen;
    }
  }
  EXPECT_EQ(seen, 4u);
  const std::string csv = slurp(dir / "b.csv");
  EXPECT_NE(csv.find(",other_score_ns,dd_tricks,dd_after_lead,par_ns\r\n"), std::string::npos);
  EXPECT_NE(csv.find(",HA,10,10,10,10,,,,,13,13,1510\r\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",SA,,,,,,,,,,,\r\n"), std::string::npos) << csv;

  // Partner declared boards 1 and 2: played as double dummy, 0 and -18 IMPs against par 1510
  // (3N nine down, -450). sam declared board 3: 9 tricks of 12 after the lead; 4H+2 (480)
  // against 980 is -11, the score -50 against it -14.
  const nlohmann::json& dd = report["double_dummy"];
  EXPECT_EQ(dd["partner"]["boards"], 2);
  EXPECT_EQ(dd["partner"]["par"]["contract_imps"], -18);
  EXPECT_EQ(dd["partner"]["play"]["tricks"], 0);
  EXPECT_EQ(dd["player"]["play"], (nlohmann::json{{"boards", 1}, {"tricks", -3}}));
  EXPECT_EQ(dd["player"]["lead"]["boards"], 1);
  EXPECT_EQ(dd["player"]["par"],
            (nlohmann::json{
                {"boards", 1}, {"contract_imps", -11}, {"score_boards", 1}, {"score_imps", -14}}));
  EXPECT_EQ(dd["lho"]["boards"], 0);

  // The dealer opened each board: the rows of the openings and of the trees of the partner and
  // of the player as dealer have the IMPs of the score against par (1510 against 1510, -450
  // against 1510; sam's -50 against 980); board 4 has no deal, hence no par.
  const auto par_of = [](const nlohmann::json& rows, const char* call) {
    for (const nlohmann::json& row : rows) {
      if (row["call"] == call) return row["par"];
    }
    return nlohmann::json();
  };
  for (const nlohmann::json* rows :
       {&report["openings"]["partner"], &report["trees"][1]["root"]["next"]}) {
    EXPECT_EQ(par_of(*rows, "1S"), (nlohmann::json{{"boards", 1}, {"imps", 0}}));
    EXPECT_EQ(par_of(*rows, "3N"), (nlohmann::json{{"boards", 1}, {"imps", -18}}));
    EXPECT_EQ(par_of(*rows, "2C"), (nlohmann::json{{"boards", 0}, {"imps", 0}}));
  }
  // The player's tree holds board 3 alone, the third board read.
  for (const nlohmann::json* rows :
       {&report["openings"]["player"], &report["trees"][0]["root"]["next"]}) {
    EXPECT_EQ(par_of(*rows, "1H"), (nlohmann::json{{"boards", 1}, {"imps", -14}}));
  }
  EXPECT_EQ(report["trees"][0]["dealer"], "player");
  EXPECT_EQ(report["trees"][1]["dealer"], "partner");
#ifndef _WIN32
  // The report as the schema describes it.
  dir.write("r.json", folder.written["r"]);
  const std::string command =
      cat({"python3 '", DRAVENOR_SOURCE_DIR, "/tests/check_json_schema.py' '", DRAVENOR_SOURCE_DIR,
           "/docs/report-json.schema.json' '", (dir / "r.json").string(), "'"});
  const int checked = std::system(command.c_str());
  if (!WIFEXITED(checked) || WEXITSTATUS(checked) != 77) {
    EXPECT_EQ(checked, 0);
  }
#endif

  // Every other figure is the report's without the analysis.
  const std::string with_csv = csv;
  ReportOptions plain = options;
  plain.boards_path = (dir / "plain.csv").string();
  const nlohmann::json alone = nlohmann::json::parse(report_text(folder, sam(), plain));
  EXPECT_EQ(without_dd(report), alone);

  // The PBN export's tags: the tricks by declarer N, S, E, W, each in NT, S, H, D, C (the side
  // of a suit's holder takes all 13 in it, the opening leader all 13 in no trump), and the par.
  ReportOptions pbn = options;
  pbn.boards_path = (dir / "b.pbn").string();
  EngineAnalysis for_pbn(dd_options);
  ASSERT_TRUE(run(pbn, for_pbn, quiet()).ok());
  const std::string games = slurp(dir / "b.pbn");
  EXPECT_NE(
      games.find("[DoubleDummyTricks \"0d0d00d0d000d0d00d0d\"]\r\n[OptimumScore \"NS 1510\"]"),
      std::string::npos)
      << games;
  EXPECT_NE(games.find("[OptimumScore \"NS 980\"]"), std::string::npos);

  // The second run solves nothing and gives the same report.
  EngineAnalysis again(dd_options);
  ASSERT_TRUE(run(options, again, quiet()).ok());
  EXPECT_EQ(again.counts().tables_solved + again.counts().leads_solved, 0u);
  EXPECT_EQ(again.counts().tables_from_cache, 2u);
  EXPECT_EQ(again.counts().leads_from_cache, 3u);
  EXPECT_EQ(nlohmann::json::parse(folder.written["r"]), report);
  EXPECT_EQ(slurp(dir / "b.csv"), with_csv);
}

// With the analysis the export is made of every file's records at once, after it: each row still
// gives its own file's path, and each game its own file's event.
TEST_F(DdAnalysisRun, TheExportOfEveryFileAtOnceNamesEachOnesPathAndEvent) {
  std::string second = folder.files["a.lin"];
  second.replace(second.find("Club night"), 10, "Cup final");
  folder.files["b.lin"] = second;
  for (const char* name : {"b.csv", "b.pbn"}) {
    EngineAnalysis analysis(dd_options);
    ReportOptions options;
    options.boards_path = (dir / name).string();
    ASSERT_TRUE(run(options, analysis, quiet()).ok());
  }
  const auto count = [](const std::string& text, const std::string& piece) {
    std::size_t n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
      ++n;
    return n;
  };
  const std::string csv = slurp(dir / "b.csv");
  EXPECT_EQ(count(csv, "a.lin,"), 4u) << csv;
  EXPECT_EQ(count(csv, "b.lin,"), 4u) << csv;
  const std::string games = slurp(dir / "b.pbn");
  EXPECT_EQ(count(games, "[Event \"Club night\"]"), 4u) << games;
  EXPECT_EQ(count(games, "[Event \"Cup final\"]"), 4u) << games;
}

TEST_F(DdAnalysisRun, TheTextReportNeverChanges) {
  const std::string plain = report_text(folder, sam());
  EngineAnalysis analysis(dd_options);
  ReportOptions options;
  options.boards_path = (dir / "b.csv").string();  // which the analysis is for
  ASSERT_TRUE(run(options, analysis, quiet()).ok());
  EXPECT_EQ(analysis.counts().tables_solved, 2u);
  EXPECT_EQ(folder.written["r"], plain);
  // Without an HTML or JSON report or an export, nothing is solved.
  ASSERT_TRUE(run({}, analysis, quiet()).ok());
  EXPECT_EQ(folder.written["r"], plain);
  ReportOptions text_only;
  text_only.double_dummy = &analysis;
  EXPECT_FALSE(wants_double_dummy(text_only));
}

// Cancels once `after` deals are solved.
class CancellingObserver : public RunObserver {
 public:
  explicit CancellingObserver(std::size_t after) : after_(after) {}
  void dd_progress(std::size_t solved, std::size_t) override { solved_ = solved; }
  bool cancelled() override { return solved_ >= after_; }

 private:
  std::size_t after_;
  std::size_t solved_ = 0;
};

TEST_F(DdAnalysisRun, ACancelFailsTheRunAndKeepsWhatWasSolved) {
  dd_options.solver.table_batch = 1;  // a deal a batch
  EngineAnalysis analysis(dd_options);
  ReportOptions options;
  options.format = ReportFormat::kJson;
  options.boards_path = (dir / "b.csv").string();
  CancellingObserver observer(1);
  const Status status = run(options, analysis, observer);
  EXPECT_EQ(status.code(), Status::Code::kCancelled) << status.ToString();
  EXPECT_EQ(folder.written.count("r"), 0u);              // no report
  EXPECT_FALSE(std::filesystem::exists(dir / "b.csv"));  // no export

  EngineAnalysis again(dd_options);
  ASSERT_TRUE(run(options, again, quiet()).ok());
  EXPECT_EQ(again.counts().tables_from_cache, 1u);
  EXPECT_EQ(again.counts().tables_solved, 1u);
}

// The real team matches: the analysis of each board equals the library's own answers for that
// board alone: its table, its lead, its par.
TEST(DdAnalysisSamples, EachBoardEqualsTheLibrarysOwnAnswers) {
  const std::string folder = DRAVENOR_SAMPLES_DIR;
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << folder << " is absent";
  if (!double_dummy_availability().ok()) GTEST_SKIP() << kDoubleDummyUnavailable;
  SystemFileSystem files;
  ReportOptions options;
  options.teams = options.skip_bad = true;
  std::vector<NameCount> names;
  ASSERT_TRUE(list_players(folder, files, quiet(), options, names).ok());
  ASSERT_FALSE(names.empty());
  Players players;
  players.player = names[0].name;
  FolderOptions reading;
  reading.reading.teams = reading.reading.keep_records = true;
  reading.skip_bad = true;
  BoardSet g_files;
  ASSERT_TRUE(read_folder(folder, players, files, quiet(), g_files, reading).ok());
  // The first boards of at most 6 distinct deals, so that the test stays short.
  BoardRecords& records = g_files.records;
  std::set<std::array<std::uint8_t, 13>> deals;
  std::size_t kept = 0;
  for (; kept < records.boards.size(); ++kept) {
    const BoardRecord& r = records.boards[kept];
    if (r.deal_valid() && !deals.count(r.deal.packed) && deals.size() == 6) break;
    if (r.deal_valid()) deals.insert(r.deal.packed);
  }
  records.boards.resize(kept);
  ASSERT_GE(deals.size(), 4u);

  TempDir dir;
  EngineAnalysis analysis({(dir / "dd.sqlite3").string(), {}});
  DdResults results;
  ASSERT_TRUE(analysis.analyse(records, quiet(), results).ok());
  ASSERT_EQ(results.boards.size(), kept);
  DoubleDummySolver solver;
  std::size_t leads = 0, pars = 0;
  for (std::size_t i = 0; i < kept; ++i) {
    SCOPED_TRACE(i);
    const BoardRecord& r = records.boards[i];
    const BoardDd& dd = results.boards[i];
    if (!r.deal_valid()) {
      EXPECT_EQ(dd.table, BoardDd::kNoTable);
      EXPECT_FALSE(dd.has_par);
      continue;
    }
    DdTable table;
    ASSERT_TRUE(solver.solve_tables({&r.deal, 1}, {&table, 1}).ok());
    ASSERT_NE(dd.table, BoardDd::kNoTable);
    EXPECT_EQ(results.tables[dd.table], table.tricks);
    if (r.dealer >= 0) {
      ParResult par;
      ASSERT_TRUE(
          DoubleDummySolver::par(table, r.dealer, vulnerability_of(r.vulnerable), par).ok());
      EXPECT_TRUE(dd.has_par);
      EXPECT_EQ(dd.par_ns, par.ns_score);
      ++pars;
    }
    if (!r.result.is_contract()) {
      EXPECT_EQ(dd.tricks, -1);
      continue;
    }
    EXPECT_EQ(dd.tricks, table.at(r.result.strain, r.result.declarer));
    const LeadQuery lead{r.deal, static_cast<Strain>(dd_strain_index(r.result.strain)),
                         r.result.declarer, r.lead};
    if (r.lead == kNoCard || r.deal.owner(r.lead) != opening_leader(r.result.declarer)) {
      EXPECT_EQ(dd.after_lead, -1);
      continue;
    }
    std::int8_t after = -1;
    ASSERT_TRUE(solver.solve_leads({&lead, 1}, {&after, 1}).ok());
    EXPECT_EQ(dd.after_lead, after);
    EXPECT_GE(after, dd.tricks);  // no lead gives declarer fewer tricks than the best one
    ++leads;
  }
  EXPECT_GT(leads, 0u);
  EXPECT_GT(pars, 0u);
}

// A hand file (North deals; 4H by North, ten tricks claimed after two) and a match-point event
// of the same deal (3N by South, one down), sam South in both.
constexpr const char* kHandFile =
    "pn|sam,x,pard,y|st||md|3S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C,|rh||ah|"
    "Board 7|sv|o|mb|1H|mb|P|mb|2C|mb|2S|mb|3H|mb|P|mb|4H|mb|P|mb|P|mb|P|pg||pc|ST|pc|S9|pc|SA|"
    "pc|s2|pg||pc|SK|pc|S7|pc|S3|pc|H6|pg||mc|10|\n";

TEST_F(DdAnalysisRun, ScoresHandFilesAndMatchPointEventsAgainstPar) {
  folder.files.clear();
  folder.files["h.lin"] = kHandFile;
  folder.files["m.lin"] =
      lin_text({{"3NS-1", "30", "70", "sam,x,pard,y", '3', "1H p 2C 2S 3N p p p"}}, "Match Points",
               {kSomeDeal});
  ReportOptions options;
  options.format = ReportFormat::kJson;
  EngineAnalysis plain(dd_options);
  ASSERT_TRUE(run(options, plain, quiet()).ok());
  const nlohmann::json without = nlohmann::json::parse(folder.written["r"]);
  EXPECT_EQ(without["boards_counted"], 0);
  EXPECT_FALSE(without.contains("boards_against_par"));
  EXPECT_FALSE(without["files"].contains("against_par"));

  options.score_vs_par = true;
  EngineAnalysis analysis(dd_options);
  ASSERT_TRUE(run(options, analysis, quiet()).ok());
  const nlohmann::json report = nlohmann::json::parse(folder.written["r"]);
  EXPECT_EQ(report["boards_counted"], 2);
  EXPECT_EQ(report["boards_against_par"], 2);
  EXPECT_EQ(report["files"]["against_par"], 2);
  EXPECT_EQ(report["files"]["other"], 0);
  // The par from the library itself; each board's IMPs those of its score against it.
  DdTable table;
  ParResult par;
  ASSERT_NO_FATAL_FAILURE(solve_some_deal(table, par));
  const std::map<std::string, int> scores = {{"4H", 420}, {"3N", -50}};
  int seen = 0, total = 0;
  for (const char* list : {"lost", "won"}) {
    for (const nlohmann::json& b : report["swings"][list]) {
      const std::string contract = b["contract"];
      SCOPED_TRACE(contract);
      EXPECT_EQ(b["score_ns"], scores.at(contract));
      EXPECT_EQ(b["par_ns"], par.ns_score);
      EXPECT_EQ(b["imps"], imps_for_difference(scores.at(contract) - par.ns_score));
      total += imps_for_difference(scores.at(contract) - par.ns_score);
      ++seen;
    }
  }
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(report["summary"]["player"]["imps"].get<int>() +
                report["summary"]["partner"]["imps"].get<int>(),
            total);
  // The HTML heading says so.
  options.format = ReportFormat::kHtml;
  EngineAnalysis html(dd_options);
  ASSERT_TRUE(run(options, html, quiet()).ok());
  EXPECT_NE(folder.written["r"].find(", 2 files counted against par\n"), std::string::npos);
  EXPECT_NE(folder.written["r"].find("Boards counted<dd>2, 2 of them scored against par"),
            std::string::npos);
  // The text report counts them too.
  options.format = ReportFormat::kText;
  EngineAnalysis text(dd_options);
  ASSERT_TRUE(run(options, text, quiet()).ok());
  EXPECT_NE(folder.written["r"].find("IMPS won total: " + std::to_string(total) + ".000000/2="),
            std::string::npos)
      << folder.written["r"];
}

TEST(DdAnalysisSamples, ScoringAgainstParCountsMoreFiles) {
  const std::string folder = DRAVENOR_SAMPLES_DIR;
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << folder << " is absent";
  if (!double_dummy_availability().ok()) GTEST_SKIP() << kDoubleDummyUnavailable;
  SystemFileSystem files;
  TempDir dir;
  EngineAnalysis analysis({(dir / "dd.sqlite3").string(), {}});
  ReportOptions options;
  options.teams = options.skip_bad = true;
  options.format = ReportFormat::kJson;
  options.made_at = "now";
  options.double_dummy = &analysis;
  RunSummary before, after;
  const std::string out = (dir / "r.json").string();
  ASSERT_TRUE(
      generate_report(folder, {"abhand", "", "", ""}, out, files, quiet(), options, &before).ok());
  options.score_vs_par = true;
  ASSERT_TRUE(
      generate_report(folder, {"abhand", "", "", ""}, out, files, quiet(), options, &after).ok());
  EXPECT_EQ(before.files.against_par, 0u);
  EXPECT_GE(after.files.against_par, 5u);  // the hand files
  EXPECT_EQ(after.files.other() + after.files.against_par, before.files.other());
  EXPECT_GT(after.boards_counted, before.boards_counted);
  EXPECT_EQ(after.boards_against_par, after.boards_counted - before.boards_counted);
}

TEST(DdAnalysisGate, SaysWhenTheBuildHasNoSolver) {
  const Status status = double_dummy_availability();
  if (DoubleDummySolver::availability().ok() && DdCache::available()) {
    EXPECT_TRUE(status.ok());
  } else {
    EXPECT_EQ(status.message(), kDoubleDummyUnavailable);
    // And the analysis fails before reading anything of the records.
    EngineAnalysis analysis({});
    DdResults results;
    EXPECT_EQ(analysis.analyse(BoardRecords(), quiet(), results).message(),
              kDoubleDummyUnavailable);
  }
}

}  // namespace
}  // namespace dravenor
