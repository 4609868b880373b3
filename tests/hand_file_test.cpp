#include "hand_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "lin_fields.h"
#include "lin_file.h"
#include "test_support.h"

namespace dravenor {
namespace {

Auction calls(const std::string& text) {
  Auction auction;
  std::istringstream in(text);
  for (std::string call; in >> call;) EXPECT_TRUE(parse_call(call, auction.emplace_back()));
  return auction;
}

TEST(HandFile, TheAuctionGivesTheContractAndItsDeclarer) {
  struct Case {
    const char* calls;
    Seat dealer;
    const char* contract;  // TableResult::contract_text, "" when there is none
    Seat declarer;
  };
  const Case cases[] = {
      // South bids the game, North named hearts first: North declares.
      {"1H p 2C 2S 3H p 4H p p p", kNorth, "4H", kNorth},
      // East's cue bid of the suit is East-West's, not North-South's.
      {"1H 2H p 3H 4H p p p", kNorth, "4H", kNorth},
      {"1S d r p p p", kEast, "1SXX", kEast},
      {"1N p 2C d p p p", kWest, "2CX", kEast},
      {"p p p p", kSouth, "Pass", -1},
      // Not over, or broken: a call after the end, a double of partner's bid, an insufficient
      // bid, a redouble of nothing.
      {"1S p p", kNorth, "", -1},
      {"1N p p p 2C", kNorth, "", -1},
      {"1S p d p p p", kNorth, "", -1},
      {"2S 1H p p p", kNorth, "", -1},
      {"1S r p p p", kNorth, "", -1},
      {"", kNorth, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.calls);
    const std::optional<TableResult> result = contract_of(calls(c.calls), c.dealer);
    EXPECT_EQ(result ? result->contract_text() : std::string(), c.contract);
    if (result && result->is_contract()) {
      EXPECT_EQ(result->declarer, c.declarer);
    }
  }
}

std::vector<Card> cards(const std::string& text) {
  std::vector<Card> played;
  std::istringstream in(text);
  for (std::string card; in >> card;) played.push_back(parse_card(card));
  return played;
}

TableResult contract(int level, char strain, Seat declarer) {
  TableResult r;
  r.kind = TableResult::Kind::kContract;
  r.level = static_cast<std::uint8_t>(level);
  r.strain = strain;
  r.declarer = static_cast<std::int8_t>(declarer);
  return r;
}

TEST(HandFile, TheTricksComeFromThePlayAndTheClaim) {
  Deal some;  // South, West, North, East as testing::kSomeDeal gives them
  ASSERT_TRUE(parse_lin_deal(testing::kSomeDeal, some));
  // East leads the ten of spades to West's ace; West's king is ruffed by South.
  const std::string two_tricks = "ST S9 SA S2 SK S7 S3 H6";
  Deal whole;  // South every diamond, West every club, North every spade, East every heart
  ASSERT_TRUE(parse_lin_deal("DAKQJT98765432,CAKQJT98765432,SAKQJT98765432,HAKQJT98765432", whole));
  // East leads the hearts; North ruffs the first and draws the spades: 13 tricks in spades,
  // none in no trump, where East's hearts run.
  std::string ruffed = "HA DA CA S2";
  std::string run;
  const std::string spades = "AKQJT9876543", others = "KQJT98765432";
  for (std::size_t i = 0; i < 12; ++i) {
    ruffed +=
        std::string(" S") + spades[i] + " H" + others[i] + " D" + others[i] + " C" + others[i];
  }
  for (const char rank : std::string("AKQJT98765432")) {
    run += std::string(" H") + rank + " D" + rank + " C" + rank + " S" + rank;
  }
  struct Case {
    const char* what;
    const Deal& deal;
    TableResult contract;
    std::string play;
    std::optional<int> claim;
    std::optional<int> tricks;
  };
  const Case cases[] = {
      {"a trick each, a claim of ten", some, contract(4, 'H', kNorth), two_tricks, 10, 10},
      {"no claim before the end", some, contract(4, 'H', kNorth), two_tricks, {}, {}},
      {"a claim below the tricks won", some, contract(4, 'H', kNorth), two_tricks, 0, {}},
      {"a claim beyond the tricks left", some, contract(4, 'H', kNorth), two_tricks, 13, {}},
      {"twelve of thirteen", some, contract(4, 'H', kNorth), two_tricks, 12, 12},
      {"no trumps: West's king wins, twelve are too many",
       some,
       contract(4, 'N', kNorth),
       two_tricks,
       12,
       {}},
      {"North does not follow to spades",
       some,
       contract(4, 'H', kNorth),
       "ST S9 SA S2 SK HK S3 H6",
       10,
       {}},
      {"West's card led by East", some, contract(4, 'H', kNorth), "SA", 10, {}},
      {"all thirteen ruffed and drawn", whole, contract(7, 'S', kNorth), ruffed, {}, 13},
      {"all thirteen to the hearts", whole, contract(7, 'N', kNorth), run.substr(1), {}, 0},
      {"a claim after the end", whole, contract(7, 'S', kNorth), ruffed, 12, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tricks_of(c.deal, c.contract, cards(c.play), c.claim), c.tricks);
  }
}

// A hand file as BBO writes it: the names South, West, North, East; North deals (3); the play
// stops with a claim of ten tricks.
constexpr const char* kHandFile =
    "pn|sam,x,pard,y|st||md|3S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C,|rh||ah|"
    "Board 7|sv|n|mb|1H|mb|P|mb|2C|mb|2S|mb|3H|mb|P|mb|4H|mb|P|mb|P|mb|P|pg||pc|ST|pc|S9|pc|SA|"
    "pc|s2|pg||pc|SK|pc|S7|pc|S3|pc|H6|pg||mc|10|\n";

TEST(HandFile, ReadsABoardWithAClaimAndLeavesOutWhatCannotBeScored) {
  LinFile file;
  read_hand_file(kHandFile, "h.lin", {"sam", "", "", ""}, file);
  ASSERT_EQ(file.boards.size(), 1u);
  EXPECT_TRUE(file.against_par);
  EXPECT_EQ(file.num_boards, 1);
  EXPECT_EQ(file_kind(file), "against-par");
  const TableResult result = table_result(file.boards[0]);
  EXPECT_EQ(result.contract_text(), "4H");
  EXPECT_EQ(result.declarer, kNorth);
  EXPECT_EQ(result.tricks, 10);
  EXPECT_EQ(file.boards[0].player_seat, kSouth);
  EXPECT_EQ(file.boards[0].dealer, kNorth);
  EXPECT_EQ(file.boards[0].vulnerability, 'n');
  EXPECT_EQ(file.board_number(0), 7);
  EXPECT_TRUE(file.extras[0].deal_valid);
  EXPECT_EQ(file.extras[0].lead, "ST");
  EXPECT_EQ(file.names[0][kNorth], "pard");

  // Passed out: a board, with no play to read.
  LinFile passed;
  read_hand_file(
      "pn|sam,x,pard,y|md|1S9HA6DAJ5CAKQT762,SAKQ865H9D8743C53,SJ72HKQJ872DKQT9C,|mb|p|mb|p|mb|p|"
      "mb|p|",
      "p.lin", {"sam", "", "", ""}, passed);
  ASSERT_EQ(passed.boards.size(), 1u);
  EXPECT_EQ(table_result(passed.boards[0]).kind, TableResult::Kind::kPassedOut);
  EXPECT_EQ(passed.boards[0].dealer, kSouth);

  // Without the claim, with a broken deal, or before the auction ends: no board.
  std::string text = kHandFile;
  const std::vector<std::string> broken = {
      text.substr(0, text.find("mc|")),
      std::string(text).replace(text.find("S9HA6"), 2, "S8"),
      std::string(text).replace(text.find("|mb|P|mb|P|pg"), 10, ""),
  };
  for (const std::string& t : broken) {
    LinFile other;
    read_hand_file(t, "h.lin", {"sam", "", "", ""}, other);
    EXPECT_TRUE(other.boards.empty()) << t;
  }
}

TEST(HandFile, CountsOnlyWithScoringAgainstPar) {
  LinFile file;
  ReadOptions options;
  ASSERT_TRUE(read_imp_pairs(kHandFile, "h.lin", {"sam", "", "", ""}, file, options).ok());
  EXPECT_TRUE(file.boards.empty());
  EXPECT_EQ(file_kind(file), "no-event-line");
  options.score_vs_par = true;
  ASSERT_TRUE(read_imp_pairs(kHandFile, "h.lin", {"sam", "", "", ""}, file, options).ok());
  EXPECT_EQ(file.boards.size(), 1u);
  EXPECT_TRUE(brings_boards(file));

  // A pairs event scored in match points: its results, and no IMPs from its score line.
  options.keep_records = true;
  const std::string mp =
      testing::lin_text({{"4HN=", "80", "20", "sam,x,pard,y", '3', "1H p 2C 2S 3H p 4H p p p"}},
                        "Match Points", {testing::kSomeDeal});
  ASSERT_TRUE(read_imp_pairs(mp, "mp.lin", {"sam", "", "", ""}, file, options).ok());
  ASSERT_EQ(file.boards.size(), 1u);
  EXPECT_TRUE(file.against_par);
  EXPECT_FALSE(file.imp_pairs);
  EXPECT_EQ(file.boards[0].imps, 0.0f);
  options.score_vs_par = false;
  ASSERT_TRUE(read_imp_pairs(mp, "mp.lin", {"sam", "", "", ""}, file, options).ok());
  EXPECT_TRUE(file.boards.empty());
}

}  // namespace
}  // namespace dravenor
