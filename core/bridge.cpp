/*
 * Turns call and result tokens into Bid and Contract values, maps call indexes back to calls, and
 * finds the player's seat from the names at a table. Malformed tokens are reported through Status,
 * an index out of range through the Notifier. Both seat lookups end in seat_of_player, and role_of
 * counts the other seats from the seat found.
 */
#include "bridge.h"

#include "numbers.h"
#include "text_encoding.h"

namespace dravenor {

namespace {

// The order must match the strain offsets in to_index, or an index would come back as a different
// bid.
constexpr char kStrainLetters[] = "CDHSN";

}  // namespace

// parse_call says only that it failed, so the first character is looked at again to pick the
// message: "x" is an unknown bid, while "1Cx" starts well and fails on what follows the call.
Status parse_bid(std::string_view token, Bid& bid) {
  if (parse_call(token, bid)) return Status::Ok();
  const char first = token.empty() ? '\0' : token[0];
  if ((first < '1' || first > '7') && first != 'p' && first != 'd' && first != 'r') {
    std::string t(token);
    return Status::Error(Status::Code::kBadInput, "", "unknown bid: " + t, "unknown bid", t);
  }
  return Status::Error(Status::Code::kBadInput, "", "Bix[index] != '!': " + std::string(token),
                       "Error", "Bix[index] != '!'");
}

Contract::Contract(std::string_view t, const std::string& file_name, Status& status) {
  // An error left from an earlier token is dropped, so the status tells of this token alone.
  if (!status.ok()) status = Status::Ok();
  if (!t.empty() && t[0] == 'P') return;  // passed out: the defaults
  const auto problem = [&] {
    status = Status::Error(Status::Code::kBadInput, file_name,
                           "problem contract: " + std::string(t), file_name, "problem contract");
    // Fields may already be set from the token, so they go back to the passed-out values.
    level = 0;
    strain = declarer = 'P';
    doubled = result = 0;
  };
  if (t.size() < 3) {
    problem();
    return;
  }
  level = t[0] - '0';
  strain = t[1];
  declarer = t[2];
  std::size_t pos = 3;
  if (pos < t.size() && t[pos] == 'x') {
    if (pos + 1 < t.size() && t[pos + 1] == 'x') {
      doubled = 2;
      pos += 2;
    } else {
      doubled = 1;
      pos += 1;
    }
  }
  if (pos >= t.size()) {
    problem();
    return;
  }
  // Since pos is inside the token, substr cannot throw; a sign at the end gives empty digits. In
  // "4SEx-2" the sign is at 4 and the digits are "2", so the result is -2.
  const std::string_view digits = t.substr(pos + 1, 4);
  switch (t[pos]) {
    case '+': result = parse_int(digits); break;
    // Negating the most negative value would overflow; the saturated reading keeps it defined.
    case '-': {
      const std::int32_t n = parse_int(digits);
      result = n == INT32_MIN ? INT32_MAX : -n;
      break;
    }
    case '=': result = 0; break;
    default: problem();
  }
}

Bid bid_from_index(CallIndex index, Notifier& notices) {
  Bid bid;
  if (index >= 0 && index < 35) {
    // Index 7 gives level 7 / 5 + 1 = 2 and strain 7 % 5 = 2, which is 2H.
    bid.level = index / 5 + 1;
    bid.strain = kStrainLetters[index % 5];
  } else if (index == kPassIndex) {
    bid.pass = true;
  } else if (index == kDoubleIndex) {
    bid.dbl = true;
  } else if (index == kRedoubleIndex) {
    bid.rdbl = true;
  } else {
    notices.notice("Error", "Unknown bid index.");
  }
  return bid;
}

bool is_prefix_of(const Auction& prefix, const Auction& auction) {
  // This also keeps auction[i] in range below; an empty prefix matches every auction.
  if (auction.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (!(prefix[i] == auction[i])) return false;
  }
  return true;
}

// The remainder can be negative in C++, hence the + 4: North seen from West is -3, which becomes
// 1, the left-hand opponent.
Role role_of(Seat seat, Seat player_seat) { return ((seat - player_seat) % 4 + 4) % 4; }

std::vector<std::string> Players::opponents() const {
  std::vector<std::string> given;
  for (const std::string* name : {&opponent1, &opponent2}) {
    if (!name->empty()) given.push_back(*name);
  }
  return given;
}

Seat find_player_seat(const Players& players, const std::vector<std::string>& names) {
  std::array<std::string_view, 4> at_table;
  // Seats without a name stay empty views.
  for (std::size_t seat = 0; seat < 4 && seat < names.size(); ++seat) at_table[seat] = names[seat];
  return seat_of_player(players, at_table);
}

namespace {

// same_text, with the answer for most pairs of names, which differ in their first letter, at
// once: texts whose first bytes are different ASCII characters are different in any spelling.
bool same_name(std::string_view a, std::string_view b) {
  // Bytes from 0x80 up are left to same_text, as one letter starts differently in Latin-1 and
  // UTF-8.
  if (!a.empty() && !b.empty() && a[0] != b[0] && static_cast<unsigned char>(a[0]) < 0x80 &&
      static_cast<unsigned char>(b[0]) < 0x80) {
    return false;
  }
  return same_text(a, b);
}

}  // namespace

Seat seat_of_player(const Players& players, const std::array<std::string_view, 4>& name) {
  // Every board of a folder comes here: same_text compares names of one length as bytes and
  // most others by their first bytes, allocating nothing.
  int i = 0;
  while (i < 4 && !same_name(name[i], players.player)) ++i;
  if (i == 4) return kNotAtTable;
  // Only the first seat matching the player is tried; a wrong partner there ends the search.
  if (!players.partner.empty() && !same_name(name[(i + 2) % 4], players.partner)) {
    return kNotAtTable;
  }
  for (const std::string* opponent : {&players.opponent1, &players.opponent2}) {
    // An opponent may sit on either side of the player, so the order of the two names does not
    // matter.
    if (!opponent->empty() && !same_name(*opponent, name[(i + 1) % 4]) &&
        !same_name(*opponent, name[(i + 3) % 4])) {
      return kNotAtTable;
    }
  }
  return i;
}

Seat seat_of_letter(char letter) {
  switch (letter) {
    case 'N': return kNorth;
    case 'E': return kEast;
    case 'S': return kSouth;
    case 'W': return kWest;
    default: return kNotAtTable;
  }
}

}  // namespace dravenor
