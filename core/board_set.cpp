#include "board_set.h"

#include <algorithm>

namespace dravenor {

namespace {

// The call as the board keeps it: its index, flagged when its strain is odd, so that the notice
// is raised wherever the report converts it.
std::uint8_t stored_call(const Bid& bid) {
  const IndexedCall call = to_index(bid);
  // parse_bid only makes levels 1 to 7, so the index fits in six bits.
  const auto index = static_cast<std::uint8_t>(call.index);
  return call.odd_strain ? index | CountedBoard::kOddStrain : index;
}

}  // namespace

void BoardSet::add(const LinFile& file) {
  ++files.read;
  if (file.imp_pairs) ++files.imp_pairs;
  const std::size_t visited = file.visited_boards();
  for (std::size_t h = 0; h < visited; ++h) {
    const Contract& c = file.boards[h];
    if (c.player_seat == kNotAtTable) continue;
    CountedBoard b;
    const float sign = c.player_seat % 2 == 0 ? 1.0f : -1.0f;
    b.imps = c.imps * sign;
    const Seat declarer = seat_of_letter(c.declarer);
    if (declarer != kNotAtTable) {
      b.declarer_role = static_cast<std::int8_t>(role_of(declarer, c.player_seat));
    }
    if (c.dealer != kNoDealer) {
      b.dealer_role = static_cast<std::int8_t>(role_of(c.dealer, c.player_seat));
    }
    b.num_calls = static_cast<std::uint8_t>(std::min<std::size_t>(c.auction.size(), kTreeDepth));
    for (int i = 0; i < b.num_calls; ++i) b.calls[i] = stored_call(c.auction[i]);
    boards.push_back(b);
  }
}

void BoardSet::append(BoardSet&& other) {
  boards.insert(boards.end(), other.boards.begin(), other.boards.end());
  files.read += other.files.read;
  files.imp_pairs += other.files.imp_pairs;
  files.team_matches += other.files.team_matches;
  other = BoardSet();
}

}  // namespace dravenor
