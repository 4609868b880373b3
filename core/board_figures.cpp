/*
 * Turns the counted boards into the figures a report shows: merged hand tallies, the largest gains
 * and losses, and IMPs grouped by several traits with a running total. The swings need only each
 * board's IMPs, while the breakdowns pair the board at index i with the record at the same index,
 * so the two vectors must stay parallel. Both visit boards in index order, which settles ties
 * between swings and makes the file rows and running total come out in visiting order.
 */
#include "board_figures.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace dravenor {

// An empty `other` is skipped because its hcp_min of 0 would pass for a real minimum. The boards
// == 0 tests take the first real values outright, so they must run before boards is increased.
void HandTally::add(const HandTally& other) {
  if (other.boards == 0) return;
  if (boards == 0 || other.hcp_min < hcp_min) hcp_min = other.hcp_min;
  if (boards == 0 || other.hcp_max > hcp_max) hcp_max = other.hcp_max;
  boards += other.boards;
  hcp_sum += other.hcp_sum;
  for (int suit = 0; suit < 4; ++suit) length_sum[suit] += other.length_sum[suit];
  balanced += other.balanced;
}

Swings compute_swings(const BoardSet& g_files) {
  Swings swings;
  std::vector<std::uint32_t> lost, won;
  for (std::uint32_t i = 0; i < g_files.boards.size(); ++i) {
    const float imps = g_files.boards[i].imps;
    // A board at exactly 0 IMPs enters neither list.
    if (imps < 0) lost.push_back(i);
    if (imps > 0) won.push_back(i);
  }
  const auto& boards = g_files.boards;
  const auto take = [&](std::vector<std::uint32_t>& from, auto before) {
    const std::size_t n = std::min(from.size(), kMostSwings);
    // Stable on the visiting order the candidates are in, so ties keep it.
    std::partial_sort(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n), from.end(),
                      [&](std::uint32_t a, std::uint32_t b) {
                        const float x = boards[a].imps, y = boards[b].imps;
                        // partial_sort is not stable by itself; comparing indexes on equal IMPs is
                        // what keeps ties in visiting order.
                        return before(x, y) || (x == y && a < b);
                      });
    from.resize(n);
    return from;
  };
  swings.lost = take(lost, [](float x, float y) { return x < y; });
  swings.won = take(won, [](float x, float y) { return x > y; });
  return swings;
}

ContractKind contract_kind(int level, char strain) {
  if (level == 7) return kGrandSlam;
  if (level == 6) return kSmallSlam;
  // Game starts at 3 in notrump, 4 in hearts or spades and 5 in the minors, so 4H is a game but 4D
  // a part score.
  const int game_level = strain == 'N' ? 3 : (strain == 'H' || strain == 'S') ? 4 : 5;
  return level >= game_level ? kGame : kPartScore;
}

namespace {

// Adds a board to a row by who declared it.
void add_to(BreakdownRow& row, const CountedBoard& b, const BoardRecord& r) {
  // Tested before the declarer's role, since a passed-out board has no declaring side. Otherwise,
  // a negative role adds nothing to the row.
  if (r.result.kind == TableResult::Kind::kPassedOut) {
    row.passed_out.add(b.imps);
  } else if (b.declarer_role == kPlayer || b.declarer_role == kPartner) {
    row.declaring.add(b.imps);
  } else if (b.declarer_role >= 0) {
    row.defending.add(b.imps);
  }
}

int strain_group(char strain) {
  if (strain == 'N') return 0;
  return strain == 'H' || strain == 'S' ? 1 : 2;
}

// none, we, they, both: the vulnerability seen from the player's side.
int vulnerable_for_player(Vulnerable v, Seat player_seat) {
  const Vulnerability sides = vulnerability_of(v);
  const bool north_south = player_seat % 2 == 0;
  const bool we = north_south ? sides.north_south : sides.east_west;
  const bool they = north_south ? sides.east_west : sides.north_south;
  // The result indexes Breakdowns::vulnerability and must keep the order of kVulnerableKeys.
  return we && they ? 3 : we ? 1 : they ? 2 : 0;
}

}  // namespace

Breakdowns compute_breakdowns(const BoardSet& g_files, bool partner_named) {
  Breakdowns d;
  d.by_partner = !partner_named;
  const BoardRecords& records = g_files.records;
  // The keys are views of names, copied into strings only when the rows are built below. The map's
  // byte order is also the tie order of the final list.
  std::map<std::string_view, BreakdownRow> partners;
  const std::size_t n = g_files.boards.size();
  float running = 0;
  std::size_t next_point = 0;  // the next point of the running total to take
  std::uint32_t file = 0;      // board i's
  // A file's row each, never grown by doubling: fresh memory is dear.
  d.files.reserve(records.files.size());
  for (std::size_t i = 0; i < n; ++i) {
    const CountedBoard& b = g_files.boards[i];
    const BoardRecord& r = records.boards[i];
    const TableResult& result = r.result;
    if (result.kind == TableResult::Kind::kPassedOut) d.passed_out.add(b.imps);
    if (result.is_contract()) {
      add_to(d.kind[contract_kind(result.level, result.strain)], b, r);
      add_to(d.strain[strain_group(result.strain)], b, r);
      add_to(d.doubled[result.doubled], b, r);
    }
    add_to(d.vulnerability[vulnerable_for_player(r.vulnerable, r.player_seat)], b, r);
    // Two seats on, modulo 4, is the partner: seat 3 gives 1.
    if (d.by_partner) add_to(partners[records.name(r, (r.player_seat + 2) % 4)], b, r);
    file = records.file_from(file, i);
    // Opens a row only when the file changes, so files without counted boards get none.
    if (d.files.empty() || d.files.back().file != file) d.files.push_back({file, {}});
    add_to(d.files.back().row, b, r);

    running += b.imps;
    // Point k of kMostRunningPoints is at the board that ends the k-th equal share of the boards.
    const std::size_t points = std::min(n, kMostRunningPoints);
    // With 2500 boards and 1000 points, the first points fall at boards 2, 5 and 7 and the last at
    // 2500; up to 1000 boards, every board gets one.
    while (next_point < points && (next_point + 1) * n / points == i + 1) {
      d.running.emplace_back(static_cast<std::uint32_t>(i + 1), running);
      ++next_point;
    }
  }
  for (const auto& [name, row] : partners) d.partners.push_back({std::string(name), row});
  // Must be stable, so that partners with equal board counts stay in name order.
  std::stable_sort(d.partners.begin(), d.partners.end(),
                   [](const NamedBreakdownRow& a, const NamedBreakdownRow& b) {
                     const auto total = [](const BreakdownRow& r) {
                       return r.declaring.boards + r.defending.boards + r.passed_out.boards;
                     };
                     return total(a.row) > total(b.row);
                   });
  return d;
}

}  // namespace dravenor
