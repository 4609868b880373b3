/*
 * Checks the bridge rules on text and small values, without reading a file: calls and result
 * tokens are parsed, calls are turned into indices and back, auctions are compared, and seats are
 * found from names. Most tests walk a table of cases and name the current one with SCOPED_TRACE,
 * so a failure says which token or player it was. Failures of the parsers are checked through the
 * box text and title of their Status, which makes those wordings part of what must stay the same.
 */
#include "bridge.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace dravenor {
namespace {

using testing::CollectingNotifier;

// One token and all the fields it should give. Pass, double and redouble carry no level or strain,
// so their rows expect the level 0 and the strain 'X'.
struct BidCase {
  const char* token;
  bool pass, dbl, rdbl, alert;
  int level;
  char strain;
};

TEST(ParseBid, ReadsCallsAndAlerts) {
  const BidCase cases[] = {
      {"1N", false, false, false, false, 1, 'N'},
      {"1N!", false, false, false, true, 1, 'N'},
      {"1N!x", false, false, false, true, 1, 'N'},  // anything after the '!' is ignored
      {"7S", false, false, false, false, 7, 'S'},
      {"p", true, false, false, false, 0, 'X'},
      {"p!", true, false, false, true, 0, 'X'},
      {"d", false, true, false, false, 0, 'X'},
      {"r", false, false, true, false, 0, 'X'},
      {"1n", false, false, false, false, 1, 'n'},  // the strain is taken as found
      {"1", false, false, false, false, 1, '\0'},
  };
  for (const BidCase& c : cases) {
    SCOPED_TRACE(c.token);
    Bid bid;
    // ASSERT rather than EXPECT: after a failed parse the fields below would say nothing, so the
    // test stops here.
    ASSERT_TRUE(parse_bid(c.token, bid).ok());
    EXPECT_EQ(bid.pass, c.pass);
    EXPECT_EQ(bid.dbl, c.dbl);
    EXPECT_EQ(bid.rdbl, c.rdbl);
    EXPECT_EQ(bid.alert, c.alert);
    EXPECT_EQ(bid.level, c.level);
    EXPECT_EQ(bid.strain, c.strain);
  }
}

// Two kinds of refusal are told apart. A token that starts no known call gives "unknown bid" with
// the token itself as the title; a call followed by something other than '!' gives the second
// message, whether the call is a bid, as in "1N?", or a pass, as in "px".
TEST(ParseBid, RejectsMalformedTokensWithTheirBoxes) {
  struct Case {
    const char* token;
    const char* box_text;
    const char* box_title;
  };
  const Case cases[] = {
      {"P", "unknown bid", "P"},
      {"D", "unknown bid", "D"},
      {"R", "unknown bid", "R"},
      {"8C", "unknown bid", "8C"},
      {"0C", "unknown bid", "0C"},
      {"", "unknown bid", ""},
      {"1N?", "Error", "Bix[index] != '!'"},
      {"px", "Error", "Bix[index] != '!'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    Bid bid;
    const Status s = parse_bid(c.token, bid);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.code(), Status::Code::kBadInput);
    EXPECT_EQ(s.box_text(), c.box_text);
    EXPECT_EQ(s.box_title(), c.box_title);
  }
}

// Auctions are compared call by call with this equality, so an alert must not split otherwise
// equal starts. The strain's case does count: "1n" is kept as found and differs from "1N".
TEST(Bid, EqualityIgnoresTheAlert) {
  Bid plain, alerted, lower;
  ASSERT_TRUE(parse_bid("1N", plain).ok());
  ASSERT_TRUE(parse_bid("1N!", alerted).ok());
  ASSERT_TRUE(parse_bid("1n", lower).ok());
  EXPECT_TRUE(plain == alerted);
  EXPECT_FALSE(plain == lower);
}

// A token reads as level, strain, declarer, doubling and result: "4SEx-2" is four spades by East,
// doubled, two down, giving doubled 1 and result -2. A passed-out board has level 0, with 'P' as
// both strain and declarer.
TEST(Contract, ReadsResultTokens) {
  struct Case {
    const char* token;
    int level;
    char strain, declarer;
    int doubled, result;
  };
  const Case cases[] = {
      {"3NN=", 3, 'N', 'N', 0, 0},
      {"4SEx-2", 4, 'S', 'E', 1, -2},
      {"2HSxx+1", 2, 'H', 'S', 2, 1},
      {"7NWxx+13", 7, 'N', 'W', 2, 13},
      {"P", 0, 'P', 'P', 0, 0},
      {"PASS", 0, 'P', 'P', 0, 0},
      {"1CN+", 1, 'C', 'N', 0, 0},           // no digit after the sign reads 0
      {"1CN-12345", 1, 'C', 'N', 0, -1234},  // at most four characters are read
      {"1CN+99999999999", 1, 'C', 'N', 0, 9999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    Status s;
    // A constructor can't return a Status, so it comes back through `s`, which has to be checked
    // before the fields are used.
    const Contract k(c.token, "f.lin", s);
    ASSERT_TRUE(s.ok()) << s.ToString();
    EXPECT_EQ(k.level, c.level);
    EXPECT_EQ(k.strain, c.strain);
    EXPECT_EQ(k.declarer, c.declarer);
    EXPECT_EQ(k.doubled, c.doubled);
    EXPECT_EQ(k.result, c.result);
    // The result token tells nothing about the score, the player's seat or the auction, so these
    // three must still hold their starting values.
    EXPECT_EQ(k.imps, 0.0f);
    EXPECT_EQ(k.player_seat, kNotAtTable);
    EXPECT_TRUE(k.auction.empty());
  }
}

TEST(Contract, RejectsMalformedResults) {
  // Only a lower-case x marks a double; a token must say how the contract went.
  for (const char* token : {"3NN", "4SEx", "4SEX-2", "3NNxx", "3NN?1", "3N", "3", "4SExxx-1"}) {
    // "4SExxx-1" fails because at most two x's are doubling, which leaves the third where the
    // result should begin.
    SCOPED_TRACE(token);
    Status s;
    const Contract k(token, "club.lin", s);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.box_text(), "club.lin");
    EXPECT_EQ(s.box_title(), "problem contract");
    EXPECT_EQ(s.file(), "club.lin");
  }
}

// Bids take five indices a level in the order C, D, H, S, N, so 2C is 1 * 5 + 0 = 5 and 7N is 6 *
// 5 + 4 = 34. Pass, double and redouble follow as 35 to 37.
TEST(CallIndex, RoundTripsEveryIndex) {
  CollectingNotifier notices;
  for (CallIndex i = 0; i < kNumCalls; ++i) {
    const IndexedCall call = to_index(bid_from_index(i, notices));
    EXPECT_FALSE(call.odd_strain);
    EXPECT_EQ(call_name(call.index), call_name(i));
  }
  // Each index in the loop is valid, so converting it back must not have raised a notice.
  EXPECT_TRUE(notices.notices.empty());
  EXPECT_EQ(call_name(0), "1C");
  EXPECT_EQ(call_name(4), "1N");
  EXPECT_EQ(call_name(5), "2C");
  EXPECT_EQ(call_name(34), "7N");
  EXPECT_EQ(call_name(35), "P");
  EXPECT_EQ(call_name(36), "X");
  EXPECT_EQ(call_name(37), "XX");
  EXPECT_EQ(call_name(38), "");
}

// A strain that isn't one of the five capitals still gets an index, that of clubs at its level,
// with a flag beside it: "3n" becomes 2 * 5 + 0 = 10 and "7x" becomes 6 * 5 + 0 = 30.
TEST(CallIndex, OddStrainsAreFlaggedAndOddIndicesNoticed) {
  const std::pair<const char*, CallIndex> odd[] = {{"3n", 10}, {"1", 0}, {"7x", 30}};
  for (const auto& [token, index] : odd) {
    Bid bid;
    ASSERT_TRUE(parse_bid(token, bid).ok());
    const IndexedCall call = to_index(bid);
    EXPECT_TRUE(call.odd_strain) << token;
    EXPECT_EQ(call.index, index) << token;
  }
  CollectingNotifier notices;
  // 38 is the first index past redouble; it gives a default Bid and one notice instead of a failed
  // Status.
  const Bid none = bid_from_index(38, notices);
  EXPECT_TRUE(none == Bid());
  EXPECT_EQ(notices.notices, (std::vector<testing::Notice>{{"Error", "Unknown bid index."}}));
}

// The empty auction is a prefix of each auction, itself included, and a longer auction is never a
// prefix of a shorter one. Index 4 is 1N and 35 is a pass.
TEST(IsPrefixOf, ComparesCallByCall) {
  CollectingNotifier n;
  const Auction one_nt_pass = {bid_from_index(4, n), bid_from_index(35, n)};
  const Auction one_nt = {bid_from_index(4, n)};
  Auction alerted = one_nt_pass;
  alerted[0].alert = true;
  EXPECT_TRUE(is_prefix_of({}, {}));
  EXPECT_TRUE(is_prefix_of({}, one_nt));
  EXPECT_TRUE(is_prefix_of(one_nt, one_nt_pass));
  EXPECT_TRUE(is_prefix_of(one_nt, alerted));
  EXPECT_FALSE(is_prefix_of(one_nt_pass, one_nt));
  EXPECT_FALSE(is_prefix_of({bid_from_index(0, n)}, one_nt_pass));
}

TEST(RoleOf, CountsSeatsClockwiseFromThePlayer) {
  // Each row lists the roles of North, East, South and West in turn. The role is (seat - player +
  // 4) % 4, so with East as the player, North is (0 - 1 + 4) % 4 = 3 and West, the partner, is 2.
  const Role from_north[4] = {0, 1, 2, 3};
  const Role from_east[4] = {3, 0, 1, 2};
  const Role from_south[4] = {2, 3, 0, 1};
  for (Seat s = 0; s < 4; ++s) {
    EXPECT_EQ(role_of(s, kNorth), from_north[s]);
    EXPECT_EQ(role_of(s, kEast), from_east[s]);
    EXPECT_EQ(role_of(s, kSouth), from_south[s]);
  }
}

// An empty name sets no condition. A partner must sit opposite the player, and an opponent in one
// of the two seats beside him, in either order: with "cy" South, "ann" fits as partner but not as
// opponent.
TEST(FindPlayerSeat, ChecksPartnerAndOpponents) {
  const std::vector<std::string> names = {"ann", "bob", "cy", "dee"};  // N, E, S, W
  struct Case {
    const char *player, *partner, *opponent1, *opponent2;
    Seat expected;
  };
  const Case cases[] = {
      {"cy", "", "", "", kSouth},          {"cy", "ann", "", "", kSouth},
      {"cy", "bob", "", "", kNotAtTable},  {"cy", "", "dee", "bob", kSouth},
      {"cy", "", "ann", "", kNotAtTable},  {"cy", "", "", "ann", kNotAtTable},
      {"cy", "", "bob", "bob", kSouth},  // both opponents may name the same seat
      {"zed", "", "", "", kNotAtTable},    {"Cy", "", "", "", kNotAtTable},
      {"ann", "cy", "bob", "dee", kNorth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.player) + "/" + c.partner + "/" + c.opponent1 + "/" + c.opponent2);
    EXPECT_EQ(find_player_seat({c.player, c.partner, c.opponent1, c.opponent2}, names), c.expected);
  }
  // The first seat that carries the name wins.
  EXPECT_EQ(find_player_seat({"x", "", "", ""}, {"y", "x", "z", "x"}), kEast);
}

// Both spellings are tried against tables stored in either one, so the comparison must bring both
// sides to a common form. That form may change the encoding alone: case, accents and the number of
// blanks still tell names apart.
TEST(FindPlayerSeat, ANameInEitherSpellingIsTheSameName) {
  // "B. Sträter" and "Jäger" as older files store them (Latin-1) and as a terminal types them
  // (UTF-8).
  const std::string latin1 = "B. Str\xe4ter", utf8 = "B. Str\xc3\xa4ter";
  const std::string jager_latin1 = "J\xe4ger", jager_utf8 = "J\xc3\xa4ger";
  const std::vector<std::string> stored_latin1 = {latin1, "bob", "cy", jager_latin1};
  const std::vector<std::string> stored_utf8 = {utf8, "bob", "cy", jager_utf8};
  struct Case {
    Players players;
    Seat expected;
  };
  const Case cases[] = {
      {{utf8, "", "", ""}, kNorth},
      {{latin1, "", "", ""}, kNorth},
      {{"cy", utf8, "", ""}, kSouth},
      {{"cy", latin1, jager_utf8, ""}, kSouth},
      {{"cy", "", jager_latin1, "bob"}, kSouth},
      {{"b. str\xc3\xa4ter", "", "", ""}, kNotAtTable},  // case still counts
      {{"B. Strater", "", "", ""}, kNotAtTable},         // and the letter itself
      {{"B.  Str\xe4ter", "", "", ""}, kNotAtTable},     // and the blanks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.players.player + "/" + c.players.partner + "/" + c.players.opponent1);
    EXPECT_EQ(find_player_seat(c.players, stored_latin1), c.expected);
    EXPECT_EQ(find_player_seat(c.players, stored_utf8), c.expected);
  }
}

}  // namespace
}  // namespace dravenor
