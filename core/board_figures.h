// The figures that lead to the boards behind the report: the facts of the hands a call was made
// with, the boards of a row, the biggest swings, and the IMPs broken down by kind of contract,
// strain, doubling, vulnerability, partner and file, with their running total. Computed from
// the boards' records, only where a rendering asks for them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "board_set.h"
#include "deal.h"

namespace dravenor {

// The hands of a row's boards with a valid deal: how many, their high-card points (least, sum,
// most), their suit lengths (sums, spades to clubs) and how many were balanced.
// The sums are whole numbers, kept as such.
struct HandTally {
  std::uint32_t boards = 0;
  std::uint32_t hcp_min = 0;
  std::uint32_t hcp_max = 0;
  std::uint64_t hcp_sum = 0;
  std::uint64_t length_sum[4] = {0, 0, 0, 0};
  std::uint32_t balanced = 0;

  // Inline: the tree walk adds every row's hands.
  void add(const HandFacts& facts) {
    if (boards == 0 || facts.hcp < hcp_min) hcp_min = facts.hcp;
    if (boards == 0 || facts.hcp > hcp_max) hcp_max = facts.hcp;
    ++boards;
    hcp_sum += facts.hcp;
    for (int suit = 0; suit < 4; ++suit) length_sum[suit] += facts.lengths[suit];
    if (facts.balanced) ++balanced;
  }
  void add(const HandTally& other);
  double hcp_mean() const { return static_cast<double>(hcp_sum) / boards; }
  double length_mean(int suit) const { return static_cast<double>(length_sum[suit]) / boards; }
  double balanced_share() const { return static_cast<double>(balanced) / boards; }
};

// The most boards a row lists; a row of more says how many it leaves out.
inline constexpr std::size_t kMostBoardsListed = 50;

// The boards of the swings lists.
inline constexpr std::size_t kMostSwings = 20;

// The biggest swings of the player's side: the boards of the lowest IMPs below 0, lowest first,
// and of the highest above 0, highest first; ties in visiting order. Board indexes.
struct Swings {
  std::vector<std::uint32_t> lost;
  std::vector<std::uint32_t> won;
};

Swings compute_swings(const BoardSet& g_files);

// Boards and IMPs of the player's side.
struct SideTally {
  std::int32_t boards = 0;
  float imps = 0;
  void add(float value) {
    ++boards;
    imps += value;
  }
};

// One row of a breakdown: the boards the player's side declared (the player or the partner),
// defended, and those passed out.
struct BreakdownRow {
  SideTally declaring;
  SideTally defending;
  SideTally passed_out;
};

// A partner's row.
struct NamedBreakdownRow {
  std::string name;
  BreakdownRow row;
};

// A file's row: the file as BoardRecords numbers it.
struct FileBreakdownRow {
  std::uint32_t file = 0;
  BreakdownRow row;
};

// The kinds of contract: by level and strain, as bid, before any doubling.
enum ContractKind { kPartScore, kGame, kSmallSlam, kGrandSlam };
inline constexpr const char* kContractKindKeys[4] = {"part_score", "game", "small_slam",
                                                     "grand_slam"};
inline constexpr const char* kStrainGroupKeys[3] = {"notrump", "majors", "minors"};
inline constexpr const char* kDoubledKeys[3] = {"undoubled", "doubled", "redoubled"};
// The vulnerability seen from the player's side.
inline constexpr const char* kVulnerableKeys[4] = {"none", "we", "they", "both"};

// At most this many points of the running total.
inline constexpr std::size_t kMostRunningPoints = 1000;

struct Breakdowns {
  BreakdownRow kind[4];  // the boards played in a contract, by ContractKind
  SideTally passed_out;
  BreakdownRow strain[3];         // no trump, majors, minors
  BreakdownRow doubled[3];        // undoubled, doubled, redoubled
  BreakdownRow vulnerability[4];  // none, we, they, both
  // When no partner was named: by the name in the partner's seat, most boards first, ties in the
  // order of the names' bytes.
  std::vector<NamedBreakdownRow> partners;
  bool by_partner = false;
  // By file, in visiting order; the files whose boards counted.
  std::vector<FileBreakdownRow> files;
  // The running total of the player's side's IMPs over the boards in visiting order: (board
  // count so far, total), at most kMostRunningPoints of them, the last one at the last board.
  std::vector<std::pair<std::uint32_t, float>> running;
};

// `partner_named` leaves out the breakdown by partner, since every board has the same one.
Breakdowns compute_breakdowns(const BoardSet& g_files, bool partner_named);

// The kind of a contract of `level` in `strain`.
ContractKind contract_kind(int level, char strain);

}  // namespace dravenor
