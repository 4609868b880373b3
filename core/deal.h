// The cards of a board: which of the four hands holds each of the 52 cards, read from a LIN `md`
// value and written in the PBN form, and the facts of a hand that a player judges a call by
// (high-card points, suit lengths, a balanced shape).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "ascii.h"
#include "bridge.h"

namespace dravenor {

// Suits in the order bridge writes hands (and the double-dummy solver numbers them): spades 0,
// hearts 1, diamonds 2, clubs 3.
inline constexpr int kSpades = 0, kHearts = 1, kDiamonds = 2, kClubs = 3;
inline constexpr char kSuitLetters[4] = {'S', 'H', 'D', 'C'};
// Ranks from the ace down, as hands are written.
inline constexpr char kRankLetters[13] = {'A', 'K', 'Q', 'J', 'T', '9', '8',
                                          '7', '6', '5', '4', '3', '2'};

// A card 0..51: suit * 13 + its place in kRankLetters, so 0 is the ace of spades, 12 the two of
// spades and 51 the two of clubs.
using Card = std::uint8_t;
inline constexpr Card kNoCard = 0xFF;

constexpr int suit_of(Card card) { return card / 13; }
// The rank as a number 2..14 (14 the ace).
constexpr int rank_of(Card card) { return 14 - card % 13; }
constexpr Card make_card(int suit, int rank) { return static_cast<Card>(suit * 13 + (14 - rank)); }

// "SK", "H2", "CT": the suit letter and the rank letter.
std::string card_name(Card card);

// The card a LIN card token names: a suit letter and a rank letter, in either case ("SK", "hq",
// "D2"); anything after the two characters is ignored. kNoCard for any other token.
Card parse_card(std::string_view token);

// What each character is in a card's two letters (a suit letter and a rank letter, in either
// case): `suit` gives a suit letter's first card (13 * the suit), `place` a rank letter's place in
// kRankLetters; anything else is kNotLetter.
struct CardLetterTable {
  static constexpr std::uint8_t kNotLetter = 0x80;
  std::uint8_t suit[256];
  std::uint8_t place[256];
  constexpr CardLetterTable() : suit{}, place{} {
    for (int c = 0; c < 256; ++c) suit[c] = place[c] = kNotLetter;
    for (int s = 0; s < 4; ++s) {
      for (const char letter : {kSuitLetters[s], ascii_lower(kSuitLetters[s])})
        suit[static_cast<unsigned char>(letter)] = static_cast<std::uint8_t>(13 * s);
    }
    for (int r = 0; r < 13; ++r) {
      for (const char letter : {kRankLetters[r], ascii_lower(kRankLetters[r])})
        place[static_cast<unsigned char>(letter)] = static_cast<std::uint8_t>(r);
    }
  }
};
inline constexpr CardLetterTable kCardLetterTable;

// The card the letters `suit` and `rank` name, as parse_card reads them; kNoCard for any other.
// Inline, since the play of a board is read card after card.
inline Card card_of_letters(char suit, char rank) {
  const std::uint8_t s = kCardLetterTable.suit[static_cast<unsigned char>(suit)];
  const std::uint8_t r = kCardLetterTable.place[static_cast<unsigned char>(rank)];
  return (s | r) & CardLetterTable::kNotLetter ? kNoCard : static_cast<Card>(s + r);
}

// The four hands of a board, two bits a card: the seat (N 0, E 1, S 2, W 3) holding it. These
// 13 bytes are the deal's identity: two tables that played the same cards have the same bytes.
struct Deal {
  std::array<std::uint8_t, 13> packed{};

  Seat owner(Card card) const { return (packed[card / 4] >> (2 * (card % 4))) & 3; }
  void set_owner(Card card, Seat seat) {
    std::uint8_t& byte = packed[card / 4];
    const int shift = 2 * (card % 4);
    byte = static_cast<std::uint8_t>((byte & ~(3 << shift)) | ((seat & 3) << shift));
  }
  // The ranks `seat` holds in `suit` as a bit mask: bit r for rank r (2..14).
  std::uint32_t holding(Seat seat, int suit) const;

  friend bool operator==(const Deal&, const Deal&) = default;
};

// Reads the hands of a LIN `md` value, the part after its dealer digit: hands South, West, North,
// East separated by commas, each a run of suit letters, each followed by the ranks held in that
// suit (letters and ranks in either case). A missing or empty fourth hand holds the cards the
// other three lack. True, with `deal` set, when the four hands hold 13 cards each and all 52
// cards differ; false for anything else (a stray character, a card twice, a short hand, a fifth
// hand that is not empty).
bool parse_lin_deal(std::string_view hands, Deal& deal);

// `seat`'s hand in the PBN form: the suits spades to clubs separated by dots, each its ranks from
// the ace down ("AK2.QJ3.T98.7654", a void as nothing between the dots).
std::string pbn_hand(const Deal& deal, Seat seat);

// The whole deal in the PBN form of a Deal tag: "N:" and the hands of North, East, South and
// West separated by blanks.
std::string pbn_deal(const Deal& deal);

// Append pbn_deal(deal), and the hands clockwise from `first` after "<first's letter>:" as a
// Deal tag may also give them ("E:" and East, South, West, North), to `out`.
void append_pbn_deal(std::string& out, const Deal& deal, Seat first = kNorth);
// The same written at `p`, which has room for kMostPbnDealBytes (the largest hand a Deal can
// hold is every card, with its three dots and a blank, and a suit's last eight bytes may be
// stored past its letters); the end of the text.
inline constexpr std::size_t kMostPbnDealBytes = 4 * (52 + 3 + 1) + 2 + 8;
char* put_pbn_deal(char* p, const Deal& deal, Seat first = kNorth);

// What a hand looks like to the player who holds it.
struct HandFacts {
  std::uint8_t hcp = 0;                   // high-card points: ace 4, king 3, queen 2, jack 1
  std::array<std::uint8_t, 4> lengths{};  // spades, hearts, diamonds, clubs
  bool balanced = false;                  // the shape 4-3-3-3, 4-4-3-2 or 5-3-3-2 in any suits
};

HandFacts hand_facts(const Deal& deal, Seat seat);

// The facts of every seat's hand, indexed by Seat, found in one pass over the deal.
std::array<HandFacts, 4> seat_facts(const Deal& deal);

// The high-card points of each seat's hand, indexed by Seat.
std::array<std::uint8_t, 4> high_card_points(const Deal& deal);

}  // namespace dravenor
