#include "deal.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "ascii.h"

namespace dravenor {

namespace {

// What a character of a LIN hand is, for reading a deal: a rank as its card's bit in the suit
// (the ace 1, the two 1 << 12) and kRank; a suit letter as (13 * the suit) | kSuitLetter in the
// bits from kSuitShift on; a comma kComma; anything else kStray. Letters in either case.
struct HandCharacters {
  static constexpr std::uint32_t kRank = 1u << 13, kSuitShift = 16, kSuitLetter = 64;
  static constexpr std::uint32_t kComma = 1u << 30, kStray = 1u << 31;
  std::uint32_t lin[256];

  constexpr HandCharacters() : lin{} {
    for (int c = 0; c < 256; ++c) lin[c] = kStray;
    lin[static_cast<unsigned char>(',')] = kComma;
    const char* const suits = "SHDC";
    for (int s = 0; s < 4; ++s) {
      for (const char letter : {suits[s], ascii_lower(suits[s])}) {
        lin[static_cast<unsigned char>(letter)] = (13u * s | kSuitLetter) << kSuitShift;
      }
    }
    const char* const ranks = "23456789TJQKA";
    for (int r = 0; r < 13; ++r) {
      for (const char letter : {ranks[r], ascii_lower(ranks[r])}) {
        lin[static_cast<unsigned char>(letter)] = (1u << (12 - r)) | kRank;
      }
    }
  }
};

constexpr HandCharacters kHandCharacters;

}  // namespace

std::string card_name(Card card) {
  if (card >= 52) return {};
  return {kSuitLetters[suit_of(card)], kRankLetters[card % 13]};
}

Card parse_card(std::string_view token) {
  return token.size() < 2 ? kNoCard : card_of_letters(token[0], token[1]);
}

std::uint32_t Deal::holding(Seat seat, int suit) const {
  std::uint32_t ranks = 0;
  for (int r = 2; r <= 14; ++r) {
    if (owner(make_card(suit, r)) == seat) ranks |= 1u << r;
  }
  return ranks;
}

bool parse_lin_deal(std::string_view hands, Deal& deal) {
  // The hands come South, West, North, East; each is read into a mask of its cards, and its
  // ranks counted: a card named twice leaves its hands' masks holding fewer cards than were
  // named. A character is read without a branch but for commas and strays, which are few: a
  // deal's suit letters and ranks alternate too irregularly for a branch to be foreseen. A rank
  // goes to bit 13 * suit + its place from the ace, the suit being the hand's last suit letter;
  // before the first, above bit 51 (or, the two, past the mask's top), which refuses the deal.
  using Chars = HandCharacters;
  constexpr std::uint32_t kNoSuit = 52;
  std::uint64_t held[4] = {0, 0, 0, 0};
  std::uint32_t named[4] = {0, 0, 0, 0};
  std::size_t hand = 0;
  std::uint64_t cards = 0;  // the hand being read
  std::uint32_t count = 0;
  std::uint32_t suit_bit = kNoSuit;  // where the hand's last suit letter's cards begin
  const auto* p = reinterpret_cast<const unsigned char*>(hands.data());
  const auto* const end = p + hands.size();
  for (; p < end; ++p) {
    const std::uint32_t c = kHandCharacters.lin[*p];
    if (c >= Chars::kComma) {
      // A stray character is no deal, nor a rank before the hand's first suit letter.
      if (c != Chars::kComma || (cards >> kNoSuit) != 0) return false;
      held[hand] = cards;
      named[hand] = count;
      cards = 0;
      count = 0;
      suit_bit = kNoSuit;
      // Only empty hands may follow the fourth.
      if (++hand == 4) {
        for (++p; p < end; ++p) {
          if (*p != ',') return false;
        }
        break;
      }
      continue;
    }
    const std::uint32_t letter = c >> Chars::kSuitShift;  // 0 for a rank
    suit_bit = letter != 0 ? letter & 63 : suit_bit;
    cards |= std::uint64_t{c & (Chars::kRank - 1)} << suit_bit;
    count += (c / Chars::kRank) & 1;
  }
  if ((cards >> kNoSuit) != 0) return false;
  if (hand < 4) {
    held[hand] = cards;
    named[hand] = count;
  }
  const std::uint64_t seen = held[0] | held[1] | held[2] | held[3];
  if (static_cast<std::uint32_t>(std::popcount(seen)) != named[0] + named[1] + named[2] + named[3])
    return false;
  for (int h = 0; h < 3; ++h) {
    if (std::popcount(held[h]) != 13) return false;
  }
  if (held[3] == 0) {
    // The fourth hand, left out as many files do, holds the rest.
    held[3] = ~seen & ((std::uint64_t{1} << 52) - 1);
  } else if (std::popcount(held[3]) != 13) {
    return false;
  }
  // A seat's two bits: East (1) and West (3) have the low one, South (2) and West the high one;
  // North (0) neither. The hands are South, West, North, East.
  const std::uint64_t low = held[3] | held[1];
  const std::uint64_t high = held[0] | held[1];
  // Four bits spread to the even bits of a byte.
  static constexpr std::uint8_t kSpread[16] = {0x00, 0x01, 0x04, 0x05, 0x10, 0x11, 0x14, 0x15,
                                               0x40, 0x41, 0x44, 0x45, 0x50, 0x51, 0x54, 0x55};
  for (int byte = 0; byte < 13; ++byte) {
    const int shift = 4 * byte;
    deal.packed[byte] = static_cast<std::uint8_t>(kSpread[(low >> shift) & 0xF] |
                                                  (kSpread[(high >> shift) & 0xF] << 1));
  }
  return true;
}

std::string pbn_hand(const Deal& deal, Seat seat) {
  std::string text;
  for (int suit = 0; suit < 4; ++suit) {
    if (suit > 0) text += '.';
    for (int i = 0; i < 13; ++i) {
      const Card card = static_cast<Card>(suit * 13 + i);
      if (deal.owner(card) == seat) text += kRankLetters[i];
    }
  }
  return text;
}

std::string pbn_deal(const Deal& deal) {
  std::string text;
  append_pbn_deal(text, deal);
  return text;
}

void append_pbn_deal(std::string& out, const Deal& deal, Seat first) {
  char text[kMostPbnDealBytes];
  out.append(text, put_pbn_deal(text, deal, first));
}

char* put_pbn_deal(char* p, const Deal& deal, Seat first) {
  // Each seat's cards as a mask, from the two bits a card: North has neither, East the low one,
  // South the high one, West both.
  // A byte's four low bits and four high bits, each gathered into four bits.
  struct Gathered {
    std::uint8_t low[256], high[256];
    constexpr Gathered() : low{}, high{} {
      for (int v = 0; v < 256; ++v) {
        for (int j = 0; j < 4; ++j) {
          low[v] = static_cast<std::uint8_t>(low[v] | (((v >> (2 * j)) & 1) << j));
          high[v] = static_cast<std::uint8_t>(high[v] | (((v >> (2 * j + 1)) & 1) << j));
        }
      }
    }
  };
  static constexpr Gathered kGathered;
  std::uint64_t low = 0, high = 0;
  for (int byte = 0; byte < 13; ++byte) {
    low |= std::uint64_t{kGathered.low[deal.packed[byte]]} << (4 * byte);
    high |= std::uint64_t{kGathered.high[deal.packed[byte]]} << (4 * byte);
  }
  constexpr std::uint64_t kAll = (std::uint64_t{1} << 52) - 1;
  const std::uint64_t held[4] = {~low & ~high & kAll, low & ~high & kAll, ~low & high & kAll,
                                 low & high & kAll};
  // A suit's cards are written seven at a time, the ace to the eight and the seven to the two,
  // each half's letters looked up whole and stored as eight bytes.
  struct Letters {
    std::uint64_t text[128];
    std::uint8_t count[128];
    constexpr Letters(int from, int cards) : text{}, count{} {
      for (int v = 0; v < (1 << cards); ++v) {
        int n = 0;
        std::uint64_t t = 0;
        for (int j = 0; j < cards; ++j) {
          if ((v >> j) & 1) {
            // As stored in memory, the first letter first (a little-endian word's low byte).
            t |= std::uint64_t{static_cast<unsigned char>(kRankLetters[from + j])} << (8 * n);
            ++n;
          }
        }
        text[v] = t;
        count[v] = static_cast<std::uint8_t>(n);
      }
    }
  };
  static constexpr Letters kHigh(0, 7), kLow(7, 6);
  const auto put = [](char* p, const Letters& letters, unsigned cards) {
    std::uint64_t text = letters.text[cards];
    if constexpr (std::endian::native == std::endian::big) text = __builtin_bswap64(text);
    std::memcpy(p, &text, 8);
    return p + letters.count[cards];
  };
  static constexpr char kSeatLetters[] = "NESW";
  *p++ = kSeatLetters[first & 3];
  *p++ = ':';
  for (int i = 0; i < 4; ++i) {
    if (i > 0) *p++ = ' ';
    const std::uint64_t hand = held[(first + i) & 3];
    for (int suit = 0; suit < 4; ++suit) {
      if (suit > 0) *p++ = '.';
      const auto cards = static_cast<unsigned>((hand >> (13 * suit)) & 0x1FFF);
      p = put(p, kHigh, cards & 0x7F);
      p = put(p, kLow, cards >> 7);
    }
  }
  return p;
}

namespace {

// 4-3-3-3, 4-4-3-2 and 5-3-3-2 are the shapes of thirteen cards whose suits all hold two to
// five cards, at most one of them two.
bool balanced_shape(const std::array<std::uint8_t, 4>& l) {
  const int doubletons = (l[0] == 2) + (l[1] == 2) + (l[2] == 2) + (l[3] == 2);
  return std::min({l[0], l[1], l[2], l[3]}) >= 2 && std::max({l[0], l[1], l[2], l[3]}) <= 5 &&
         doubletons <= 1;
}

// What the four cards of one byte of a deal add to every seat's hand: the high-card points a
// byte a seat, and the suit lengths in four bits a suit, sixteen bits a seat. Sums of thirteen
// such never carry from one field into the next.
struct SeatFactTable {
  std::uint32_t points[13][256];
  std::uint64_t lengths[13][256];
  // Whether a seat's sixteen bits of lengths are a balanced shape, a bit each.
  std::uint64_t balanced[(1 << 16) / 64];

  SeatFactTable() : points{}, lengths{}, balanced{} {
    // A balanced shape's suits hold two to five cards each.
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::array<std::uint8_t, 4> l;
      std::uint32_t shape = 0;
      for (int suit = 0; suit < 4; ++suit) {
        l[suit] = static_cast<std::uint8_t>(2 + ((n >> (2 * suit)) & 3));
        shape |= std::uint32_t{l[suit]} << (4 * suit);
      }
      if (balanced_shape(l)) balanced[shape / 64] |= std::uint64_t{1} << (shape % 64);
    }
    for (int byte = 0; byte < 13; ++byte) {
      for (int value = 0; value < 256; ++value) {
        for (int j = 0; j < 4; ++j) {
          const int card = 4 * byte + j;
          if (card >= 52) continue;
          const int seat = (value >> (2 * j)) & 3;
          const int rank = rank_of(static_cast<Card>(card));
          if (rank > 10) points[byte][value] += static_cast<std::uint32_t>(rank - 10) << (8 * seat);
          lengths[byte][value] += std::uint64_t{1}
                                  << (16 * seat + 4 * suit_of(static_cast<Card>(card)));
        }
      }
    }
  }
};

const SeatFactTable& seat_fact_table() {
  static const SeatFactTable table;
  return table;
}

}  // namespace

namespace {

// The facts of `seat`'s hand from the sums of a deal's bytes in the SeatFactTable.
HandFacts facts_of(const SeatFactTable& table, std::uint32_t points, std::uint64_t lengths,
                   int seat) {
  HandFacts f;
  f.hcp = static_cast<std::uint8_t>(points >> (8 * seat));
  const auto shape = static_cast<std::uint32_t>((lengths >> (16 * seat)) & 0xFFFF);
  for (int suit = 0; suit < 4; ++suit) {
    f.lengths[suit] = static_cast<std::uint8_t>((shape >> (4 * suit)) & 0xF);
  }
  f.balanced = (table.balanced[shape / 64] >> (shape % 64)) & 1;
  return f;
}

void sum_facts(const SeatFactTable& table, const Deal& deal, std::uint32_t& points,
               std::uint64_t& lengths) {
  points = 0;
  lengths = 0;
  for (int byte = 0; byte < 13; ++byte) {
    points += table.points[byte][deal.packed[byte]];
    lengths += table.lengths[byte][deal.packed[byte]];
  }
}

}  // namespace

std::array<HandFacts, 4> seat_facts(const Deal& deal) {
  const SeatFactTable& table = seat_fact_table();
  std::uint32_t points;
  std::uint64_t lengths;
  sum_facts(table, deal, points, lengths);
  return {facts_of(table, points, lengths, 0), facts_of(table, points, lengths, 1),
          facts_of(table, points, lengths, 2), facts_of(table, points, lengths, 3)};
}

HandFacts hand_facts(const Deal& deal, Seat seat) {
  const SeatFactTable& table = seat_fact_table();
  std::uint32_t points;
  std::uint64_t lengths;
  sum_facts(table, deal, points, lengths);
  return facts_of(table, points, lengths, seat & 3);
}

std::array<std::uint8_t, 4> high_card_points(const Deal& deal) {
  const SeatFactTable& table = seat_fact_table();
  std::uint32_t packed = 0;
  for (int byte = 0; byte < 13; ++byte) packed += table.points[byte][deal.packed[byte]];
  return {static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
          static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 24)};
}

}  // namespace dravenor
