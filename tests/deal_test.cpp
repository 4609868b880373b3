// The cards of a board: LIN hands read, the PBN form written, and the facts of a hand.
#include "deal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ascii.h"

namespace dravenor {
namespace {

// A deal used throughout, its hands South, West, North, East as a LIN file writes them.
constexpr const char* kHands =
    "S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C,ST43HT543D62CJ984";

TEST(Deal, ReadsLinHandsBySeatAndWritesPbn) {
  Deal deal;
  ASSERT_TRUE(parse_lin_deal(kHands, deal));
  EXPECT_EQ(pbn_hand(deal, kSouth), "9.A6.AJ5.AKQT762");
  EXPECT_EQ(pbn_hand(deal, kWest), "AKQ865.9.8743.53");
  EXPECT_EQ(pbn_hand(deal, kNorth), "J72.KQJ872.KQT9.");
  EXPECT_EQ(pbn_deal(deal),
            "N:J72.KQJ872.KQT9. T43.T543.62.J984 9.A6.AJ5.AKQT762 AKQ865.9.8743.53");
  EXPECT_EQ(deal.owner(parse_card("SA")), kWest);
  EXPECT_EQ(deal.holding(kNorth, kSpades), (1u << 11) | (1u << 7) | (1u << 2));
}

TEST(Deal, TheFourthHandMayBeLeftOutAndLettersMayBeSmall) {
  Deal full, three, empty_fourth, lower;
  ASSERT_TRUE(parse_lin_deal(kHands, full));
  ASSERT_TRUE(parse_lin_deal("S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C", three));
  ASSERT_TRUE(
      parse_lin_deal("S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C,", empty_fourth));
  ASSERT_TRUE(parse_lin_deal(
      "s9ha6daj5cakqt762,sakq865h9d8743c53,sj72hkqj872dkqt9c,st43ht543d62cj984,", lower));
  EXPECT_EQ(three, full);
  EXPECT_EQ(empty_fourth, full);
  EXPECT_EQ(lower, full);
}

TEST(Deal, InvalidDealsAreRefused) {
  const char* const cases[] = {
      "",                                                        // no cards
      "S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,,ST43HT543D62CJ984",  // a middle hand empty
      "S9HA6DAJ5CAKQT76,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C,ST43HT543D62CJ9842",  // 12 and 14
      "S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C,ST43HT543D62CJ98",   // fourth short
      "S9HA6DAJ5CAKQT762,S9KQ865H9D8743C53,SJ72HKQJ872DKQT9C",                    // a card twice
      "S9HA6DAJ5CAKQT7622,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C",  // a card twice in a hand of 13
      "9HA6DAJ5CAKQT762S,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C",   // rank before a suit
      "2S9HA6DAJ5CAKQT76,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C",   // the two before a suit
      "2S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C",  // ... and 13 cards after it
      "S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C,ST43HT543D62CJ984,SA",  // a fifth hand
      "S9HA6DAJ5CAKQ1062,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C",  // "10" for the ten
      "S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C,ST43HT543D62CJ984X",  // a stray letter
      "S9HA6DAJ5CAKQT762,9SAKQ865HD8743C53,SJ72HKQJ872DKQT9C",  // rank before a later hand's suit
      "S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C,ST43HT543D62CJ984,,X",  // after 4
  };
  for (const char* hands : cases) {
    Deal deal;
    deal.packed.fill(0xAA);
    EXPECT_FALSE(parse_lin_deal(hands, deal)) << hands;
    EXPECT_EQ(deal.packed[0], 0xAA) << "a refused deal leaves the deal alone: " << hands;
  }
}

// The hands as the reading is described, card by card, to hold the fast reading to: the hands
// split at commas, every card looked up in turn.
std::optional<Deal> deal_card_by_card(std::string_view hands) {
  std::vector<std::string_view> parts;
  for (std::size_t from = 0;;) {
    const std::size_t comma = hands.find(',', from);
    parts.push_back(hands.substr(from, comma == std::string_view::npos ? comma : comma - from));
    if (comma == std::string_view::npos) break;
    from = comma + 1;
  }
  for (std::size_t i = 4; i < parts.size(); ++i) {
    if (!parts[i].empty()) return std::nullopt;
  }
  parts.resize(4);
  constexpr Seat kInOrder[4] = {kSouth, kWest, kNorth, kEast};
  std::array<int, 52> owner;
  owner.fill(-1);
  std::array<int, 4> held{};
  for (int h = 0; h < 4; ++h) {
    int suit = -1;
    for (const char c : parts[h]) {
      const std::string_view suits = "SHDCshdc", ranks = "AKQJT98765432akqjt98765432";
      if (suits.find(c) != std::string_view::npos) {
        suit = static_cast<int>(suits.find(c) % 4);
      } else if (ranks.find(c) != std::string_view::npos && suit >= 0) {
        const int card = suit * 13 + static_cast<int>(ranks.find(c) % 13);
        if (owner[card] >= 0) return std::nullopt;
        owner[card] = h;
        ++held[h];
      } else {
        return std::nullopt;
      }
    }
  }
  if (held[0] != 13 || held[1] != 13 || held[2] != 13 || (held[3] != 13 && held[3] != 0)) {
    return std::nullopt;
  }
  Deal deal;
  for (int card = 0; card < 52; ++card) {
    deal.set_owner(static_cast<Card>(card), kInOrder[owner[card] < 0 ? 3 : owner[card]]);
  }
  return deal;
}

TEST(Deal, ReadsAsCardByCardWouldOnWrittenAndBrokenHands) {
  // Shuffled deals written as files write them and otherwise (suits in any order or twice, small
  // letters, the fourth hand left out), each then broken by a character changed, dropped or
  // added.
  std::mt19937 random(29);
  const std::string alphabet = "SHDCshdcAKQJT98765432akqjt1X, ";
  int refused = 0;
  for (int n = 0; n < 4000; ++n) {
    std::array<Card, 52> cards;
    for (int c = 0; c < 52; ++c) cards[c] = static_cast<Card>(c);
    std::shuffle(cards.begin(), cards.end(), random);
    std::string text;
    const int hands_written = random() % 3 == 0 ? 3 : 4;
    for (int h = 0; h < hands_written; ++h) {
      if (h > 0) text += ',';
      std::sort(cards.begin() + 13 * h, cards.begin() + 13 * h + 13);
      int suit = -1;
      for (int i = 13 * h; i < 13 * h + 13; ++i) {
        const Card card = cards[i];
        if (suit_of(card) != suit || random() % 8 == 0) {
          suit = suit_of(card);
          text += kSuitLetters[suit];
        }
        text += kRankLetters[card % 13];
      }
    }
    if (random() % 4 == 0) {
      for (char& c : text) c = ascii_lower(c);
    }
    if (random() % 4 == 0) text += std::string(random() % 3, ',');
    const std::optional<Deal> whole = deal_card_by_card(text);
    ASSERT_TRUE(whole.has_value()) << text;
    Deal deal;
    ASSERT_TRUE(parse_lin_deal(text, deal)) << text;
    ASSERT_EQ(deal, *whole) << text;

    std::string broken = text;
    const std::size_t at = random() % (broken.size() + 1);
    const char c = alphabet[random() % alphabet.size()];
    switch (random() % 3) {
      case 0:
        if (at < broken.size()) broken[at] = c;
        break;
      case 1:
        if (at < broken.size()) broken.erase(at, 1);
        break;
      default: broken.insert(at, 1, c);
    }
    const std::optional<Deal> expected = deal_card_by_card(broken);
    Deal read;
    read.packed.fill(0xAA);
    ASSERT_EQ(parse_lin_deal(broken, read), expected.has_value()) << broken;
    if (expected) {
      ASSERT_EQ(read, *expected) << broken;
    } else {
      ++refused;
      ASSERT_EQ(read.packed[0], 0xAA) << broken;
    }
  }
  EXPECT_GT(refused, 1000);  // most changes break a deal
}

TEST(Deal, Cards) {
  EXPECT_EQ(card_name(parse_card("SA")), "SA");
  EXPECT_EQ(card_name(parse_card("hq")), "HQ");
  EXPECT_EQ(card_name(parse_card("Dt")), "DT");
  EXPECT_EQ(card_name(parse_card("C2x")), "C2");
  EXPECT_EQ(parse_card("SA"), 0);
  EXPECT_EQ(parse_card("C2"), 51);
  for (const char* bad : {"", "S", "X5", "S1", "S0", "SX"})
    EXPECT_EQ(parse_card(bad), kNoCard) << bad;
  // Every two bytes: a card exactly where they are a suit letter and a rank letter, in either
  // case, and then the card they name.
  const std::string suits = "SHDC", ranks = "AKQJT98765432";
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const char token[2] = {static_cast<char>(a), static_cast<char>(b)};
      const std::size_t suit = suits.find(ascii_upper(token[0]));
      const std::size_t rank = ranks.find(ascii_upper(token[1]));
      const bool card = suit != std::string::npos && rank != std::string::npos;
      ASSERT_EQ(parse_card(std::string_view(token, 2)),
                card ? static_cast<Card>(13 * suit + rank) : kNoCard)
          << a << " " << b;
    }
  }
}

TEST(Deal, HandFacts) {
  Deal deal;
  ASSERT_TRUE(parse_lin_deal(kHands, deal));
  struct Case {
    Seat seat;
    int hcp;
    std::array<std::uint8_t, 4> lengths;
    bool balanced;
  };
  const Case cases[] = {
      {kSouth, 4 + 4 + 1 + 4 + 3 + 2, {1, 2, 3, 7}, false},
      {kWest, 9, {6, 1, 4, 2}, false},
      {kNorth, 1 + 6 + 5, {3, 6, 4, 0}, false},
      {kEast, 1, {3, 4, 2, 4}, true},
  };
  for (const Case& c : cases) {
    const HandFacts facts = hand_facts(deal, c.seat);
    EXPECT_EQ(facts.hcp, c.hcp) << c.seat;
    EXPECT_EQ(facts.lengths, c.lengths) << c.seat;
    EXPECT_EQ(facts.balanced, c.balanced) << c.seat;
  }
}

TEST(Deal, TheFourHandsAtOnceAreEachHandAlone) {
  // Shuffled deals, and the cards dealt out unevenly as a Deal can hold them.
  std::mt19937 random(17);
  std::vector<Deal> deals;
  for (int n = 0; n < 2000; ++n) {
    std::array<Card, 52> cards;
    for (int c = 0; c < 52; ++c) cards[c] = static_cast<Card>(c);
    std::shuffle(cards.begin(), cards.end(), random);
    Deal deal;
    for (int c = 0; c < 52; ++c) deal.set_owner(cards[c], static_cast<Seat>(c / 13));
    deals.push_back(deal);
  }
  for (Seat seat = 0; seat < 4; ++seat) {
    Deal one_hand;
    for (int c = 0; c < 52; ++c) one_hand.set_owner(static_cast<Card>(c), seat);
    deals.push_back(one_hand);
  }
  for (const Deal& deal : deals) {
    const std::array<HandFacts, 4> all = seat_facts(deal);
    for (Seat seat = 0; seat < 4; ++seat) {
      const HandFacts alone = hand_facts(deal, seat);
      ASSERT_EQ(all[seat].hcp, alone.hcp) << pbn_deal(deal) << " seat " << seat;
      ASSERT_EQ(all[seat].lengths, alone.lengths) << pbn_deal(deal) << " seat " << seat;
      ASSERT_EQ(all[seat].balanced, alone.balanced) << pbn_deal(deal) << " seat " << seat;
    }
  }
  EXPECT_EQ(seat_facts(deals.back())[kWest].hcp, 40);
}

TEST(Deal, BalancedShapes) {
  // Deal the suits round so that `seat` gets the lengths asked for, the rest to the others.
  const auto with_lengths = [](std::array<int, 4> lengths) {
    Deal deal;
    for (int suit = 0; suit < 4; ++suit) {
      for (int i = 0; i < 13; ++i) {
        const Card card = static_cast<Card>(suit * 13 + i);
        deal.set_owner(card, i < lengths[suit] ? kNorth : kEast);
      }
    }
    return hand_facts(deal, kNorth).balanced;
  };
  EXPECT_TRUE(with_lengths({4, 3, 3, 3}));
  EXPECT_TRUE(with_lengths({3, 3, 3, 4}));
  EXPECT_TRUE(with_lengths({2, 4, 4, 3}));
  EXPECT_TRUE(with_lengths({3, 2, 5, 3}));
  EXPECT_FALSE(with_lengths({4, 4, 4, 1}));
  EXPECT_FALSE(with_lengths({5, 4, 2, 2}));
  EXPECT_FALSE(with_lengths({6, 3, 2, 2}));
  EXPECT_FALSE(with_lengths({5, 4, 3, 1}));
  // Every shape of thirteen cards: balanced exactly when, longest suit first, it reads 4-3-3-3,
  // 4-4-3-2 or 5-3-3-2.
  for (int s = 0; s <= 13; ++s) {
    for (int h = 0; s + h <= 13; ++h) {
      for (int d = 0; s + h + d <= 13; ++d) {
        std::array<int, 4> lengths = {s, h, d, 13 - s - h - d};
        const bool balanced = with_lengths(lengths);
        std::sort(lengths.rbegin(), lengths.rend());
        const bool expected = lengths == std::array<int, 4>{4, 3, 3, 3} ||
                              lengths == std::array<int, 4>{4, 4, 3, 2} ||
                              lengths == std::array<int, 4>{5, 3, 3, 2};
        EXPECT_EQ(balanced, expected) << s << "-" << h << "-" << d << "-" << 13 - s - h - d;
      }
    }
  }
}

}  // namespace
}  // namespace dravenor
