// The HTML rendering: the page's layout, the trees against the text report's nodes, the nodes
// left out under --min-boards, the figures people read, any name shown only as text; then the
// page in a real browser (Debian's chromium, headless): the DOM it builds from a report of hostile
// names, the policy that stops outside loads, and a screenshot.
#include "html_report.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dd_analysis.h"
#include "test_support.h"
#include "text_encoding.h"
#include "version.h"

namespace dravenor {
namespace {

namespace fs = std::filesystem;
using testing::BoardSpec;
using testing::lin_text;
using testing::MemoryFolder;

const Players kSamAlone{"sam", "", "", ""};

std::string html_report(MemoryFolder& platform, const Players& players,
                        std::uint32_t min_boards = 1) {
  ReportOptions options;
  options.format = ReportFormat::kHtml;
  options.min_boards = min_boards;
  return testing::report_text(platform, players, options);
}

constexpr std::string_view kIslandStart = "<pre id=\"board-data\" hidden>";

// The page's data island: the JSON document of the boards it shows; null when there is none.
nlohmann::json island_of(const std::string& html) {
  const std::size_t start = html.find(kIslandStart);
  if (start == std::string::npos) return nullptr;
  const std::size_t from = start + kIslandStart.size();
  return nlohmann::json::parse(html.substr(from, html.find("</pre>", from) - from));
}

// The page without its data island: what a reader sees.
std::string without_island(std::string html) {
  const std::size_t start = html.find(kIslandStart);
  if (start != std::string::npos) html.erase(start, html.find("</pre>", start) + 6 - start);
  return html;
}

std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++n;
  }
  return n;
}

// One node of an auction tree as the page or the text shows it: the dealer, the prefix (calls
// joined by single blanks), the header number, the rows (call and count), and, from the page,
// whether it is open and the prefix of the node it sits in.
struct NodeView {
  std::string dealer;
  std::string auction;
  long long boards = 0;
  std::vector<std::string> rows;
  bool open = false;
  std::string parent;  // "-" for a root
  bool operator==(const NodeView&) const = default;
};

std::ostream& operator<<(std::ostream& os, const NodeView& n) {
  os << n.dealer << " [" << n.auction << "] " << n.boards << (n.open ? " open" : "") << " in ["
     << n.parent << "]";
  for (const std::string& r : n.rows) os << " | " << r;
  return os;
}

// The prefix of a node's parent: all calls but the last.
std::string parent_of(const std::string& auction) {
  if (auction.empty()) return "-";
  const std::size_t blank = auction.rfind(' ');
  return blank == std::string::npos ? "" : auction.substr(0, blank);
}

// The nodes of the text report in its order; only roots are open.
std::vector<NodeView> text_nodes(const std::string& report) {
  std::vector<NodeView> nodes;
  for (const testing::TextTreeNode& node : testing::text_tree_nodes(report)) {
    NodeView view{node.dealer, node.auction,         node.boards,
                  {},          node.auction.empty(), parent_of(node.auction)};
    for (const auto& row : node.rows) {
      view.rows.push_back(testing::cat({row.call, " ", std::to_string(row.count)}));
    }
    nodes.push_back(view);
  }
  return nodes;
}

// The nodes the page holds when nodes of fewer than `min_boards` are left out below the roots
// (at 1 none is, not even one of 0 boards), and how many sub-trees that leaves out.
std::vector<NodeView> kept_nodes(const std::vector<NodeView>& all, long long min_boards,
                                 std::size_t& left_out) {
  std::vector<NodeView> kept;
  std::vector<bool> path;  // whether each node from the root down to the current one is kept
  left_out = 0;
  for (const NodeView& node : all) {
    const std::size_t depth = node.auction.empty() ? 0 : count_of(node.auction, " ") + 1;
    path.resize(depth);
    const bool parent_kept = depth == 0 || path.back();
    const bool keep = depth == 0 || (parent_kept && (min_boards <= 1 || node.boards >= min_boards));
    if (parent_kept && !keep) ++left_out;
    path.push_back(keep);
    if (keep) kept.push_back(node);
  }
  return kept;
}

// The tree nodes of a page, from its markup as written or as a browser serialises its DOM: every
// <details> of its trees (the heading's lists fold too) with what it says and the <details> it
// sits in.
std::vector<NodeView> page_nodes(const std::string& html) {
  static const std::regex kTag(R"(<(/?)(section|details)\b([^>]*)>)");
  static const std::regex kRow(
      R"(<tr(?: data-[^>]*)?><td>([^<]*)(?:</td>)?<td>[^<]*(?:</td>)?<td>(\d+))");
  static const std::regex kAuction(R"re( data-auction="([^"]*)")re");
  static const std::regex kBoards(R"re( data-boards="(\d+)")re");
  static const std::regex kDealer(R"re( data-dealer="([^"]*)")re");
  static const std::regex kOpen(R"re(\sopen(=""|\s|$))re");
  std::vector<NodeView> nodes;
  std::vector<std::size_t> open_nodes;  // indices into nodes
  std::string dealer;
  std::size_t rows_from = 0;  // where the rows of the last node opened may begin
  const auto take_rows = [&](std::size_t to) {
    if (open_nodes.empty() || rows_from >= to) return;
    const std::string part = html.substr(rows_from, to - rows_from);
    for (std::sregex_iterator it(part.begin(), part.end(), kRow), end; it != end; ++it) {
      nodes[open_nodes.back()].rows.push_back((*it)[1].str() + " " + (*it)[2].str());
    }
    rows_from = to;
  };
  const std::size_t trees = std::min(html.find("id=\"trees\""), html.size());
  for (std::sregex_iterator it(html.begin() + static_cast<std::ptrdiff_t>(trees), html.end(), kTag),
       end;
       it != end; ++it) {
    const std::smatch& tag = *it;
    const auto at = trees + static_cast<std::size_t>(tag.position(0));
    const std::string attributes = tag[3];
    std::smatch m;
    if (tag[2] == "section") {
      if (tag[1].length() == 0 && std::regex_search(attributes, m, kDealer)) dealer = m[1];
      continue;
    }
    take_rows(at);
    if (tag[1].length() > 0) {
      if (!open_nodes.empty()) open_nodes.pop_back();
      rows_from = at + static_cast<std::size_t>(tag.length(0));
      continue;
    }
    NodeView node;
    node.dealer = dealer;
    if (std::regex_search(attributes, m, kAuction)) node.auction = m[1];
    node.boards = std::regex_search(attributes, m, kBoards) ? std::stoll(m[1]) : -1;
    node.open = std::regex_search(attributes, kOpen);
    node.parent = open_nodes.empty() ? "-" : nodes[open_nodes.back()].auction;
    nodes.push_back(node);
    open_nodes.push_back(nodes.size() - 1);
    rows_from = at + static_cast<std::size_t>(tag.length(0));
  }
  return nodes;
}

std::vector<std::string> dealers_of(const std::string& html) {
  static const std::regex kSection(R"re(<section data-dealer="([^"]*)")re");
  std::vector<std::string> dealers;
  for (std::sregex_iterator it(html.begin(), html.end(), kSection), end; it != end; ++it) {
    dealers.push_back((*it)[1]);
  }
  return dealers;
}

TEST(HtmlReport, PageLayout) {
  MemoryFolder platform;
  platform.files = testing::club_files();
  const std::string html = html_report(platform, {"sam", "", "uma", ""});
  EXPECT_EQ(html.rfind("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';",
                       0),
            0u)
      << html.substr(0, 400);
  const std::string version = std::string("by dravenor ") + kVersion + "\n";
  for (const std::string& piece : {
           std::string("<title>dravenor report: sam</title>"),
           std::string("<dt>Player<dd>sam\n<dt>Partner<dd><i>any</i>\n<dt>Opponents<dd>uma\n"
                       "<dt>Folder<dd>/lin\n"
                       "<dt>Files read<dd>3: 2 IMP pairs events, 0 team matches, 1 other file\n"
                       "<dt>Files not counted<dd><details><summary>1 file</summary><ul><li>"
                       "teams.LIN: other-scoring:Teams</ul></details>\n"),
           std::string("<dt>Made<dd>2026-12-16 04:05 UTC ") + version,
           std::string("<section id=\"summary\">"),
           std::string("<section id=\"openings\""),
           std::string("<section id=\"trees\" data-min-boards=\"1\">"),
       }) {
    EXPECT_NE(html.find(piece), std::string::npos) << piece;
  }
  EXPECT_LT(html.find("id=\"summary\""), html.find("id=\"openings\""));
  EXPECT_LT(html.find("id=\"openings\""), html.find("id=\"trees\""));
  EXPECT_EQ(dealers_of(html), (std::vector<std::string>{"player", "partner", "lho", "rho"}));
  // Every node in a tree section; only the roots open.
  for (const NodeView& node : page_nodes(html)) {
    EXPECT_FALSE(node.dealer.empty()) << node;
    EXPECT_EQ(node.open, node.auction.empty()) << node;
  }
  // Nothing to fetch, one script of our own, and nothing said of a threshold that is not set.
  for (const char* absent : {"<link", " src=", " href=", "url(", "@import", "http:", "https:",
                             "Only the nodes of", "left out", "nan", ">inf", ">-inf"}) {
    EXPECT_EQ(html.find(absent), std::string::npos) << absent;
  }
  EXPECT_EQ(count_of(html, "<script"), 1u);
  const std::string ending = "</script>\n</body>\n</html>\n";
  EXPECT_EQ(html.substr(html.size() - ending.size()), ending);
}

TEST(HtmlReport, TreesAreTheTextReportsNodes) {
  MemoryFolder platform;
  testing::add_varied_auctions(platform);
  const std::vector<NodeView> all = text_nodes(testing::report_text(platform, kSamAlone));
  ASSERT_GT(all.size(), 100u);
  for (const long long min_boards : {1, 3, 40, 1000000}) {
    SCOPED_TRACE(min_boards);
    const std::string html = html_report(platform, kSamAlone, min_boards);
    std::size_t left_out = 0;
    const std::vector<NodeView> expected = kept_nodes(all, min_boards, left_out);
    const std::vector<NodeView> nodes = page_nodes(html);
    ASSERT_EQ(nodes.size(), expected.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(nodes[i], expected[i]) << i;

    // The heading names the threshold; each tree says how many sub-trees it left out.
    const std::string threshold =
        "Only the nodes of at least " + std::to_string(min_boards) + " boards are shown";
    EXPECT_EQ(html.find(threshold) != std::string::npos, min_boards > 1);
    static const std::regex kLeftOut(R"(<p>(\d+) nodes? of fewer than (\d+) boards left out)");
    std::size_t said = 0;
    const std::string from = html.substr(html.find("id=\"trees\""));
    for (std::sregex_iterator it(from.begin(), from.end(), kLeftOut), end; it != end; ++it) {
      said += std::stoul((*it)[1]);
      EXPECT_EQ(std::stoll((*it)[2]), min_boards);
    }
    EXPECT_EQ(said, left_out);
    if (min_boards == 1000000) {
      EXPECT_EQ(nodes.size(), 4u);
    }
  }
}

TEST(HtmlReport, ALargeIslandHoldsEveryBoardShownOnceInOrder) {
  // Enough boards that, on two processors, the island's rows are written on two threads; their
  // auctions so varied that every board is listed by some row. In the second case every third
  // board is passed out, and the rows of passed out boards list only their first few: the
  // island's places step over the others.
  const auto auction = [](int k) {
    static const char* const kBids[] = {"1C", "1D", "1H", "1S", "1N", "2C", "2D", "2H", "2S", "2N",
                                        "3C", "3D", "3H", "3S", "3N", "4C", "4D", "4H", "4S", "4N",
                                        "5C", "5D", "5H", "5S", "5N", "6C", "6D", "6H", "6S", "6N"};
    const int first = k % 10, second = first + 1 + k / 10 % 10, third = second + 1 + k / 100 % 10;
    return testing::cat({kBids[first], " ", kBids[second], " ", kBids[third], " p p p"});
  };
  for (const bool with_passed_out : {false, true}) {
    SCOPED_TRACE(with_passed_out ? "every third board passed out" : "every board shown");
    const int kFiles = 5, kBoards = with_passed_out ? 1500 : 1000;
    const auto passed_out = [&](int i) { return with_passed_out && i % 3 == 2; };
    MemoryFolder platform;
    for (int f = 0; f < kFiles; ++f) {
      std::vector<BoardSpec> specs;
      std::vector<std::string> hands;
      for (int i = 0; i < kBoards; ++i) {
        // Names South, West, North, East: West changes every twelve boards, East from file to
        // file.
        const std::string names = "sam,w" + std::to_string(i / 12) + ",n,e" + std::to_string(f);
        const char dealer = static_cast<char>('1' + i % 4);
        if (passed_out(i)) {
          specs.push_back({"P", "", "", names, dealer, "p p p p"});
        } else {
          specs.push_back({"3NS=", std::to_string((7 * i + f) % 13), "", names, dealer,
                           auction(f * kBoards + i)});
        }
        hands.push_back(testing::kSomeDeal);
      }
      platform.files["f" + std::to_string(f) + ".lin"] = lin_text(specs, "IMP Pairs", hands);
    }
    const nlohmann::json island = island_of(html_report(platform, kSamAlone));
    ASSERT_TRUE(island.is_object());
    const nlohmann::json& steps = island["d"];
    const nlohmann::json& rows = island["b"];
    ASSERT_EQ(rows.size(), steps.size());
    static constexpr int kSeatOfDealerDigit[4] = {kSouth, kWest, kNorth, kEast};
    long long index = 0;
    std::size_t passed_out_shown = 0;
    std::vector<bool> shown(std::size_t{kFiles} * kBoards, false);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      ASSERT_TRUE(k == 0 || steps[k].get<long long>() > 0);
      index += steps[k].get<long long>();
      ASSERT_LT(index, static_cast<long long>(shown.size()));
      shown[static_cast<std::size_t>(index)] = true;
      const int f = static_cast<int>(index) / kBoards, i = static_cast<int>(index) % kBoards;
      const nlohmann::json& row = rows[k];
      SCOPED_TRACE(index);
      ASSERT_EQ(row[1], std::to_string(i + 1));
      EXPECT_EQ(row[2], kSeatOfDealerDigit[i % 4]);
      EXPECT_EQ(row[6], kSouth);
      if (passed_out(i)) {
        ++passed_out_shown;
      } else {
        EXPECT_EQ(row[10].get<double>(), (7 * i + f) % 13);
      }
      const nlohmann::json& table = island["t"][row[0].get<std::size_t>()];
      EXPECT_EQ(island["f"][table[0].get<std::size_t>()].get<std::string>(),
                "f" + std::to_string(f) + ".lin");
      EXPECT_EQ(table[1 + kNorth], "n");
      EXPECT_EQ(table[1 + kEast], "e" + std::to_string(f));
      EXPECT_EQ(table[1 + kSouth], "sam");
      EXPECT_EQ(table[1 + kWest], "w" + std::to_string(i / 12));
    }
    // Every board not passed out is shown; of those passed out, some but not all.
    for (std::size_t k = 0; k < shown.size(); ++k) {
      if (!passed_out(static_cast<int>(k % kBoards))) {
        EXPECT_TRUE(shown[k]) << k;
      }
    }
    if (with_passed_out) {
      EXPECT_GT(passed_out_shown, 0u);
      EXPECT_LT(passed_out_shown, std::size_t{kFiles} * kBoards / 3 / 2);
    } else {
      EXPECT_EQ(rows.size(), shown.size());
    }
  }
}

TEST(HtmlReport, FiguresAsPeopleReadThem) {
  // The player (South) and the partner (North) declare once each, East once, one board passed
  // out; each of the four seats deals once.
  MemoryFolder platform;
  // The first two boards have real cards (sam South 18 points 1-2-3-7, the partner North 12
  // points 3-6-4-0), the other two none that make a deal.
  platform.files["a.lin"] = lin_text(
      {
          {"3NS=", "2.5", "", "sam,x,y,z", '1', "1N p p p"},        // sam deals and opens 1N
          {"4SN=", "", "1.5", "sam,x,y,z", '3', "1S p 4S p p p"},   // the partner deals: 1S
          {"3NE-1", "0.5", "", "sam,x,y,z", '2', "p 1C 1N p p p"},  // West passes, the partner 1C
          {"P", "", "", "sam,x,y,z", '4', "p p p p"},               // East passes, sam passes
      },
      "IMP Pairs", {testing::kSomeDeal, testing::kSomeDeal});
  const std::string html = html_report(platform, kSamAlone);
  const char* const lines[] = {
      "<tr><th>Declaring<td class=p>1.00<td>2<td class=p>0.50<td>66.67 %",
      "<tr><th>Defending<td class=p>0.50<td>1<td class=p>0.50<td>33.33 %",
      "<tr><th>All boards<td class=p>1.50<td>3<td class=p>0.50<td>100.00 %",
      "<tr><th>Player as declarer<td class=p>2.50<td>1<td class=p>2.50<td>33.33 %",
      "<tr><th>Partner as declarer<td class=n>-1.50<td>1<td class=n>-1.50<td>33.33 %",
      // The openings: only calls that occurred, in call order.
      // The openings: only calls that occurred, in call order, each row leading to its boards
      // (their indexes in reading order) and showing the opener's hands.
      "<div><h3>Player (2 openings)</h3>\n<table><tr><th>Opening<th>Boards<th>Frequency (%)"
      "<th>Average IMPs<th>Contribution<th>HCP<th>Shape\n"
      "<tr data-b=\"0\"><td>1N<td>1<td>50.00<td class=p>2.50<td class=p>1.25"
      "<td>18 (18.0)<td>1.0-2.0-3.0-7.0 bal. 0%\n"
      "<tr data-b=\"3\"><td>P<td>1<td>50.00<td>0.00<td>0.00<td>\u2013<td>\u2013\n</table>",
      "<div><h3>Partner (2 openings)</h3>\n<table><tr><th>Opening<th>Boards<th>Frequency (%)"
      "<th>Average IMPs<th>Contribution<th>HCP<th>Shape\n"
      "<tr data-b=\"2\"><td>1C<td>1<td>50.00<td class=p>0.50<td class=p>0.25<td>\u2013<td>\u2013\n"
      "<tr data-b=\"1\"><td>1S<td>1<td>50.00<td class=n>-1.50<td class=n>-0.75"
      "<td>12 (12.0)<td>3.0-6.0-4.0-0.0 bal. 0%\n</table>",
      "<div><h3>Both (4 openings)</h3>\n<table><tr><th>Opening<th>Boards<th>Frequency (%)"
      "<th>Average IMPs<th>Contribution<th>HCP<th>Shape\n"
      "<tr data-b=\"2\"><td>1C<td>1<td>25.00<td class=p>0.50<td class=p>0.12<td>\u2013<td>\u2013\n"
      "<tr data-b=\"1\"><td>1S<td>1<td>25.00<td class=n>-1.50<td class=n>-0.38"
      "<td>12 (12.0)<td>3.0-6.0-4.0-0.0 bal. 0%\n"
      "<tr data-b=\"0\"><td>1N<td>1<td>25.00<td class=p>2.50<td class=p>0.62"
      "<td>18 (18.0)<td>1.0-2.0-3.0-7.0 bal. 0%\n"
      "<tr data-b=\"3\"><td>P<td>1<td>25.00<td>0.00<td>0.00<td>\u2013<td>\u2013\n</table>",
      // A tree row: who made the call, seen from the dealer and the position, and with what.
      "<details data-auction=\"\" data-boards=\"1\" open><summary>Start <i>1 board</i></summary>\n"
      "<table><tr><th>Call<th>By<th>Boards<th>%<th>Avg IMPs<th>HCP<th>Shape\n"
      "<tr data-b=\"2\"><td>P<td>LHO<td>1<td>100.00<td class=p>0.50<td>\u2013<td>\u2013\n</table>",
      "<details data-auction=\"\" data-boards=\"1\" open><summary>Start <i>1 board</i></summary>\n"
      "<table><tr><th>Call<th>By<th>Boards<th>%<th>Avg IMPs<th>HCP<th>Shape\n"
      "<tr data-b=\"1\"><td>1S<td>Partner<td>1<td>100.00<td class=n>-1.50"
      "<td>12 (12.0)<td>3.0-6.0-4.0-0.0 bal. 0%\n</table>",
      // The charts: bars coloured by the sign from a zero line in the middle, as long as their
      // figures (the largest filling half the room), the figure beyond each bar's end.
      ">1C</text><rect class=\"p\" x=\"180.0\" y=\"3.0\" width=\"36.0\" height=\"11.0\"/>"
      "<text x=\"219.0\" y=\"12.0\">0.50</text>",
      ">1S</text><rect class=\"n\" x=\"72.0\" y=\"19.0\" width=\"108.0\" height=\"11.0\"/>"
      "<text text-anchor=\"end\" x=\"69.0\" y=\"28.0\">-1.50</text>",
      ">1N</text><rect class=\"p\" x=\"180.0\" y=\"3.0\" width=\"108.0\" height=\"11.0\"/>",
  };
  for (const char* line : lines) EXPECT_NE(html.find(line), std::string::npos) << line;

  // A figure that rounds to nothing shows as 0.00, uncoloured, never as -0.00.
  MemoryFolder tiny;
  tiny.files["a.lin"] = lin_text({{"3NS=", "", "0.004", "sam,x,y,z", '1', "1N p p p"}});
  const std::string small = html_report(tiny, kSamAlone);
  EXPECT_NE(small.find("<tr><th>Declaring<td>0.00<td>1<td>0.00<td>100.00 %"), std::string::npos);
  EXPECT_EQ(without_island(small).find("-0.00"), std::string::npos);

  // With nothing counted every quotient is a dash.
  MemoryFolder empty;
  empty.files["a.lin"] = lin_text({{"3NS=", "1", "", "ann,x,y,z", '1', "1N p p p"}});
  const std::string none = html_report(empty, kSamAlone);
  for (const char* line :
       {"<tr><th>Declaring<td>0.00<td>0<td>\u2013<td>\u2013\n",
        "<h3>Player (0 openings)</h3>\n<p>No openings.</p>", "<dt>Boards counted<dd>0\n"}) {
    EXPECT_NE(none.find(line), std::string::npos) << line;
  }
  for (const char* absent : {"nan", "inf"}) {
    EXPECT_EQ(none.find(absent), std::string::npos) << absent;
    EXPECT_EQ(html.find(absent), std::string::npos) << absent;
  }
}

TEST(HtmlReport, TheIslandHoldsItsTextsWhateverTheyHold) {
  // An explanation with markup, quotes, a backslash and Latin-1, one of thousands of characters
  // that each become six, and a lead that names no card.
  const std::string markup = "<b>15&17</b> \"x\" \\ J\xe4rvi";
  const std::string long_one = std::string(5000, '<') + "&>";
  std::string lin = lin_text({{"3NN=", "4", "", "sam,w,n,e", '1', "1N p 3N p p p"}}, "IMP Pairs",
                             {testing::kSomeDeal});
  const auto replace = [&lin](const std::string& from, const std::string& to) {
    const std::size_t at = lin.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    lin.replace(at, from.size(), to);
  };
  replace("|mb|1N|", "|mb|1N|an|" + markup + "|");
  replace("|mb|3N|", "|mb|3N|an|" + long_one + "|");
  replace("|pc|SA|", "|pc|s<|");
  MemoryFolder platform;
  platform.files["a.lin"] = lin;
  const std::string page = html_report(platform, kSamAlone);
  const std::size_t start = page.find(kIslandStart) + kIslandStart.size();
  EXPECT_EQ(page.substr(start, page.find("</pre>", start) - start).find_first_of("<&"),
            std::string::npos);
  const nlohmann::json island = island_of(page);
  ASSERT_EQ(island["b"].size(), 1u);
  const nlohmann::json& row = island["b"][0];
  EXPECT_EQ(row[11], "S<");
  EXPECT_EQ(row[12], -1);  // no room
  EXPECT_EQ(row[16]["0"].get<std::string>(), as_utf8(markup));
  EXPECT_EQ(row[16]["2"].get<std::string>(), long_one);
  EXPECT_EQ(row[5], "eJoJJJ");  // 1N p 3N p p p: calls 4, 35, 14
}

TEST(HtmlReport, NamesAreOnlyText) {
  const std::pair<std::string, std::string> names[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\"><img src=x onerror=alert(1)>", "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;"},
      {"Tom & Jerry's", "Tom &amp; Jerry&#39;s"},
      {"&lt;b&gt;", "&amp;lt;b&amp;gt;"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},                // UTF-8 is kept
      {"J\xe4rvi", "J\xc3\xa4rvi"},                  // Latin-1 is read as such
      {"\xff\xfe<", "\xc3\xbf\xc3\xbe&lt;"},         // so are bytes no UTF-8 text holds
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},  // an encoded surrogate is not UTF-8
      {std::string("a\0b\x01\x1f\tc\x7f", 8), "a\uFFFDb\uFFFD\uFFFD\tc\x7f"},
  };
  for (const auto& [name, expected] : names) {
    SCOPED_TRACE(::testing::PrintToString(name));
    MemoryFolder platform;
    const std::string opponent = name + "2";
    platform.files["a.lin"] =
        lin_text({{"3NS=", "1", "", name + ",x,y," + opponent, '1', "1N p 2N p 3N p p p"}});
    const std::string page = html_report(platform, {name, "y", opponent, "x"});
    const std::string html = without_island(page);
    // The title, the headline, the player's and an opponent's entries.
    EXPECT_EQ(count_of(html, expected), 4u);
    // The island holds the names as JSON, none of its text markup.
    const std::string island = page.substr(page.find(kIslandStart) + kIslandStart.size());
    EXPECT_EQ(island.substr(0, island.find("</pre>")).find_first_of("<&"), std::string::npos);
    const nlohmann::json boards = island_of(page);
    EXPECT_EQ(boards["t"][0][3].get<std::string>(), testing::cat({as_utf8(name)}));
    EXPECT_EQ(boards["t"][0][2].get<std::string>(), as_utf8(opponent));
    EXPECT_NE(html.find("<title>dravenor report: " + expected + "</title>"), std::string::npos);
    EXPECT_NE(html.find("<dt>Opponents<dd>" + expected + "2, x\n"), std::string::npos);
    EXPECT_EQ(count_of(html, "<script"), 1u);
    EXPECT_EQ(html.find("<img"), std::string::npos);
    EXPECT_NE(html.find("<dt>Boards counted<dd>1\n"), std::string::npos);
  }

  // The folder and the skipped files, which come from the file system.
  ReportHeading heading;
  heading.players = {"sam", "<b>", "", ""};
  heading.lin_dir = "/tmp/<i>x</i>\xe9";
  heading.skipped = {{"a<b>.lin", "bad \"rs\" & 'mp'"}};
  heading.made_at = "<u>now</u>";
  testing::CollectingNotifier notices;
  std::string html;
  write_report(BoardSet{}, heading, ReportFormat::kHtml, notices,
               [&](std::string_view piece) { html += piece; });
  for (const char* piece :
       {"<dt>Partner<dd>&lt;b&gt;\n", "<dt>Folder<dd>/tmp/&lt;i&gt;x&lt;/i&gt;\xc3\xa9\n",
        "<dt>Files skipped<dd><ul><li>a&lt;b&gt;.lin: bad &quot;rs&quot; &amp; "
        "&#39;mp&#39;</ul>\n",
        "<dt>Made<dd>&lt;u&gt;now&lt;/u&gt; by"}) {
    EXPECT_NE(html.find(piece), std::string::npos) << piece;
  }
}

#ifndef _WIN32
// ---------------------------------------------------------------------------------------------
// In a browser.

// Debian's chromium from the PATH, or "" when there is none.
std::string chromium_path() {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    for (const char* name : {"chromium", "chromium-browser"}) {
      const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
  }
  return "";
}

std::string shell_quoted(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string file_url(const fs::path& path) { return "file://" + path.string(); }

// Runs headless chromium on `args` with a new empty profile, as root may; its standard output.
std::string run_chromium(const std::vector<std::string>& args) {
  const testing::TempDir profile;
  std::string command = "timeout 120 " + shell_quoted(chromium_path());
  for (const char* flag :
       {"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync"}) {
    command += ' ';
    command += flag;
  }
  // Appended in steps: GCC 12 warns wrongly on " " + std::string.
  command += ' ';
  command += shell_quoted("--user-data-dir=" + profile.path().string());
  for (const std::string& arg : args) {
    command += ' ';
    command += shell_quoted(arg);
  }
  command += " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buf[65536];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    pclose(pipe);
  }
  return out;
}

// A server on 127.0.0.1 that counts the connections made to it and answers none.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(fd_, 16) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      std::abort();
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
          const int client = accept(fd_, nullptr, nullptr);
          if (client >= 0) {
            ++connections_;
            close(client);
          }
        }
      }
    });
  }
  ~Listener() {
    stop_ = true;
    thread_.join();
    close(fd_);
  }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int connections() const { return connections_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// A text as a browser serialises it in the DOM.
std::string as_dom_text(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

class HtmlInBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    if (chromium_path().empty())
      GTEST_SKIP() << "no chromium on the PATH (apt-get install chromium)";
  }

  // The report of `players` on a folder of `names` (South, West, North, East), in a file.
  fs::path write_report_file(const Players& players, const std::string& names,
                             const std::string& folder_name = "lin") {
    const fs::path lin = dir_ / folder_name;
    fs::create_directory(lin);
    std::vector<BoardSpec> boards;
    for (int b = 0; b < 12; ++b) {
      const char* auctions[] = {"1C p 1H p 1N p p p", "1C p 1S p p p", "p 1D p p p"};
      boards.push_back(
          {"3NS=", std::to_string(b % 5), "", names, char('1' + b % 4), auctions[b % 3]});
    }
    std::ofstream(lin / "a.lin", std::ios::binary) << lin_text(boards);
    SystemFileSystem platform;
    ReportOptions options;
    options.format = ReportFormat::kHtml;
    const fs::path report = dir_ / "r.html";
    const Status s = generate_report(lin.string(), players, report.string(), platform,
                                     testing::quiet(), options);
    EXPECT_TRUE(s.ok()) << s.ToString();
    return report;
  }

  testing::TempDir dir_;
};

TEST_F(HtmlInBrowser, HostileNamesStayText) {
  const Listener server;
  const std::string o = server.origin();
  const Players players{"\"><img src=" + o + "/p onerror=\"document.title='owned'\">",
                        "<script src=" + o + "/s></script><script>document.title='owned'</script>",
                        "<link rel=stylesheet href=" + o + "/l>&amp;'", ""};
  const std::string names = players.player + ",x," + players.partner + "," + players.opponent1;
  const fs::path report = write_report_file(players, names, "<b>lin&amp;'\"");
  const std::string html = testing::slurp(report);
  ASSERT_GT(count_of(html, "<details"), 8u);
  const std::string dom = run_chromium({"--dump-dom", file_url(report)});
  ASSERT_NE(dom.find("</html>"), std::string::npos) << dom.substr(0, 500);

  // The four tree sections in order, every node as written, nested as written, roots open.
  EXPECT_EQ(dealers_of(dom), (std::vector<std::string>{"player", "partner", "lho", "rho"}));
  const std::vector<NodeView> nodes = page_nodes(dom);
  EXPECT_EQ(nodes, page_nodes(html));
  EXPECT_EQ(count_of(dom, "<details "), nodes.size());
  EXPECT_EQ(count_of(dom, " data-auction=\""), nodes.size());
  EXPECT_EQ(count_of(dom, " data-boards=\""), nodes.size());
  for (const NodeView& node : nodes) EXPECT_EQ(node.open, node.auction.empty()) << node;

  // The hostile texts are text; they made no element and no attribute, and no script ran but
  // the page's own, which built its toolbar.
  const std::string title = "<title>dravenor report: " + as_dom_text(players.player) + "</title>";
  EXPECT_NE(dom.find(title), std::string::npos) << title;
  for (const std::string* name : {&players.player, &players.partner, &players.opponent1}) {
    EXPECT_NE(dom.find(as_dom_text(*name)), std::string::npos) << *name;
  }
  EXPECT_NE(dom.find(as_dom_text("<b>lin&amp;'\"")), std::string::npos);
  static const std::regex kStartTag(R"(<([a-zA-Z][a-zA-Z0-9]*)([^>]*)>)");
  static const std::regex kHandler(R"(\son[a-z]+\s*=)", std::regex::icase);
  const std::set<std::string> allowed = {
      "html",    "head",  "meta",  "title",  "style",    "body",    "header",  "h1",
      "h2",      "h3",    "dl",    "dt",     "dd",       "ul",      "li",      "i",
      "section", "table", "tbody", "tr",     "th",       "td",      "figure",  "figcaption",
      "svg",     "line",  "text",  "rect",   "p",        "details", "summary", "div",
      "button",  "label", "input", "script", "polyline", "pre"};
  for (std::sregex_iterator it(dom.begin(), dom.end(), kStartTag), end; it != end; ++it) {
    EXPECT_TRUE(allowed.count((*it)[1])) << (*it)[0];
    EXPECT_FALSE(std::regex_search((*it)[2].str(), kHandler)) << (*it)[0];
  }
  EXPECT_EQ(count_of(dom, "<script"), 1u);
  EXPECT_NE(dom.find("<div class=\"tools\"><button>Expand all</button>"), std::string::npos);
  EXPECT_EQ(server.connections(), 0);
}

TEST_F(HtmlInBrowser, PolicyAloneStopsOutsideLoads) {
  // Markup put into the page behind the renderer's back: the policy blocks its loads and its
  // script. Without the policy the same page does load them, so the listener does see them.
  const fs::path report = write_report_file(kSamAlone, "sam,x,y,z");
  const std::string html = testing::slurp(report);
  const Listener server;
  const std::string o = server.origin();
  const std::string injected = "<img src=\"" + o + "/i\"><link rel=\"stylesheet\" href=\"" + o +
                               "/c\"><script src=\"" + o +
                               "/j\"></script><script>document.title='owned'</script>";
  const std::size_t body = html.find("<body>\n") + 7;
  const std::size_t policy = html.find("<meta http-equiv=\"Content-Security-Policy\"");
  ASSERT_NE(policy, std::string::npos);
  std::string guarded = html, bare;
  guarded.insert(body, injected);
  bare = guarded;
  bare.erase(policy, bare.find('\n', policy) + 1 - policy);

  std::ofstream(dir_ / "guarded.html") << guarded;
  std::string dom = run_chromium({"--dump-dom", file_url(dir_ / "guarded.html")});
  ASSERT_NE(dom.find("</html>"), std::string::npos);
  EXPECT_NE(dom.find("<title>dravenor report: sam</title>"), std::string::npos);
  EXPECT_EQ(server.connections(), 0);

  std::ofstream(dir_ / "bare.html") << bare;
  dom = run_chromium({"--dump-dom", file_url(dir_ / "bare.html")});
  EXPECT_NE(dom.find("<title>owned</title>"), std::string::npos);
  EXPECT_GE(server.connections(), 2);
}

TEST_F(HtmlInBrowser, ASwingOpensItsDiagramAndARowListsItsBoards) {
  // The examples have real cards, alerts and their explanations.
  SystemFileSystem files;
  ReportOptions options;
  options.format = ReportFormat::kHtml;
  options.boards_path = (dir_ / "boards.csv").string();
  const fs::path report = dir_ / "examples.html";
  ASSERT_TRUE(generate_report(std::string(DRAVENOR_SOURCE_DIR) + "/examples",
                              {"kestrel", "", "", ""}, report.string(), files, testing::quiet(),
                              options)
                  .ok());
  const std::string html = testing::slurp(report);

  // The first board lost: its diagram shows the four hands with their names and points, the
  // auction in four columns and the result.
  static const std::regex kSwing(R"re(<tr data-file="[^"]*" data-board="(\d+)" data-i="(\d+)">)re");
  std::smatch swing;
  ASSERT_TRUE(std::regex_search(html, swing, kSwing));
  const nlohmann::json island = island_of(html);
  std::string dom = run_chromium({"--dump-dom", file_url(report) + "#board-" + swing[2].str()});
  const std::size_t diagram = dom.find("<div class=\"diagram\" role=\"dialog\">");
  ASSERT_NE(diagram, std::string::npos) << "no diagram opened";
  dom = dom.substr(diagram);
  for (const char* part : {"<b class=\"me\">North: kestrel</b>", " HCP</i>", "<th>W</th>",
                           "<th>N</th>", "<th>E</th>", "<th>S</th>", "tricks"}) {
    EXPECT_NE(dom.find(part), std::string::npos) << part;
  }
  EXPECT_NE(dom.find(", board " + swing[1].str()), std::string::npos);
  EXPECT_EQ(count_of(dom, "<div class=\"hand "), 4u);

  // A board with an explained alert shows the explanation as a note.
  dom = run_chromium({"--dump-dom", file_url(report) + "#board-0"});
  EXPECT_NE(dom.find("<sup title=\"15-17\">1</sup>"), std::string::npos);
  EXPECT_NE(dom.find("<li>15-17</li>"), std::string::npos);

  // The third row that leads to boards lists them, each a button that opens its diagram.
  static const std::regex kRow(R"re(<tr data-b="([0-9 ]+)"(?: data-n="(\d+)")?>)re");
  auto rows = std::sregex_iterator(html.begin(), html.end(), kRow);
  std::advance(rows, 2);
  ASSERT_NE(rows, std::sregex_iterator());
  const std::string listed = (*rows)[1];
  dom = run_chromium({"--dump-dom", file_url(report) + "#list-3"});
  const std::size_t list = dom.find("<tr class=\"list\">");
  ASSERT_NE(list, std::string::npos) << "no list opened";
  std::string buttons;
  static const std::regex kButton(R"re(<button data-i="(\d+)">)re");
  const std::string part = dom.substr(list, dom.find("</tr>", list) - list);
  for (auto it = std::sregex_iterator(part.begin(), part.end(), kButton);
       it != std::sregex_iterator(); ++it) {
    if (!buttons.empty()) buttons += ' ';
    buttons += (*it)[1];
  }
  EXPECT_EQ(buttons, listed);
  EXPECT_FALSE(island["b"].empty());
}

TEST_F(HtmlInBrowser, TheDoubleDummySectionAndTheDiagramsTable) {
  if (!double_dummy_availability().ok()) GTEST_SKIP() << kDoubleDummyUnavailable;
  const fs::path lin = dir_ / "lin";
  fs::create_directory(lin);
  std::ofstream(lin / "a.lin", std::ios::binary)
      << lin_text({{"4HS-1", "-2", "", "sam,x,pard,y", '3', "1H p 4H p p p"},
                   {"3NS=", "5", "", "sam,x,pard,y", '3', "3N p p p"}},
                  "IMP Pairs", {testing::kSomeDeal, testing::kSomeDeal});
  SystemFileSystem files;
  ReportOptions options;
  options.format = ReportFormat::kHtml;
  options.made_at = "now";
  const fs::path plain = dir_ / "plain.html", report = dir_ / "dd.html";
  ASSERT_TRUE(generate_report(lin.string(), {"sam", "", "", ""}, plain.string(), files,
                              testing::quiet(), options)
                  .ok());
  EngineAnalysis analysis({(dir_ / "dd.sqlite3").string(), {}});
  options.double_dummy = &analysis;
  ASSERT_TRUE(generate_report(lin.string(), {"sam", "", "", ""}, report.string(), files,
                              testing::quiet(), options)
                  .ok());
  std::string html = testing::slurp(report);
  // Without its section, its island, its script and its hash, the page is the one without.
  const auto cut = [&html](const std::string& from, const std::string& to) {
    const std::size_t at = html.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    html.erase(at, html.find(to, at) + to.size() - at);
  };
  const std::string whole = html;
  cut("<section id=\"double-dummy\">", "</section>\n");
  cut("<pre id=\"dd-data\"", "</pre>\n");
  cut("<script>\n(function () {\n  var data = null;\n  function add(", "</script>\n");
  cut("' 'sha256-", "=");
  // The openings and the trees gain their IMPs against par; everything before is the same.
  const std::string before = "<section id=\"openings\"";
  const std::string without = testing::slurp(plain);
  EXPECT_EQ(html.substr(0, html.find(before)), without.substr(0, without.find(before)));
  EXPECT_NE(html.find("<th>Average IMPs<th>Against par<th>Contribution"), std::string::npos);
  EXPECT_NE(html.find("<th>Avg IMPs<th>Against par<th>HCP"), std::string::npos);

  // Board 1 lost: its diagram shows the 20 results and the par; the section reads in the page.
  std::string dom = run_chromium({"--dump-dom", file_url(report) + "#board-0"});
  const std::size_t box = dom.find("<div class=\"dd\">");
  ASSERT_NE(box, std::string::npos) << "no double-dummy table (a stale kDdScriptHash?)";
  dom = dom.substr(box);
  for (const char* part : {"<th>North</th>", "<th>West</th>", "<th>NT</th>", "par N-S +980",
                           "declarer\u2019s tricks 12, 12 after the lead"}) {
    EXPECT_NE(dom.find(part), std::string::npos) << part;
  }
  EXPECT_NE(whole.find("<h2>Against double dummy</h2>"), std::string::npos);
}

TEST_F(HtmlInBrowser, Screenshot) {
  const fs::path report = write_report_file(kSamAlone, "sam,x,y,z");
  const fs::path png = dir_ / "report.png";
  run_chromium({"--screenshot=" + png.string(), "--window-size=1000,1400", file_url(report)});
  const std::string bytes = testing::slurp(png);
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

#else
// The browser tests drive the build machine's chromium, which a Windows program cannot start.
TEST(HtmlInBrowser, NeedsTheBuildMachinesBrowser) {
  GTEST_SKIP() << "the browser tests run in the Linux build only";
}
#endif

}  // namespace
}  // namespace dravenor
