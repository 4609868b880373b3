/*
 * Scores a bridge contract and converts score differences to IMPs. declarer_score() works from the
 * declaring side's view, and north_south_score() picks that side's vulnerability and turns the
 * sign when East-West declared.
 */
#include "scoring.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace dravenor {

Vulnerability vulnerability_of(char sv) {
  switch (sv) {
    case 'n':
    case 'N': return {true, false};
    case 'e':
    case 'E': return {false, true};
    case 'b':
    case 'B': return {true, true};
    default: return {false, false};  // 'o', 'O', '0', '-' and anything else: none
  }
}

// `result` is relative to the contract: negative for tricks short, 0 for just made, positive for
// overtricks.
std::int32_t declarer_score(const Contract& c, bool vulnerable) {
  if (c.level == 0) return 0;
  const bool minor = c.strain == 'C' || c.strain == 'D';
  const bool notrump = c.strain == 'N';
  const int multiplier = c.doubled == 2 ? 4 : c.doubled == 1 ? 2 : 1;

  if (c.result < 0) {
    const int down = -c.result;
    if (c.doubled == 0) return -(vulnerable ? 100 : 50) * down;
    // Doubled: not vulnerable 100, then 200 each for the second and third, 300 each after;
    // vulnerable 200, then 300 each. Redoubled twice that.
    int penalty;
    if (vulnerable) {
      penalty = 200 + 300 * (down - 1);
    } else {
      // Four down costs 100 + 200 * 2 + 300 * 1 = 800.
      penalty = 100 + 200 * std::min(down - 1, 2) + 300 * std::max(down - 3, 0);
    }
    return -penalty * (c.doubled == 2 ? 2 : 1);
  }

  const int per_trick = minor ? 20 : 30;
  int contract_points = per_trick * c.level + (notrump ? 10 : 0);
  // Multiplied before the game test, so a doubled part-score can earn the game bonus: two hearts
  // doubled gives 60 * 2 = 120, and just made, not vulnerable, 120 + 300 + 50 = 470.
  contract_points *= multiplier;
  int score = contract_points;
  score += contract_points >= 100 ? (vulnerable ? 500 : 300) : 50;
  if (c.level == 6) score += vulnerable ? 750 : 500;
  if (c.level == 7) score += vulnerable ? 1500 : 1000;
  if (c.doubled == 1) score += 50;
  if (c.doubled == 2) score += 100;
  const int over = c.result;
  if (c.doubled == 0) {
    score += over * per_trick;
  } else {
    // Doubled overtricks have a flat value, whatever the strain.
    score += over * (vulnerable ? 200 : 100) * (c.doubled == 2 ? 2 : 1);
  }
  return score;
}

std::int32_t north_south_score(const Contract& c, Vulnerability v) {
  // A passed-out board returns before its declarer is looked at.
  if (c.level == 0) return 0;
  const bool north_south = c.declarer == 'N' || c.declarer == 'S';
  const std::int32_t score = declarer_score(c, north_south ? v.north_south : v.east_west);
  return north_south ? score : -score;
}

std::int32_t imps_for_difference(std::int32_t difference) {
  // The least difference worth 1, 2, ... 24 IMPs.
  static constexpr std::int32_t kLeast[] = {20,   50,   90,   130,  170,  220,  270,  320,
                                            370,  430,  500,  600,  750,  900,  1100, 1300,
                                            1500, 1750, 2000, 2250, 2500, 3000, 3500, 4000};
  // The scale is searched by size and the sign put back at the end: -100 reaches 20, 50 and 90 but
  // not 130, so it gives -3.
  const std::int32_t size = difference < 0 ? -difference : difference;
  std::int32_t imps = 0;
  while (imps < static_cast<std::int32_t>(std::size(kLeast)) && size >= kLeast[imps]) ++imps;
  return difference < 0 ? -imps : imps;
}

}  // namespace dravenor
