// The figures as data: the tree's nodes and their nesting, the opening totals, the notices; the
// text they make is checked in text_report_test.cpp.
#include "statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "analyzer.h"
#include "folder_run.h"
#include "processors.h"
#include "test_support.h"

namespace dravenor {
namespace {

using testing::BoardSpec;
using testing::CollectingNotifier;
using testing::lin_text;
using testing::MemoryFolder;

const char* const kSouthSam = "sam,x,y,z";  // South, West, North, East: sam sits South

// One node as the sink saw it.
struct SeenNode {
  Role dealer;
  std::string auction;  // call names joined by blanks
  int depth;
  std::uint32_t total;
  int first_row;
  std::string rows;  // "CALL:count" for each call the node lists
  int level;         // how many nodes were open around it
};

class RecordingSink : public FigureSink {
 public:
  void summary(const SummaryTallies& t) override { summary_tallies = t; }
  void openings(const OpeningTallies& t) override { opening_tallies = t; }
  void begin_tree(Role dealer) override { trees.push_back(dealer); }
  void begin_node(const TreeNode& node) override {
    SeenNode seen{node.dealer_role, "", node.depth, node.total, node.first_row, "", open_};
    for (CallIndex c : node.prefix) {
      if (!seen.auction.empty()) seen.auction += ' ';
      seen.auction += call_name(c);
    }
    for (int i = 0; i < kNumCalls; ++i) {
      if (!node.lists(i)) continue;
      if (!seen.rows.empty()) seen.rows += ' ';
      seen.rows += call_name(i);
      seen.rows += ':';
      seen.rows += std::to_string(node.call_count[i]);
    }
    nodes.push_back(seen);
    ++open_;
  }
  void end_node(const TreeNode&) override { --open_; }
  void end_report() override { ended = open_ == 0; }

  SummaryTallies summary_tallies;
  OpeningTallies opening_tallies;
  std::vector<Role> trees;
  std::vector<SeenNode> nodes;
  bool ended = false;

 private:
  int open_ = 0;
};

BoardSet boards_of(const std::vector<BoardSpec>& specs) {
  LinFile file;
  EXPECT_TRUE(read_lin(lin_text(specs), "a.lin", {"sam", "", "", ""}, file).ok());
  BoardSet set;
  set.add(file);
  return set;
}

// `folder` read for sam with the boards' records, as the HTML and JSON reports read it.
bool read_with_records(MemoryFolder& folder, BoardSet& g_files) {
  FolderOptions options;
  options.reading.keep_records = true;
  return read_folder(MemoryFolder::kFolder, {"sam", "", "", ""}, folder, testing::quiet(), g_files,
                     options)
      .ok();
}

class Figures : public ::testing::Test {
 protected:
  void compute(const std::vector<BoardSpec>& specs) {
    compute_figures(boards_of(specs), sink, notices);
  }
  // The nodes of the tree with the player as dealer.
  std::vector<SeenNode> player_tree() const {
    std::vector<SeenNode> nodes;
    for (const SeenNode& n : sink.nodes) {
      if (n.dealer == kPlayer) nodes.push_back(n);
    }
    return nodes;
  }

  RecordingSink sink;
  CollectingNotifier notices;
};

TEST_F(Figures, TreesComeInReportOrderAndNestTheirChildren) {
  compute({{"3NS=", "1", "", kSouthSam, '1', "1N p 3N p p p"},
           {"3NS=", "2", "", kSouthSam, '1', "1N p 2C p"},
           {"3NS=", "4", "", kSouthSam, '1', "1C p"},
           {"3NS=", "8", "", kSouthSam, '3', "p p"}});  // North, the partner, dealt
  EXPECT_EQ(sink.trees,
            (std::vector<Role>{kPlayer, kPartner, kLeftHandOpponent, kRightHandOpponent}));
  EXPECT_TRUE(sink.ended);
  const std::vector<SeenNode> tree = player_tree();
  ASSERT_EQ(tree.size(), 3u);
  EXPECT_EQ(tree[0].auction, "");
  EXPECT_EQ(tree[0].rows, "1C:1 1N:2");
  EXPECT_EQ(tree[1].auction, "1N");
  EXPECT_EQ(tree[1].level, 1);
  EXPECT_EQ(tree[1].rows, "P:2");
  EXPECT_EQ(tree[2].auction, "1N P");
  EXPECT_EQ(tree[2].level, 2);
  EXPECT_EQ(tree[2].first_row, 5);
  EXPECT_EQ(tree[2].rows, "2C:1 3N:1");
  // The partner's tree follows with its own root.
  EXPECT_EQ(sink.nodes[3].dealer, kPartner);
  EXPECT_EQ(sink.nodes[3].level, 0);
  EXPECT_EQ(sink.nodes[3].rows, "P:1");
}

TEST_F(Figures, TreeStopsBelowSevenCallsWithTheEighthListed) {
  const char* const nine_calls = "1C p 1D p 1H p 1S p 1N";
  compute({{"1NS=", "1", "", kSouthSam, '1', nine_calls},
           {"1NS=", "2", "", kSouthSam, '1', nine_calls}});
  const std::vector<SeenNode> tree = player_tree();
  ASSERT_EQ(tree.size(), 8u);
  const SeenNode& deepest = tree.back();
  EXPECT_EQ(deepest.auction, "1C P 1D P 1H P 1S");
  EXPECT_EQ(deepest.depth, 1);
  EXPECT_EQ(deepest.level, 7);
  EXPECT_EQ(deepest.rows, "P:2");
}

TEST_F(Figures, ListedCallsStartAboveThePrefixsLastBid) {
  // After 1N 2C 1N the rows start above the last bid, 1N, not above the highest, 2C.
  compute({{"1NS=", "1", "", kSouthSam, '1', "1N 2C 1N 2C p"},
           {"1NS=", "2", "", kSouthSam, '1', "1N 2C 1N 2C"}});
  const std::vector<SeenNode> tree = player_tree();
  ASSERT_EQ(tree.size(), 5u);
  EXPECT_EQ(tree[3].auction, "1N 2C 1N");
  EXPECT_EQ(tree[3].first_row, 5);
  EXPECT_EQ(tree[3].rows, "2C:2");
  // One board goes on with a pass; the other's auction ends here and is not counted.
  EXPECT_EQ(tree[4].auction, "1N 2C 1N 2C");
  EXPECT_EQ(tree[4].total, 1u);
  EXPECT_EQ(tree[4].rows, "P:1");
}

TEST_F(Figures, CallsBelowTheFirstRowCountButAreNotListed) {
  compute({{"1SS=", "4", "", kSouthSam, '1', "1N p 1S p p"},
           {"1SS=", "8", "", kSouthSam, '1', "1N p 1S p"}});
  const std::vector<SeenNode> tree = player_tree();
  ASSERT_GE(tree.size(), 4u);
  EXPECT_EQ(tree[2].auction, "1N P");
  EXPECT_EQ(tree[2].total, 2u);
  EXPECT_EQ(tree[2].rows, "");
  EXPECT_EQ(tree[3].auction, "1N P 1S");  // still followed down
}

TEST_F(Figures, OpeningTotalsArePartnerAndPlayerAdded) {
  compute({{"1SS=", "1", "", kSouthSam, '1', "1H p"},     // the player opens 1H
           {"1SS=", "2", "", kSouthSam, '3', "1H p"},     // the partner opens 1H
           {"1SS=", "4", "", kSouthSam, '2', "p 1H"},     // West passed: the partner's 1H
           {"1SS=", "8", "", kSouthSam, '4', "p 2C"},     // East passed: the player's 2C
           {"1SS=", "16", "", kSouthSam, '4', "1D p"}});  // East opened: no one's
  const OpeningTallies& t = sink.opening_tallies;
  EXPECT_EQ(t.player.num[2], 1);
  EXPECT_EQ(t.player.imps[2], 1.0f);
  EXPECT_EQ(t.player.num[5], 1);
  EXPECT_EQ(t.partner.num[2], 2);
  EXPECT_EQ(t.partner.imps[2], 6.0f);
  EXPECT_EQ(t.total.num[2], 3);
  EXPECT_EQ(t.total.imps[2], 7.0f);
  EXPECT_EQ(t.player.total() + t.partner.total(), t.total.total());
  EXPECT_EQ(t.total.total(), 4);
}

TEST_F(Figures, OddStrainIsNoticedOncePerBoardAndFollowsNoChild) {
  compute({{"2NS=", "1", "", kSouthSam, '1', "2n p"},
           {"2NS=", "2", "", kSouthSam, '1', "2n p"},
           {"2NS=", "4", "", kSouthSam, '2', "1C p 1D p"},
           {"2NS=", "8", "", kSouthSam, '3', "3x p"}});
  // Each board converted in the openings and in its tree's nodes, but noticed once.
  EXPECT_EQ(notices.located,
            (std::vector<std::string>{"a.lin: board 1", "a.lin: board 2", "a.lin: board 4"}));
  EXPECT_EQ(notices.notices, std::vector<testing::Notice>(3, {"Error", "Bad strain in to_index."}));
  // Tallied as 2C and followed down, but no board's call is the canonical 2C.
  const std::vector<SeenNode> tree = player_tree();
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree[0].rows, "2C:2");
  EXPECT_EQ(tree[1].auction, "2C");
  EXPECT_EQ(tree[1].total, 0u);
}

TEST_F(Figures, NoBoardsGiveFourEmptyRoots) {
  compute_figures(BoardSet(), sink, notices);
  ASSERT_EQ(sink.nodes.size(), 4u);
  for (const SeenNode& n : sink.nodes) {
    EXPECT_EQ(n.total, 0u);
    EXPECT_EQ(n.depth, kTreeDepth);
  }
  EXPECT_EQ(sink.summary_tallies.total_boards(), 0);
  EXPECT_TRUE(notices.notices.empty());
}

// Hands every figure on to a renderer; with `apart` false it offers no tree writer, so that the
// trees are written one after another, as a renderer without one has them.
class Relay : public FigureSink {
 public:
  Relay(FigureSink& to, bool apart) : to_(to), apart_(apart) {}
  bool wants_boards() const override { return to_.wants_boards(); }
  void begin_report() override { to_.begin_report(); }
  void summary(const SummaryTallies& t) override { to_.summary(t); }
  void swings(const Swings& s) override { to_.swings(s); }
  void breakdowns(const Breakdowns& b) override { to_.breakdowns(b); }
  void openings(const OpeningTallies& t) override { to_.openings(t); }
  void begin_tree(Role r) override { to_.begin_tree(r); }
  void begin_node(const TreeNode& n) override { to_.begin_node(n); }
  void end_node(const TreeNode& n) override { to_.end_node(n); }
  void end_tree(Role r) override { to_.end_tree(r); }
  void end_report() override { to_.end_report(); }
  std::unique_ptr<FigureSink> tree_writer() override {
    if (!apart_) return nullptr;
    std::unique_ptr<FigureSink> writer = to_.tree_writer();
    if (writer) ++writers;
    return writer;
  }
  std::unique_ptr<FigureSink> tree_writer_in_file() override {
    if (!apart_ || !in_file) return nullptr;
    std::unique_ptr<FigureSink> writer = to_.tree_writer_in_file();
    if (writer) ++writers_in_file;
    return writer;
  }
  void join_tree(FigureSink& writer) override { to_.join_tree(writer); }

  int writers = 0;
  int writers_in_file = 0;
  // Whether tree writers whose text waits in a temporary file are offered.
  bool in_file = true;

 private:
  FigureSink& to_;
  bool apart_;
};

// The report of `g_files` in `format`, its trees written two at a time where `apart` allows,
// their text waiting in temporary files where `in_file` allows; how many writers were made, and
// how many of them waited in a file.
std::string rendered(const BoardSet& g_files, ReportFormat format, bool apart, int& writers,
                     bool in_file = true, int* writers_in_file = nullptr) {
  ReportHeading heading;
  heading.players = {"sam", "", "", ""};
  heading.made_at = "now";
  std::string text;
  const TextSink sink = [&](std::string_view piece) { text += piece; };
  ReportOutput out(sink);
  const std::unique_ptr<FigureSink> renderer = make_renderer(format, heading, g_files, out);
  Relay relay(*renderer, apart);
  relay.in_file = in_file;
  CollectingNotifier notices;
  compute_figures(g_files, relay, notices);
  writers = relay.writers + relay.writers_in_file;
  if (writers_in_file) *writers_in_file = relay.writers_in_file;
  return text;
}

TEST(TreesTwoAtATime, WriteWhatOneTreeAtATimeWrites) {
  // Every dealer, auctions of several depths, boards shown in more than one tree's rows.
  const char* const auctions[] = {"1C p 1H p 1S p 2S p p p",
                                  "p 1D p 1S p 2S p p p",
                                  "1N p 3N p p p",
                                  "p p 1H d 2H p p p",
                                  "2S p p p",
                                  "1C 1S d 2S 3D p 3N p p p"};
  std::vector<BoardSpec> specs;
  std::vector<std::string> hands;
  for (int i = 0; i < 48; ++i) {
    specs.push_back({"3NS=", std::to_string(i % 7), "", kSouthSam, static_cast<char>('1' + i % 4),
                     auctions[(i / 4 + i) % 6]});
    hands.push_back(testing::kSomeDeal);
  }
  MemoryFolder folder;
  folder.files["a.lin"] = lin_text(specs, "IMP Pairs", hands);
  folder.files["b.lin"] = lin_text(specs, "IMP Pairs", hands);
  BoardSet g_files;
  ASSERT_TRUE(read_with_records(folder, g_files));
  ASSERT_TRUE(g_files.has_records());
  // The text report writes its trees in turn: it has no tree writers.
  for (const ReportFormat format : {ReportFormat::kHtml, ReportFormat::kJson}) {
    SCOPED_TRACE(static_cast<int>(format));
    int in_turn_writers = 0;
    const std::string in_turn = rendered(g_files, format, false, in_turn_writers);
    EXPECT_EQ(in_turn_writers, 0);
    // Both trees waiting in temporary files, the fourth begun while the second waits; and both
    // in memory, the fourth begun once the second has joined.
    for (const bool in_files : {true, false}) {
      SCOPED_TRACE(in_files);
      int apart_writers = 0;
      int in_file_writers = 0;
      const std::string two_at_a_time =
          rendered(g_files, format, true, apart_writers, in_files, &in_file_writers);
      // Compared by where they first differ: the reports are long.
      const auto differ =
          std::mismatch(two_at_a_time.begin(), two_at_a_time.end(), in_turn.begin(), in_turn.end());
      EXPECT_TRUE(two_at_a_time == in_turn)
          << "first difference at byte " << (differ.first - two_at_a_time.begin()) << ": "
          << two_at_a_time.substr(differ.first - two_at_a_time.begin(), 80);
      // On one processor the trees are written in turn all the same.
      const bool apart = available_cores() > 1;
      EXPECT_EQ(apart_writers, apart ? 2 : 0);
#ifndef _WIN32
      // Where a temporary file can be made: on Windows none is.
      EXPECT_EQ(in_file_writers, apart && in_files ? 2 : 0);
#endif
    }
  }
}

// A sink whose tree writers, or which itself, fails at a given step.
class FailingSink : public RecordingSink {
 public:
  enum class Where { kInSummary, kInATreeWriter };
  explicit FailingSink(Where where) : where_(where) {}
  void summary(const SummaryTallies& t) override {
    if (where_ == Where::kInSummary) throw std::runtime_error("summary");
    RecordingSink::summary(t);
  }
  std::unique_ptr<FigureSink> tree_writer() override {
    struct Failing : RecordingSink {
      void begin_node(const TreeNode&) override { throw std::runtime_error("tree"); }
    };
    if (where_ == Where::kInSummary) return std::make_unique<RecordingSink>();
    return std::make_unique<Failing>();
  }
  void join_tree(FigureSink&) override {}

 private:
  Where where_;
};

TEST(TreesTwoAtATime, AFailureOnEitherThreadReachesTheCaller) {
  const BoardSet boards = boards_of({{"2NS=", "1", "", kSouthSam, '1', "1C p p p"},
                                     {"2NS=", "2", "", kSouthSam, '2', "1D p p p"},
                                     {"2NS=", "4", "", kSouthSam, '3', "1H p p p"}});
  for (const auto where : {FailingSink::Where::kInSummary, FailingSink::Where::kInATreeWriter}) {
    FailingSink sink(where);
    CollectingNotifier notices;
    // On one processor nothing is written apart, and the tree writers never fail.
    if (where == FailingSink::Where::kInATreeWriter && available_cores() < 2) continue;
    EXPECT_THROW(compute_figures(boards, sink, notices), std::runtime_error);
  }
}

// The hands of a row, summed over more boards than its sums are carried at, come out as the
// hands added one by one: the caller's points, lengths and balanced shapes, long suits too.
TEST(RowHands, AddUpOverManyBoards) {
  std::mt19937 random(17);
  std::vector<BoardSpec> specs;
  std::vector<std::string> hands;
  HandTally one_spade, one_heart;
  for (int i = 0; i < 900; ++i) {
    std::array<Card, 52> cards;
    std::iota(cards.begin(), cards.end(), Card{0});
    std::shuffle(cards.begin(), cards.end(), random);
    // A third of the boards South holds every spade, so that a lane of the sums would overflow
    // if it were not carried.
    if (i % 3 == 0) {
      std::stable_partition(cards.begin(), cards.end(), [](Card c) { return suit_of(c) == 0; });
    }
    // A LIN deal names the hands South, West, North, East: the first 13 cards are South's.
    std::string md;
    for (int hand = 0; hand < 4; ++hand) {
      std::array<bool, 52> held{};
      for (int k = 0; k < 13; ++k) held[cards[13 * hand + k]] = true;
      if (hand > 0) md += ',';
      for (int suit = 0; suit < 4; ++suit) {
        md += kSuitLetters[suit];
        for (int r = 0; r < 13; ++r) {
          if (held[13 * suit + r]) md += kRankLetters[r];
        }
      }
    }
    // South's facts, worked out here from the cards.
    HandFacts south;
    std::array<int, 4> lengths{};
    for (int k = 0; k < 13; ++k) {
      const Card c = cards[k];
      ++lengths[suit_of(c)];
      south.hcp += static_cast<std::uint8_t>(std::max(0, rank_of(c) - 10));
    }
    std::array<int, 4> shape = lengths;
    std::sort(shape.begin(), shape.end());
    south.balanced = shape == std::array<int, 4>{3, 3, 3, 4} ||
                     shape == std::array<int, 4>{2, 3, 4, 4} ||
                     shape == std::array<int, 4>{2, 3, 3, 5};
    for (int suit = 0; suit < 4; ++suit)
      south.lengths[suit] = static_cast<std::uint8_t>(lengths[suit]);
    const bool spade = i % 5 != 0;
    (spade ? one_spade : one_heart).add(south);
    specs.push_back({"3NS=", "1", "", kSouthSam, '1', spade ? "1S p p p" : "1H p p p"});
    hands.push_back(md);
  }
  MemoryFolder folder;
  folder.files["a.lin"] = lin_text(specs, "IMP Pairs", hands);
  BoardSet g_files;
  ASSERT_TRUE(read_with_records(folder, g_files));
  ASSERT_EQ(g_files.boards.size(), 900u);

  // The rows of the player's tree's root, as the walk gave them.
  class RootRows : public FigureSink {
   public:
    bool wants_boards() const override { return true; }
    void summary(const SummaryTallies&) override {}
    void openings(const OpeningTallies&) override {}
    void begin_node(const TreeNode& node) override {
      if (node.dealer_role != kPlayer || !node.prefix.empty() || !node.rows) return;
      for (int i = 0; i < kNumCalls; ++i) hands[i] = node.rows->hands[i];
    }
    HandTally hands[kNumCalls];
  } sink;
  CollectingNotifier notices;
  compute_figures(g_files, sink, notices);

  const auto expect_same = [](const HandTally& got, const HandTally& want) {
    EXPECT_EQ(got.boards, want.boards);
    EXPECT_EQ(got.hcp_min, want.hcp_min);
    EXPECT_EQ(got.hcp_max, want.hcp_max);
    EXPECT_EQ(got.hcp_sum, want.hcp_sum);
    for (int suit = 0; suit < 4; ++suit) EXPECT_EQ(got.length_sum[suit], want.length_sum[suit]);
    EXPECT_EQ(got.balanced, want.balanced);
  };
  const auto row_of = [](std::int32_t level, char strain) {
    Bid bid;
    bid.level = level;
    bid.strain = strain;
    return to_index(bid).index;
  };
  ASSERT_EQ(one_spade.boards, 720u);
  {
    SCOPED_TRACE("1S");
    expect_same(sink.hands[row_of(1, 'S')], one_spade);
  }
  {
    SCOPED_TRACE("1H");
    expect_same(sink.hands[row_of(1, 'H')], one_heart);
  }
}

}  // namespace
}  // namespace dravenor
