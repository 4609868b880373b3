// The JSON rendering, read back with a real JSON parser: the document's layout, the figures
// against the text report's, the floats written shortest, and any name giving a valid document.
#include "json_report.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "format.h"
#include "test_support.h"

namespace dravenor {
namespace {

using nlohmann::json;
using testing::BoardSpec;
using testing::lin_text;
using testing::MemoryFolder;

// Only the first of the four names is filled; the partner and both opponents are left empty.
const Players kSamAlone{"sam", "", "", ""};

// Renders the folder as JSON and parses it. An invalid text fails the EXPECT but does not stop the
// test, and parsing with exceptions off then returns a discarded value, which is no object; a
// caller that indexes it first would throw.
json json_report(MemoryFolder& platform, const Players& players) {
  ReportOptions options;
  options.format = ReportFormat::kJson;
  const std::string text = testing::report_text(platform, players, options);
  // The cut at 2000 characters keeps a failure message readable when a whole report is invalid.
  EXPECT_TRUE(json::accept(text)) << text.substr(0, 2000);
  return json::parse(text, nullptr, false);
}

// One node of an auction tree as both renderings show it: the prefix, the header number and the
// rows, with each row's average IMPs as the text prints it.
struct NodeView {
  // The calls joined by single spaces, empty for a node whose prefix has no calls.
  std::string auction;
  long long boards = 0;
  // One string per row, "call count average". Comparing strings means the averages agree when they
  // print alike, not when their bits agree.
  std::vector<std::string> rows;
  // Memberwise, so the rows must also come in the same order.
  bool operator==(const NodeView&) const = default;
};

// Found by GoogleTest through the namespace of NodeView, so that a failed comparison prints the
// node itself.
std::ostream& operator<<(std::ostream& os, const NodeView& n) {
  os << "[" << n.auction << "] " << n.boards;
  for (const std::string& r : n.rows) os << " | " << r;
  return os;
}

// Must build exactly the string text_nodes puts together from the text report, single spaces
// included, or equal rows would compare unequal.
std::string row_view(const std::string& call, long long count, double average) {
  std::string row = call + " " + std::to_string(count) + " ";
  append_fixed(row, average, 6, 10);
  return row;
}

// The nodes of the text report, in its order.
std::vector<NodeView> text_nodes(const std::string& report) {
  std::vector<NodeView> nodes;
  for (const testing::TextTreeNode& node : testing::text_tree_nodes(report)) {
    NodeView view{node.auction, node.boards, {}};
    for (const auto& row : node.rows) {
      // The average is taken as the text printed it, not parsed back to a number.
      view.rows.push_back(
          testing::cat({row.call, " ", std::to_string(row.count), " ", row.average}));
    }
    nodes.push_back(view);
  }
  return nodes;
}

// Appends the node before its children, depth first, with the children in document order.
// FiguresAreTheTextReportsFigures compares the two lists index by index, so this walk has to meet
// the nodes in the order the text prints them.
void json_nodes(const json& node, std::vector<NodeView>& nodes) {
  NodeView view;
  for (const json& call : node["auction"]) {
    if (!view.auction.empty()) view.auction += ' ';
    view.auction += call.get<std::string>();
  }
  view.boards = node["boards"].get<long long>();
  for (const json& row : node["next"]) {
    const long long count = row["boards"].get<long long>();
    // Read as float because the sum is written as the shortest decimal of a float: "0.1" gives
    // back the very float that was summed. A null, which stands for an infinite sum, would throw
    // here, so the walked trees need finite sums.
    const float imps = row["imps"].get<float>();
    // Widened before the division, so the average is worked out in double and rounded only when
    // printed.
    view.rows.push_back(row_view(row["call"], count, static_cast<double>(imps) / count));
  }
  nodes.push_back(view);
  for (const json& child : node["children"]) json_nodes(child, nodes);
}

TEST(JsonReport, ClubFolderAsData) {
  MemoryFolder platform;
  platform.files = testing::club_files();
  const json doc = json_report(platform, {"sam", "", "uma", ""});
  EXPECT_EQ(doc["format"], "dravenor-report");
  EXPECT_EQ(doc["version"], 1);
  EXPECT_EQ(doc["player"], "sam");
  EXPECT_EQ(doc["partner"], "");
  // The empty second opponent is left out of the array, while the empty partner above stays as an
  // empty string.
  EXPECT_EQ(doc["opponents"], json::array({"uma"}));
  EXPECT_EQ(doc["lin_dir"], MemoryFolder::kFolder);
  // The kinds add up to the files read: 2 + 0 + 1 = 3. The one "other" file is the one listed with
  // its reason, under its name within the folder.
  EXPECT_EQ(doc["files"], json::parse(R"({"read": 3, "imp_pairs": 2, "team_matches": 0,
                                          "other": 1, "not_counted": [
                                          {"path": "teams.LIN", "reason": "other-scoring:Teams"}]})"));
  EXPECT_EQ(doc["skipped"], json::array());
  // 7 levels of 5 strains make 35 bids, and the pass is the 36th, at index 35. The size is
  // asserted because that last index is read next.
  ASSERT_EQ(doc["openings"]["player"].size(), 36u);
  EXPECT_EQ(doc["openings"]["total"][35]["call"], "P");
  ASSERT_EQ(doc["trees"].size(), 4u);
  // The order of the trees is part of the layout, so each is checked at its index.
  const char* dealers[] = {"player", "partner", "lho", "rho"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(doc["trees"][i]["dealer"], dealers[i]);
  long long counted = 0;
  for (const char* role : {"player", "lho", "partner", "rho"}) {
    counted += doc["summary"][role]["boards"].get<long long>();
  }
  // Only an upper bound: the four roles may add up to fewer boards than were counted, but a sum
  // above it would mean some board was counted under two roles.
  EXPECT_LE(counted, doc["boards_counted"].get<long long>());
}

// One pairs event, one team match and one broken file. The quote in the broken file's name has to
// be escaped both in its path and in the message that repeats it.
TEST(JsonReport, SkippedFilesAndTeamMatchesAreListed) {
  MemoryFolder platform;
  platform.files["a.lin"] = lin_text({{"3NS=", "1", "", "sam,x,y,z", '1', "1N p"}});
  platform.files["b.lin"] = "vg|F,S,I,1,1|\nrs|4HS=,4HN-1|\npn|sam,x,y,z|\nqx|o1|md|1|mb|1H|\n";
  platform.files["c\"d.lin"] = "vg|E|\n";
  ReportOptions options;
  options.format = ReportFormat::kJson;
  // Without skip_bad the broken file would stop the report, and without teams the match would not
  // be counted.
  options.teams = options.skip_bad = true;
  const json doc = json::parse(testing::report_text(platform, kSamAlone, options));
  // The skipped file is not among the 2 read; it appears under "skipped" alone.
  EXPECT_EQ(doc["files"], json::parse(R"({"read": 2, "imp_pairs": 1, "team_matches": 1,
                                          "other": 0, "not_counted": []})"));
  EXPECT_EQ(doc["skipped"], json::parse(R"([{"file": "/lin/c\"d.lin",
                                             "message": "vg item size too small for c\"d.lin"}])"));
  // One board from a.lin and one from the match, whose two results are the two tables of a single
  // board.
  EXPECT_EQ(doc["boards_counted"], 2);
  // 11 is 1 from a.lin plus 10 from the match: 4H made is 420, one down at the other table is -50,
  // both not vulnerable, and a swing of 470 is worth 10 IMPs.
  EXPECT_EQ(doc["summary"]["player"], json::parse(R"({"boards": 2, "imps": 11})"));
}

TEST(JsonReport, FiguresAreTheTextReportsFigures) {
  // A folder of varied auctions: every node, row and sum of the JSON against the text.
  MemoryFolder platform;
  testing::add_varied_auctions(platform);
  const std::string text = testing::report_text(platform, kSamAlone);
  const json doc = json_report(platform, kSamAlone);
  std::vector<NodeView> from_json;
  for (const json& tree : doc["trees"]) json_nodes(tree["root"], from_json);
  const std::vector<NodeView> from_text = text_nodes(text);
  // Guards against a comparison that passes because there was hardly anything to compare.
  ASSERT_GT(from_text.size(), 100u);
  // Asserted, since the loop indexes both lists by the length of one.
  ASSERT_EQ(from_json.size(), from_text.size());
  for (std::size_t i = 0; i < from_text.size(); ++i) EXPECT_EQ(from_json[i], from_text[i]) << i;

  // The summary's sums give the text's declaring line.
  const double declaring = static_cast<double>(doc["summary"]["player"]["imps"].get<float>()) +
                           doc["summary"]["partner"]["imps"].get<float>();
  std::string line = "Stats for declaring:\n\t";
  append_fixed(line, declaring);
  // A search backwards from position 0 can match only there, so this asks whether the text begins
  // with the line.
  EXPECT_EQ(text.rfind(line, 0), 0u) << line;
}

// The documented schema accepts reports of every kind: an empty folder, names and skipped files,
// team matches, varied trees.
TEST(JsonReport, DocumentsFollowTheDocumentedSchema) {
#ifdef _WIN32
  GTEST_SKIP() << "the schema is checked by a Python program of the build machine";
#endif
  testing::TempDir dir;
  std::vector<std::string> paths;
  // Takes the options by value, so setting the format leaves the caller's copy alone. The number
  // of paths so far names the file (r0.json, r1.json and so on), which keeps the names distinct.
  const auto write = [&](MemoryFolder& platform, const Players& who, ReportOptions options) {
    options.format = ReportFormat::kJson;
    const std::string path =
        (dir / testing::cat({"r", std::to_string(paths.size()), ".json"})).string();
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the checker opens it.
    std::ofstream(path, std::ios::binary) << testing::report_text(platform, who, options);
    paths.push_back(path);
  };
  MemoryFolder empty;
  write(empty, kSamAlone, {});
  MemoryFolder club;
  club.files = testing::club_files();
  club.files["bad.lin"] = "vg|x|\n";
  club.files["team.lin"] = "vg|F,S,I,1,1|\nrs|4HS=,1e39|\n";
  // Files that count no board, each for its reason.
  club.files["mp.lin"] = "vg|E,MP\r\xe4 Pairs,P,1,1|\n";
  club.files["none.lin"] = "pn|a,b,c,d|\n";
  club.files["no-rs.lin"] = "vg|E,IMP Pairs,P,1,1|\n";
  ReportOptions skip;
  skip.skip_bad = skip.teams = true;
  write(club, {"sam", "uma", "vic", "J\xe4rvi"}, skip);
  MemoryFolder inf;
  // 1e39 is beyond the largest float, about 3.4e38, so it is read as infinity. Two boards with the
  // same long auction carry that sum down a deep line of the tree, where the schema has to allow
  // null.
  inf.files["a.lin"] = lin_text({{"3NS=", "1e39", "", "sam,x,y,z", '1', "1C p 1D p 1H p 1S p 1N"},
                                 {"3NS=", "1", "", "sam,x,y,z", '1', "1C p 1D p 1H p 1S p 1N"}});
  write(inf, kSamAlone, {});
  std::string command =
      testing::cat({"python3 '", DRAVENOR_SOURCE_DIR, "/tests/check_json_schema.py' '",
                    DRAVENOR_SOURCE_DIR, "/docs/report-json.schema.json'"});
  // All documents go to a single run of the checker. The single quotes keep a path with spaces one
  // argument.
  for (const std::string& p : paths) command += testing::cat({" '", p, "'"});
#ifndef _WIN32
  // On POSIX this is a wait status, not the exit code, hence the macros below.
  const int status = std::system(command.c_str());
  // Exit code 77 is how the checker says that its Python module is absent; that skips the test
  // instead of failing it.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
    GTEST_SKIP() << "python3-jsonschema is not installed";
  }
  // A status of zero means both a normal exit and exit code 0.
  EXPECT_EQ(status, 0);
#endif
}

// Looks at the text itself, since parsing would hide how many digits were written. The float
// nearest 0.1, printed as a double, would show as 0.10000000149011612.
TEST(JsonReport, ImpsAreTheShortestDecimalOfTheFloat) {
  MemoryFolder platform;
  platform.files["a.lin"] = lin_text({{"3NS=", "0.1", "", "sam,x,y,z", '1', "1N p"},
                                      {"3NS=", "4.5", "", "sam,x,y,z", '1', "1C p"},
                                      {"3NS=", "1e39", "", "sam,x,y,z", '3', "2C p"}});
  ReportOptions options;
  options.format = ReportFormat::kJson;
  const std::string text = testing::report_text(platform, kSamAlone, options);
  EXPECT_NE(text.find(R"({"call": "1N", "boards": 1, "imps": 0.1, "hand": null})"),
            std::string::npos);
  EXPECT_NE(text.find(R"({"call": "1C", "boards": 1, "imps": 4.5, "hand": null})"),
            std::string::npos);
  // An infinite tally is null; 4.5 + 0.1 in float is 4.6 read back.
  EXPECT_NE(text.find(R"("player": {"boards": 3, "imps": null})"), std::string::npos) << text;
  // JSON has no literal for infinity, so writing the tally as a number would make the text
  // invalid.
  EXPECT_TRUE(json::accept(text));
}

TEST(JsonReport, AnyNameGivesAValidDocument) {
  // Each pair is the name's bytes as given and the UTF-8 the parsed document must hold. Bytes that
  // are not valid UTF-8 are taken one by one as Latin-1, so 0xE4 becomes 0xC3 0xA4.
  const std::pair<std::string, std::string> names[] = {
      {"caf\xc3\xa9", "caf\xc3\xa9"},              // UTF-8 is kept
      {"J\xe4rvi", "J\xc3\xa4rvi"},                // Latin-1 is read as such
      {"a\"b\\c/</script>", "a\"b\\c/</script>"},  // quotes and markup are only text
      {std::string("n\0l\x01\n\t", 6), std::string("n\0l\x01\n\t", 6)},
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},  // an encoded surrogate is not UTF-8
      {"\xc0\xaf", "\xc3\x80\xc2\xaf"},              // nor an overlong form
  };
  for (const auto& [name, expected] : names) {
    // PrintToString escapes control bytes, which keeps the trace legible.
    SCOPED_TRACE(::testing::PrintToString(name));
    MemoryFolder platform;
    // A name with a newline breaks the board's line in two, so this test checks only the names in
    // the document, not its boards.
    platform.files["a.lin"] = lin_text({{"3NS=", "1", "", name + ",x,y,z", '1', "1N p"}});
    const json doc = json_report(platform, {name, "y", name, ""});
    ASSERT_TRUE(doc.is_object());
    EXPECT_EQ(doc["player"], expected);
    EXPECT_EQ(doc["partner"], "y");
    EXPECT_EQ(doc["opponents"], json::array({expected}));
  }
}

}  // namespace
}  // namespace dravenor
