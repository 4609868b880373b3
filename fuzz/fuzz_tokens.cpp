// The token readers over arbitrary bytes: call and result tokens, numbers and the field
// splitters, each checked against what its contract promises.
#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bridge.h"
#include "deal.h"
#include "lin_fields.h"
#include "numbers.h"

namespace {

void check(bool promise) {
  if (!promise) __builtin_trap();
}

// Every piece is a separator-free run of the text; the pieces kept with the empty ones, joined by
// the separator, give the text back.
void check_splitters(std::string_view text, std::string_view separators) {
  for (std::string_view piece : dravenor::split_fields(text, separators)) {
    check(!piece.empty() && piece.find_first_of(separators) == std::string_view::npos);
    check(piece.data() >= text.data() && piece.data() + piece.size() <= text.data() + text.size());
  }
  if (separators.size() != 1) return;
  std::string joined;
  bool first = true;
  for (std::string_view piece : dravenor::split_fields_keep_empty(text, separators)) {
    if (!first) joined += separators;
    joined += piece;
    first = false;
  }
  check(joined == text);
}

// The hands of a LIN deal read card by card, as plainly as the rules say: hands South, West,
// North, East between commas, a suit letter and then its ranks, 13 different cards each; a left
// out fourth hand holds the rest, and only empty hands may follow the fourth.
bool plain_deal(std::string_view hands, dravenor::Deal& deal) {
  const std::string_view suits = "SHDC", ranks = "AKQJT98765432";
  const dravenor::Seat seat_of_hand[4] = {dravenor::kSouth, dravenor::kWest, dravenor::kNorth,
                                          dravenor::kEast};
  int owner[52];
  std::fill(owner, owner + 52, -1);
  int counts[5] = {0, 0, 0, 0, 0};
  std::size_t hand = 0;
  std::size_t suit = std::string_view::npos;
  for (const char c : hands) {
    const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    if (c == ',') {
      hand = std::min<std::size_t>(hand + 1, 4);
      suit = std::string_view::npos;
    } else if (hand == 4) {
      return false;
    } else if (suits.find(upper) != std::string_view::npos && upper != '\0') {
      suit = suits.find(upper);
    } else {
      const std::size_t rank = ranks.find(upper);
      if (rank == std::string_view::npos || upper == '\0' || suit == std::string_view::npos)
        return false;
      const std::size_t card = suit * 13 + rank;
      if (owner[card] >= 0) return false;
      owner[card] = static_cast<int>(hand);
      ++counts[hand];
    }
  }
  if (counts[0] != 13 || counts[1] != 13 || counts[2] != 13) return false;
  if (counts[3] != 0 && counts[3] != 13) return false;
  for (int card = 0; card < 52; ++card) {
    deal.set_owner(static_cast<dravenor::Card>(card),
                   seat_of_hand[owner[card] < 0 ? 3 : owner[card]]);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  dravenor::Bid bid;
  if (dravenor::parse_bid(text, bid).ok()) {
    const dravenor::IndexedCall call = dravenor::to_index(bid);
    check(call.index >= 0 && call.index < dravenor::kNumCalls &&
          !dravenor::call_name(call.index).empty());
    check(call.odd_strain ==
          (bid.level > 0 && std::string_view("CDHSN").find(bid.strain) == std::string_view::npos));
  }

  dravenor::Status status;
  const dravenor::Contract contract(text, "x.lin", status);
  check(status.ok() ? contract.doubled >= 0 && contract.doubled <= 2 : status.file() == "x.lin");

  // parse_int reads what strtoll reads, saturated to 32 bits.
  const std::string copy(text.substr(0, text.find('\0')));
  const long long wide = std::strtoll(copy.c_str(), nullptr, 10);
  const long long expected = wide > INT32_MAX ? INT32_MAX : wide < INT32_MIN ? INT32_MIN : wide;
  check(dravenor::parse_int(text) == expected);
  // parse_score reads what strtod reads, where strtod is not given its infinities, NaNs or
  // hexadecimal forms, narrowed to float; past the float range only the infinity is compared.
  if (copy.find_first_of("iInNxX") == std::string::npos) {
    const double reference = std::strtod(copy.c_str(), nullptr);
    const float score = dravenor::parse_score(text);
    if (std::fabs(reference) <= FLT_MAX) check(score == static_cast<float>(reference));
    if (std::isinf(reference)) check(score == static_cast<float>(reference));
  }

  // A deal reads as the plain reading reads it.
  dravenor::Deal deal, plain;
  const bool valid = dravenor::parse_lin_deal(text, deal);
  check(valid == plain_deal(text, plain));
  if (valid) check(deal == plain && dravenor::pbn_deal(deal).size() == 2 + 3 + 52 + 12);

  // The names of a table read from the list where they stand are those of its split items.
  for (const std::size_t first : {0, 4}) {
    std::vector<std::string> split(4);
    dravenor::names_by_seat(dravenor::split_fields_keep_empty(text, ","), first, split);
    std::array<std::string_view, 4> in_place;
    dravenor::names_by_seat(text, first, in_place);
    for (int seat = 0; seat < 4; ++seat) check(split[seat] == in_place[seat]);
  }

  check_splitters(text, "|");
  check_splitters(text, ",");
  check_splitters(text, ",|");
  return 0;
}
