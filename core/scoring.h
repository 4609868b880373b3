// Duplicate bridge scoring and the IMP scale, for the boards of a team match, whose IMPs follow
// from the results of its two tables.
#pragma once

#include <cstdint>

#include "bridge.h"

namespace dravenor {

// Which sides are vulnerable on a board.
struct Vulnerability {
  bool north_south = false;
  bool east_west = false;
};

// The vulnerability a LIN `sv` value's first character gives: 'o', 'O', '0' or '-' none, 'n' or
// 'N' North-South, 'e' or 'E' East-West, 'b' or 'B' both; anything else none.
Vulnerability vulnerability_of(char sv);

// The duplicate score of `result` for the declaring side, `vulnerable` or not: trick values,
// the game or part-score bonus, slam bonuses, the bonus for making a doubled or redoubled
// contract, overtricks and undertricks. A passed-out board scores 0. `result` must name a level
// 1 to 7, a strain C, D, H, S or N and a trick count of 0 to 13.
std::int32_t declarer_score(const Contract& result, bool vulnerable);

// North-South's score for `result` on a board of vulnerability `v`.
std::int32_t north_south_score(const Contract& result, Vulnerability v);

// The IMPs a score difference is worth, with its sign: 20 to 40 is 1 IMP, ..., 4000 and more 24.
std::int32_t imps_for_difference(std::int32_t difference);

}  // namespace dravenor
