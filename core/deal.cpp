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

bool parse_lin_deal(std::string_view hands, Deal& deal) {
  // The hands come South, West, North, East.
  static constexpr Seat kSeatOfHand[4] = {kSouth, kWest, kNorth, kEast};
  std::array<bool, 52> seen{};
  int counts[4] = {0, 0, 0, 0};
  Deal read;
  std::size_t hand = 0;
  int suit = -1;
  for (const char c : hands) {
    if (c == ',') {
      if (++hand >= 4) {
        hand = 4;  // only empty hands may follow the fourth
      }
      suit = -1;
      continue;
    }
    if (hand >= 4) return false;
    const int s = suit_index(c);
    if (s >= 0) {
      suit = s;
      continue;
    }
    const int rank = rank_index(c);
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

HandFacts hand_facts(const Deal& deal, Seat seat) {
  HandFacts facts;
  for (Card card = 0; card < 52; ++card) {
    if (deal.owner(card) != seat) continue;
    ++facts.lengths[suit_of(card)];
    const int rank = rank_of(card);
    if (rank > 10) facts.hcp = static_cast<std::uint8_t>(facts.hcp + rank - 10);
  }
  std::array<std::uint8_t, 4> shape = facts.lengths;
  std::sort(shape.begin(), shape.end(), std::greater<>());
  facts.balanced = (shape[0] == 4 && shape[1] == 3) ||
                   (shape[0] == 4 && shape[1] == 4 && shape[2] == 3) ||
                   (shape[0] == 5 && shape[1] == 3 && shape[2] == 3);
  return facts;
}

}  // namespace dravenor
