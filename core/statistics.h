// The figures of a report, computed once from the counted boards and handed to a renderer:
// the summary tallies by the declarer's role, the opening tables of the player, the partner and
// both, and the four auction trees, node by node, depth first; for the renderings that show the
// boards behind them, also the hands and the boards of every row, the swings and the breakdowns.
// Every float is added in the order the boards are visited, so every rendering shows the same
// numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "board_figures.h"
#include "board_set.h"
#include "bridge.h"
#include "notifier.h"

namespace dravenor {

// The summary: IMP sums and board counts by the declarer's role.
struct SummaryTallies {
  float sum[4] = {0, 0, 0, 0};
  std::int32_t num[4] = {0, 0, 0, 0};

  std::int32_t total_boards() const { return num[0] + num[2] + num[1] + num[3]; }
  std::int32_t boards_declaring() const { return num[0] + num[2]; }
  std::int32_t boards_defending() const { return num[1] + num[3]; }
  // The two side totals stay in double precision.
  double imps_declaring() const { return static_cast<double>(sum[0]) + sum[2]; }
  double imps_defending() const { return static_cast<double>(sum[1]) + sum[3]; }
  // Added in double in this order and rounded once to float.
  float total_imps() const {
    return static_cast<float>(((static_cast<double>(sum[0]) + sum[2]) + sum[1]) + sum[3]);
  }
};

inline constexpr int kOpeningRows = 36;  // the contract bids and the pass

// One opening table: IMP sums and board counts by call, 1C to 7N and P; where the boards are
// shown, the opener's hands and the first boards of each row.
struct OpeningTable {
  float imps[kOpeningRows] = {};
  std::int32_t num[kOpeningRows] = {};
  HandTally hands[kOpeningRows];
  std::vector<std::uint32_t> boards[kOpeningRows];  // the first kMostBoardsListed, in order
  // With a double-dummy analysis: the IMPs of the player's side's score against par, summed over
  // the row's boards that have a par, and how many they are.
  std::int32_t par_imps[kOpeningRows] = {};
  std::int32_t par_num[kOpeningRows] = {};

  std::int32_t total() const;  // the boards of all rows
};

struct OpeningTallies {
  OpeningTable player;
  OpeningTable partner;  // the partner's own openings
  OpeningTable total;    // the partner's entries with the player's added to them
  bool par = false;      // the rows have their IMPs against par (a double-dummy analysis)
};

// The boards of a node's rows and the hands their calls were made with, for the renderings that
// show them.
struct RowBoards {
  // Each call's first boards in visiting order: as many as a row lists (kMostBoardsListed).
  std::span<const std::uint32_t> boards[kNumCalls];
  HandTally hands[kNumCalls];  // the caller's hands, over the boards with a valid deal
};

// One node of an auction tree: the calls so far, and what followed them on the boards of this
// dealer role that reached it.
struct TreeNode {
  std::span<const CallIndex> prefix;
  Role dealer_role = kPlayer;
  int depth = kTreeDepth;  // the levels still allowed: kTreeDepth at the root
  float call_imps[kNumCalls] = {};
  std::uint32_t call_count[kNumCalls] = {};
  // With a double-dummy analysis (`par`): each call's IMPs of the score against par, summed over
  // its boards that have a par, and how many they are.
  bool par = false;
  std::int32_t call_par_imps[kNumCalls] = {};
  std::uint32_t call_par_count[kNumCalls] = {};
  std::uint32_t total = 0;          // the boards with a call after the prefix
  int first_row = 0;                // one above the prefix's last bid: the lowest call listed
  const RowBoards* rows = nullptr;  // where the sink wants the boards

  // The calls listed under the node: from first_row on, seen at least once.
  bool lists(CallIndex i) const { return i >= first_row && call_count[i] > 0; }
  // The calls the tree follows down: seen more than once, above the depth limit.
  bool descends(CallIndex i) const { return depth > 1 && call_count[i] > 1; }
  // The seat that made the call after the prefix, seen from the player.
  Role next_caller() const { return static_cast<Role>((dealer_role + prefix.size()) % 4); }
};

// Receives the figures in report order: the summary, the openings, then each tree's nodes depth
// first, a node's children between its begin_node and its end_node.
class FigureSink {
 public:
  virtual ~FigureSink() = default;
  // True for a sink that shows the boards behind the figures: it then gets, where the boards
  // have their records, the swings and the breakdowns after the summary, and the hands and the
  // boards of every opening and tree row.
  virtual bool wants_boards() const { return false; }
  // Before any figure: where a document opens.
  virtual void begin_report() {}
  virtual void summary(const SummaryTallies& tallies) = 0;
  // After the summary, where the boards have their records and a double-dummy analysis.
  virtual void double_dummy(const DdSummary& summary) { (void)summary; }
  virtual void swings(const Swings& swings) { (void)swings; }
  virtual void breakdowns(const Breakdowns& breakdowns) { (void)breakdowns; }
  virtual void openings(const OpeningTallies& tallies) = 0;
  virtual void begin_tree(Role dealer_role) { (void)dealer_role; }
  virtual void begin_node(const TreeNode& node) = 0;
  virtual void end_node(const TreeNode& node) { (void)node; }
  virtual void end_tree(Role dealer_role) { (void)dealer_role; }
  // After the last tree.
  virtual void end_report() {}

  // Where the trees may be written two at a time: a sink of the same kind that writes one tree,
  // begin_tree to end_tree, into text of its own, as this sink would write it after the trees
  // before it (so never the first tree); nullptr where the trees are written in turn.
  virtual std::unique_ptr<FigureSink> tree_writer() { return nullptr; }
  // The same, its text waiting in a temporary file however large the run, so that it may be
  // begun while another tree waits; nullptr where none can be made.
  virtual std::unique_ptr<FigureSink> tree_writer_in_file() { return nullptr; }
  // Appends the tree that `writer`, one of this sink's tree_writers, wrote, as the next tree.
  virtual void join_tree(FigureSink& writer) { (void)writer; }
};

// The trees in report order: the player, the partner, the left-hand and the right-hand opponent
// as dealer.
inline constexpr Role kTreeOrder[4] = {kPlayer, kPartner, kLeftHandOpponent, kRightHandOpponent};

// Computes the figures of `g_files` and hands them to `sink`. The odd-strain notice is raised
// through `notices` (notice_at, naming the board) once for each board where a call of an odd
// strain is converted, and, where the boards have their records, the notice of each board whose
// cards are not a deal. `partner_named` leaves the breakdown by partner out.
void compute_figures(const BoardSet& g_files, FigureSink& sink, Notifier& notices,
                     bool partner_named = false);

}  // namespace dravenor
