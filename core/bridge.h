// The bridge vocabulary of dravenor: one call of an auction (Bid), the record of one played board
// (Contract), the seats and the player-relative roles, the 38-entry call index under which all
// statistics are tallied, and the reading of the LIN call and result tokens.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "notifier.h"
#include "status.h"

namespace dravenor {

// North 0, East 1, South 2, West 3, in calling order; 4 means the player is not at the table.
using Seat = std::int32_t;
inline constexpr Seat kNorth = 0, kEast = 1, kSouth = 2, kWest = 3, kNotAtTable = 4;
// A board whose LIN line gave no dealer.
inline constexpr Seat kNoDealer = -1;

// A seat seen from the player: 0 the player, 1 left-hand opponent, 2 partner, 3 right-hand
// opponent.
using Role = std::int32_t;
inline constexpr Role kPlayer = 0, kLeftHandOpponent = 1, kPartner = 2, kRightHandOpponent = 3;

// 0..34 the contract bids ((level - 1) * 5 + strain offset, C D H S N), 35 pass, 36 double,
// 37 redouble.
using CallIndex = std::int32_t;
inline constexpr CallIndex kPassIndex = 35, kDoubleIndex = 36, kRedoubleIndex = 37;
inline constexpr int kNumCalls = 38;

struct Bid {
  bool pass = false;
  bool dbl = false;
  bool rdbl = false;
  bool alert = false;  // marked with '!' in the file; not part of equality
  std::int32_t level = 0;
  char strain = 'X';

  friend bool operator==(const Bid& a, const Bid& b) {
    return a.pass == b.pass && a.dbl == b.dbl && a.rdbl == b.rdbl && a.level == b.level &&
           a.strain == b.strain;
  }
};

using Auction = std::vector<Bid>;

struct Contract {
  // Builds the record of one board from its result token (one item of an `rs` line), such as
  // "3NN=", "4SEx-2", "2HSxx+1" or "P". On a malformed token `status` receives the error
  // ("problem contract", naming `file_name`) and the record is that of a passed-out board.
  Contract(std::string_view result_token, const std::string& file_name, Status& status);
  Contract() = default;

  std::int32_t level = 0;    // 1..7; 0 when passed out
  char strain = 'P';         // as found; 'P' when passed out
  char declarer = 'P';       // as found; 'P' when passed out
  std::int32_t result = 0;   // overtricks (+n), undertricks (-n)
  std::int32_t doubled = 0;  // 0, 1 doubled, 2 redoubled
  float imps = 0;            // North-South's IMPs on the board
  Seat dealer = kNoDealer;
  char vulnerability = '\0';
  Auction auction;
  Seat player_seat = kNotAtTable;
};

// Reads one call token (the value after an `mb` tag): "1C".."7N" (the strain letter taken as
// found), "p", "d" or "r", optionally followed by '!' (alerted) and anything after it. Fails with
// "unknown bid" for any other first character and with "Bix[index] != '!'" when the character
// after the call is not '!'.
Status parse_bid(std::string_view token, Bid& bid);

// The same reading without its message: true, with `bid` set, where parse_bid succeeds. Every
// call of a folder comes here, so it is kept in the header.
inline bool parse_call(std::string_view token, Bid& bid) {
  bid = Bid();
  std::size_t used = 1;
  const char first = token.empty() ? '\0' : token[0];
  if (first >= '1' && first <= '7') {
    bid.level = first - '0';
    bid.strain = token.size() > 1 ? token[1] : '\0';
    used = 2;
  } else if (first == 'p') {
    bid.pass = true;
  } else if (first == 'd') {
    bid.dbl = true;
  } else if (first == 'r') {
    bid.rdbl = true;
  } else {
    return false;
  }
  if (token.size() > used) {
    if (token[used] != '!') return false;
    bid.alert = true;
  }
  return true;
}

// The call index of a bid, and whether converting it met a strain outside C, D, H, S, N.
struct IndexedCall {
  CallIndex index = 0;
  // The strain was odd: `index` is then (level - 1) * 5, and whoever converts the call for the
  // report raises the notice kBadStrainText / kBadStrainTitle.
  bool odd_strain = false;
};

// The notice of a call converted with an odd strain.
inline constexpr const char* kBadStrainText = "Error";
inline constexpr const char* kBadStrainTitle = "Bad strain in to_index.";

// The call index of `bid`: 35 pass, 36 double, 37 redouble, otherwise (level - 1) * 5 plus the
// strain offset, with `odd_strain` set for a strain other than C, D, H, S, N.
// Worked out without a branch: an auction's passes and bids come too irregularly for one to be
// foreseen, and every call of every board read is converted.
inline IndexedCall to_index(const Bid& bid) {
  // A strain's offset, -1 for an odd one.
  static constexpr auto kOffsets = [] {
    std::array<std::int8_t, 256> offsets{};
    offsets.fill(-1);
    offsets['C'] = 0;
    offsets['D'] = 1;
    offsets['H'] = 2;
    offsets['S'] = 3;
    offsets['N'] = 4;
    return offsets;
  }();
  const int offset = kOffsets[static_cast<unsigned char>(bid.strain)];
  const bool special = (bid.pass | bid.dbl | bid.rdbl) != 0;
  CallIndex index = (bid.level - 1) * 5 + (offset < 0 ? 0 : offset);
  index = bid.rdbl ? kRedoubleIndex : index;
  index = bid.dbl ? kDoubleIndex : index;
  index = bid.pass ? kPassIndex : index;
  return {index, !special && offset < 0};
}

// The canonical call of an index 0..37; an index above 37 raises "Unknown bid index." and yields
// a new Bid.
Bid bid_from_index(CallIndex index, Notifier& notices);

// "1C".."7N", "P", "X", "XX"; the empty text for an index outside 0..37. Constants, so that the
// reports name a call without building a text for it.
inline std::string_view call_name(CallIndex index) {
  static constexpr std::string_view kNames[kNumCalls] = {
      "1C", "1D", "1H", "1S", "1N", "2C", "2D", "2H", "2S", "2N", "3C", "3D", "3H",
      "3S", "3N", "4C", "4D", "4H", "4S", "4N", "5C", "5D", "5H", "5S", "5N", "6C",
      "6D", "6H", "6S", "6N", "7C", "7D", "7H", "7S", "7N", "P",  "X",  "XX"};
  return index >= 0 && index < kNumCalls ? kNames[index] : std::string_view();
}

// True when `auction` begins with the calls of `prefix` (alerts ignored).
bool is_prefix_of(const Auction& prefix, const Auction& auction);

// (seat - player_seat) mod 4, in 0..3.
Role role_of(Seat seat, Seat player_seat);

// The names a report is about: the player (never empty) and, where not empty, the partner and
// opponents who must sit at the table for a board to count.
struct Players {
  std::string player;
  std::string partner;
  std::string opponent1;
  std::string opponent2;

  // The opponents given, in order.
  std::vector<std::string> opponents() const;
};

// The seat of the player among `names` (indexed by Seat; the first match wins) when the partner
// and the opponents, where given, sit where they should; kNotAtTable otherwise. A name matches
// when it is the same text (same_text: case and blanks count, a Latin-1 and a UTF-8 spelling of
// one name are the same).
Seat find_player_seat(const Players& players, const std::vector<std::string>& names);

// The same, for the names as views (into the text of the file they come from, say).
Seat seat_of_player(const Players& players, const std::array<std::string_view, 4>& names);

// The seat a declarer letter names, or kNotAtTable for anything other than N, E, S, W.
Seat seat_of_letter(char letter);

}  // namespace dravenor
