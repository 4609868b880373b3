#include "deal.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "ascii.h"

namespace dravenor {

namespace {

// What a character of a LIN hand or card is: a comma, a suit letter (0..3), a rank (2..14), or
// neither; letters in either case.
struct HandCharacters {
  static constexpr std::int8_t kComma = -2, kOther = -1;
  std::int8_t suit[256];
  std::int8_t rank[256];

  constexpr HandCharacters() : suit{}, rank{} {
    for (int c = 0; c < 256; ++c) {
      suit[c] = kOther;
      rank[c] = 0;
    }
    suit[static_cast<unsigned char>(',')] = kComma;
    const char* const suits = "SHDC";
    for (int s = 0; s < 4; ++s) {
      suit[static_cast<unsigned char>(suits[s])] = static_cast<std::int8_t>(s);
      suit[static_cast<unsigned char>(suits[s] - 'A' + 'a')] = static_cast<std::int8_t>(s);
    }
    const char* const ranks = "23456789TJQKA";
    for (int r = 0; r < 13; ++r) {
      rank[static_cast<unsigned char>(ranks[r])] = static_cast<std::int8_t>(r + 2);
      if (ranks[r] >= 'A')
        rank[static_cast<unsigned char>(ranks[r] - 'A' + 'a')] = static_cast<std::int8_t>(r + 2);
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
  if (token.size() < 2) return kNoCard;
  const int suit = kHandCharacters.suit[static_cast<unsigned char>(token[0])];
  const int rank = kHandCharacters.rank[static_cast<unsigned char>(token[1])];
  if (suit < 0 || rank == 0) return kNoCard;
  return make_card(suit, rank);
}

std::uint32_t Deal::holding(Seat seat, int suit) const {
  std::uint32_t ranks = 0;
  for (int r = 2; r <= 14; ++r) {
    if (owner(make_card(suit, r)) == seat) ranks |= 1u << r;
  }
  return ranks;
}

bool parse_lin_deal(std::string_view hands, Deal& deal) {
  // The hands come South, West, North, East; each is read into a mask of its cards.
  std::uint64_t held[4] = {0, 0, 0, 0};
  std::uint64_t seen = 0;
  std::size_t hand = 0;
  int suit = -1;
  for (const char c : hands) {
    const auto u = static_cast<unsigned char>(c);
    const int s = kHandCharacters.suit[u];
    if (s == HandCharacters::kComma) {
      if (++hand >= 4) {
        hand = 4;  // only empty hands may follow the fourth
      }
      suit = -1;
      continue;
    }
    if (hand >= 4) return false;
    if (s >= 0) {
      suit = s;
      continue;
    }
    const int rank = kHandCharacters.rank[u];
    if (rank == 0 || suit < 0) return false;
    const std::uint64_t card = std::uint64_t{1} << make_card(suit, rank);
    if (seen & card) return false;
    seen |= card;
    held[hand] |= card;
  }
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
  // The four hands are put together in one pass over the cards, each suit's ranks from the ace
  // down into the hand that holds them.
  char hands[4][52 + 3];  // room for any Deal, valid or not
  int length[4] = {0, 0, 0, 0};
  for (int suit = 0; suit < 4; ++suit) {
    for (int seat = 0; seat < 4; ++seat) {
      if (suit > 0) hands[seat][length[seat]++] = '.';
    }
    for (int i = 0; i < 13; ++i) {
      const Seat seat = deal.owner(static_cast<Card>(suit * 13 + i));
      hands[seat][length[seat]++] = kRankLetters[i];
    }
  }
  static constexpr char kSeatLetters[] = "NESW";
  out += kSeatLetters[first & 3];
  out += ':';
  for (int i = 0; i < 4; ++i) {
    const int seat = (first + i) & 3;
    if (i > 0) out += ' ';
    out.append(hands[seat], static_cast<std::size_t>(length[seat]));
  }
}

namespace {

// What the four cards of one byte of a deal add to one seat's hand, packed: the high-card points
// in bits 0-5, then the four suit lengths in four bits each. Sums of thirteen such never carry
// from one field into the next (37 points at most, 13 cards a suit).
struct FactTable {
  std::uint32_t add[13][256][4];

  FactTable() : add{} {
    for (int byte = 0; byte < 13; ++byte) {
      for (int value = 0; value < 256; ++value) {
        for (int j = 0; j < 4; ++j) {
          const int card = 4 * byte + j;
          if (card >= 52) continue;
          const int seat = (value >> (2 * j)) & 3;
          const int rank = rank_of(static_cast<Card>(card));
          const std::uint32_t points = rank > 10 ? static_cast<std::uint32_t>(rank - 10) : 0;
          add[byte][value][seat] += points + (1u << (6 + 4 * suit_of(static_cast<Card>(card))));
        }
      }
    }
  }
};

const FactTable& fact_table() {
  static const FactTable table;
  return table;
}

}  // namespace

HandFacts hand_facts(const Deal& deal, Seat seat) {
  const FactTable& table = fact_table();
  std::uint32_t packed = 0;
  for (int byte = 0; byte < 13; ++byte) packed += table.add[byte][deal.packed[byte]][seat & 3];
  HandFacts facts;
  facts.hcp = static_cast<std::uint8_t>(packed & 0x3F);
  for (int suit = 0; suit < 4; ++suit) {
    facts.lengths[suit] = static_cast<std::uint8_t>((packed >> (6 + 4 * suit)) & 0xF);
  }
  std::array<std::uint8_t, 4> shape = facts.lengths;
  std::sort(shape.begin(), shape.end(), std::greater<>());
  facts.balanced = (shape[0] == 4 && shape[1] == 3) ||
                   (shape[0] == 4 && shape[1] == 4 && shape[2] == 3) ||
                   (shape[0] == 5 && shape[1] == 3 && shape[2] == 3);
  return facts;
}

}  // namespace dravenor
