// Runs the reader and the report over real LIN files from public sources, kept outside the
// repository beside it; skipped where they are absent.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "analyzer.h"
#include "folder_run.h"
#include "test_support.h"

namespace dravenor {
namespace {

namespace fs = std::filesystem;

fs::path samples_folder() { return fs::path(DRAVENOR_SAMPLES_DIR); }

TEST(RealSamples, EachFileGivesAReportOrACleanError) {
  const fs::path folder = samples_folder();
  if (!fs::is_directory(folder)) GTEST_SKIP() << folder << " is absent";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".lin") continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    const std::string text = testing::slurp(entry.path());
    // The first name of the first board line, so that some boards count.
    std::string player = "nobody";
    const auto pn = text.find("|pn|");
    if (pn != std::string::npos) {
      const auto end = text.find_first_of(",|\n", pn + 4);
      if (end != std::string::npos && end > pn + 4) player = text.substr(pn + 4, end - pn - 4);
    }
    LinFile file;
    const Status s = read_lin(text, entry.path().filename().string(), {player, "", "", ""}, file);
    if (!s.ok()) {
      EXPECT_EQ(s.code(), Status::Code::kBadInput);
      EXPECT_FALSE(s.message().empty());
      EXPECT_FALSE(s.box_title().empty());
      continue;
    }
    BoardSet set;
    set.add(file);
    testing::CollectingNotifier notices;
    ReportHeading heading;
    heading.players.player = player;
    std::string report;
    write_report(set, heading, ReportFormat::kText, notices,
                 [&](std::string_view piece) { report += piece; });
    EXPECT_EQ(report.rfind("Stats for declaring:\n", 0), 0u);
    EXPECT_NE(report.find("Dealer: Right-hand Opponent\n"), std::string::npos);
  }
  EXPECT_GT(files, 0);

  // The whole folder as one report: the first failing file in name order, or a report.
  testing::TempDir out;
  SystemFileSystem platform;
  const Status s = generate_report(folder.string(), {"Meckstroth", "", "", ""},
                                   (out / "r.txt").string(), platform, testing::quiet());
  if (s.ok()) {
    EXPECT_EQ(
        testing::slurp(out / "r.txt").rfind(testing::text_on_disk("Stats for declaring:\n"), 0),
        0u);
  } else {
    EXPECT_NE(s.file().find(folder.string()), std::string::npos) << s.ToString();
  }
}

// Read as team matches, the vugraph files count: every sample file is read, none is broken, and
// the players of the public matches are found.
TEST(RealSamples, TeamMatchesCountWithTheirOption) {
  const fs::path folder = samples_folder();
  if (!fs::is_directory(folder)) GTEST_SKIP() << folder << " is absent";
  testing::TempDir out;
  SystemFileSystem platform;
  ReportOptions options;
  options.teams = true;
  options.skip_bad = true;
  options.format = ReportFormat::kJson;
  RunSummary summary;
  ASSERT_TRUE(generate_report(folder.string(), {"Meckstroth", "", "", ""},
                              (out / "r.json").string(), platform, testing::quiet(), options,
                              &summary)
                  .ok());
  EXPECT_TRUE(summary.skipped.empty());
  EXPECT_GE(summary.files.team_matches, 12u);
  EXPECT_GT(summary.boards_counted, 0u);
  std::vector<NameCount> names;
  ASSERT_TRUE(list_players(folder.string(), platform, testing::quiet(), options, names).ok());
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front().name, "Meckstroth");
  EXPECT_EQ(names.front().tables, summary.boards_counted);
  // Without the option not one board counts, as before.
  ASSERT_TRUE(generate_report(folder.string(), {"Meckstroth", "", "", ""}, (out / "r.txt").string(),
                              platform, testing::quiet(), {}, &summary)
                  .ok());
  EXPECT_EQ(summary.boards_counted, 0u);
  EXPECT_EQ(summary.files.team_matches, 0u);
}

// Which files count and why the others do not: the vugraph files are events of another kind
// unless read as team matches, the hand records without an event line never count.
TEST(RealSamples, ListFilesGivesEachItsKind) {
  const fs::path folder = samples_folder();
  if (!fs::is_directory(folder)) GTEST_SKIP() << folder << " is absent";
  SystemFileSystem platform;
  const std::map<std::string, std::pair<std::string, std::string>> known = {
      {"forrestrice_bridge-bots_usbf_sf_14502.lin", {"other-scoring:Segment 4 of 8", "team-match"}},
      {"eitazhou_bridge_played_hands_00247.lin", {"other-scoring:Session 1", ""}},
      {"RogerPf_aaBridge_700   Vu - Teams 2.lin", {"other-scoring:Swiss 4 of 13", "team-match"}},
      {"kevinywlui_lin2pbn_test.lin", {"no-event-line", ""}},
  };
  for (const bool teams : {false, true}) {
    SCOPED_TRACE(teams ? "with team matches" : "without");
    ReportOptions options;
    options.teams = teams;
    std::vector<FileOutcome> listed;
    ASSERT_TRUE(list_files(folder.string(), platform, testing::quiet(), options, listed).ok());
    std::size_t found = 0, tables = 0;
    for (const FileOutcome& f : listed) {
      SCOPED_TRACE(f.file);
      EXPECT_TRUE(f.kind == "no-event-line" || f.kind.rfind("other-scoring:", 0) == 0 ||
                  (teams && f.kind == "team-match"))
          << f.kind;
      if (f.kind == "team-match") tables += f.boards;
      const auto it = known.find(f.file);
      if (it == known.end()) continue;
      ++found;
      const std::string& kind =
          teams && !it->second.second.empty() ? it->second.second : it->second.first;
      EXPECT_EQ(f.kind, kind);
    }
    EXPECT_EQ(found, known.size());
    // Meckstroth's team match: 15 boards, both rooms.
    if (teams) {
      EXPECT_GE(tables, 30u);
    }
  }
}

// The one IMP-scored pairs event among the samples reads as such, board by board.
TEST(RealSamples, ButlerPairsEventNeedsItsOwnEventName) {
  const fs::path file = samples_folder() / "eitazhou_bridge_played_hands_21233.lin";
  if (!fs::exists(file)) GTEST_SKIP() << file << " is absent";
  LinFile lin;
  const Status s = read_lin(testing::slurp(file), "x.lin", {"Herbst", "", "", ""}, lin);
  // Its event line names another kind of event than "IMP Pairs", so it contributes nothing.
  EXPECT_TRUE(s.ok()) << s.ToString();
  EXPECT_FALSE(lin.imp_pairs);
  EXPECT_TRUE(lin.boards.empty());
}

}  // namespace
}  // namespace dravenor
