#include "deal.h"

#include <algorithm>

#include "ascii.h"

namespace dravenor {

namespace {

int suit_index(char letter) {
  switch (ascii_upper(letter)) {
    case 'S': return kSpades;
    case 'H': return kHearts;
    case 'D': return kDiamonds;
    case 'C': return kClubs;
    default: return -1;
  }
}

// The rank a rank letter names, 2..14; 0 for any other character.
int rank_index(char letter) {
  const char c = ascii_upper(letter);
  if (c >= '2' && c <= '9') return c - '0';
  switch (c) {
    case 'T': return 10;
    case 'J': return 11;
    case 'Q': return 12;
    case 'K': return 13;
    case 'A': return 14;
    default: return 0;
  }
}

}  // namespace

std::string card_name(Card card) {
  if (card >= 52) return {};
  return {kSuitLetters[suit_of(card)], kRankLetters[card % 13]};
}

Card parse_card(std::string_view token) {
  if (token.size() < 2) return kNoCard;
  const int suit = suit_index(token[0]);
  const int rank = rank_index(token[1]);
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

namespace {

// What a character of a LIN hand is: a comma, a suit letter (0..3), a rank (2..14), or neither.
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
      suit[static_cast<unsigned char>(ascii_lower(suits[s]))] = static_cast<std::int8_t>(s);
    }
    const char* const ranks = "23456789TJQKA";
    for (int r = 0; r < 13; ++r) {
      rank[static_cast<unsigned char>(ranks[r])] = static_cast<std::int8_t>(r + 2);
      rank[static_cast<unsigned char>(ascii_lower(ranks[r]))] = static_cast<std::int8_t>(r + 2);
    }
  }
};

constexpr HandCharacters kHandCharacters;

}  // namespace

bool parse_lin_deal(std::string_view hands, Deal& deal) {
  // The hands come South, West, North, East.
  static constexpr Seat kSeatOfHand[4] = {kSouth, kWest, kNorth, kEast};
  std::array<bool, 52> seen{};
  int counts[4] = {0, 0, 0, 0};
  Deal read;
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
    const Card card = make_card(suit, rank);
    if (seen[card]) return false;
    seen[card] = true;
    read.set_owner(card, kSeatOfHand[hand]);
    ++counts[hand];
  }
  for (int h = 0; h < 3; ++h) {
    if (counts[h] != 13) return false;
  }
  if (counts[3] == 0) {
    // The fourth hand, left out as many files do, holds the rest.
    for (Card card = 0; card < 52; ++card) {
      if (!seen[card]) read.set_owner(card, kSeatOfHand[3]);
    }
  } else if (counts[3] != 13) {
    return false;
  }
  deal = read;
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
  std::string text = "N:";
  for (Seat seat = kNorth; seat <= kWest; ++seat) {
    if (seat > kNorth) text += ' ';
    text += pbn_hand(deal, seat);
  }
  return text;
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
