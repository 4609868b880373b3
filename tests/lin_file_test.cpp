/*
 * Feeds small LIN texts to read_imp_pairs and checks the LinFile it fills or the Status it
 * returns. In a text the "vg" line gives the event's kind and board count, the "rs" line makes one
 * record per result, the "mp" line puts scores into records already made, and each "qx" line fills
 * in the seats, dealer and auction of the next record. The order of the lines therefore matters,
 * and several tests change it on purpose. The failures are checked down to the text and title of
 * their message boxes.
 */
#include "lin_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "test_support.h"

namespace dravenor {
namespace {

using testing::BoardSpec;
using testing::lin_text;

// Keeps one LinFile for all the reads of a test; the checks after a read look at that member.
class ReadLin : public ::testing::Test {
 protected:
  // Reads with default options under a fixed file name, the name the expected error messages
  // repeat.
  Status read(const std::string& text, const Players& who = {"sam", "", "", ""}) {
    return read_imp_pairs(text, "club.lin", who, file);
  }
  // Several tests read one text after another into it and expect just the last one's boards, so a
  // read has to replace what the file held.
  LinFile file;
};

const char* const kSam = "sam,tom,uma,vic";  // South, West, North, East

TEST_F(ReadLin, ReadsATwelveBoardEvent) {
  std::vector<BoardSpec> boards;
  for (int i = 0; i < 12; ++i) {
    // The dealer digit runs '1' to '4' and round again, giving South, West, North, East as in the
    // table below.
    boards.push_back({"3NN=", std::to_string(i), "", kSam, char('1' + i % 4), "1N p 3N p p p"});
  }
  ASSERT_TRUE(read(lin_text(boards)).ok());
  EXPECT_TRUE(file.imp_pairs);
  EXPECT_EQ(file.num_boards, 12);
  ASSERT_EQ(file.boards.size(), 12u);
  const Seat dealers[4] = {kSouth, kWest, kNorth, kEast};
  for (int i = 0; i < 12; ++i) {
    const Contract& b = file.boards[i];
    // Compared exactly: small whole numbers have exact floats.
    EXPECT_EQ(b.imps, float(i));
    EXPECT_EQ(b.player_seat, kSouth);
    EXPECT_EQ(b.dealer, dealers[i % 4]);
    EXPECT_EQ(b.vulnerability, 'o');
    EXPECT_EQ(b.auction.size(), 6u);
    // Taken from the result "3NN=", not from the auction: the dealer, who opens 1N, changes from
    // board to board while the declarer stays North.
    EXPECT_EQ(b.declarer, 'N');
  }
}

// The empty values after "st" and "rh" still hold their places in the board line. The line says
// board 3, yet fills the first record, because board lines are matched to results in the order
// they come.
TEST_F(ReadLin, ReadsTheBoardLineByPosition) {
  const std::string text =
      "vg|E,IMP Pairs,P,1,1,a,0,b,0|\nrs|1CE-1|\n"
      "qx|o3|pn|sam,tom,uma,vic|st||md|4SKQ,HJ,DA,C2|rh||ah|Board 3|sv|n|mb|p|mb|1C|mb|1H!|mb|p|"
      "mb|p|mb|p|pc|SA\n";
  ASSERT_TRUE(read(text).ok());
  const Contract& b = file.boards.at(0);
  EXPECT_EQ(b.player_seat, kSouth);
  EXPECT_EQ(b.dealer, kEast);
  EXPECT_EQ(b.vulnerability, 'n');
  // p, 1C, 1H!, p, p, p: the card after "pc" is not a call, and the "!" only marks the 1H as
  // alerted.
  ASSERT_EQ(b.auction.size(), 6u);
  EXPECT_TRUE(b.auction[0].pass);
  EXPECT_EQ(b.auction[1].level, 1);
  EXPECT_EQ(b.auction[1].strain, 'C');
  EXPECT_TRUE(b.auction[2].alert);
  // The same text read for each other name: the names stand in the order South, West, North, East.
  for (const char* who : {"uma", "vic", "tom"}) {
    ASSERT_TRUE(read(text, {who, "", "", ""}).ok());
    EXPECT_EQ(file.boards[0].player_seat, std::string(who) == "uma"   ? kNorth
                                          : std::string(who) == "vic" ? kEast
                                                                      : kWest);
  }
  ASSERT_TRUE(read(text, {"sam", "tom", "", ""}).ok());  // tom sits West, not opposite
  EXPECT_EQ(file.boards[0].player_seat, kNotAtTable);
}

// A call is the field after one that is exactly "mb". Each case is added to the end of the same
// board line and the auction compared as call names.
TEST_F(ReadLin, OnlyWholeMbFieldsIntroduceCalls) {
  const std::pair<const char*, const char*> cases[] = {
      {"|mb|1C|mb|p", "1C P"},
      {"|mb|1C|amb|2C|mb|p", "1C P"},  // "mb" inside a field, not after a '|'
      {"|mb|1C|mbx|2C|mb|p", "1C P"},
      {"|mb|1C||mb||p|mb", "1C P"},  // empty fields are dropped; a last "mb" has no call
      {"|an|mb|1H|mb|p", "1H P"},    // a comment that reads "mb" is a tag like any other
  };
  for (const auto& [calls, expected] : cases) {
    SCOPED_TRACE(calls);
    const std::string text = std::string("vg|E,IMP Pairs,P,1,1|\nrs|3NN=|\n") +
                             "qx|o1|pn|sam,tom,uma,vic|st||md|3S|rh||ah|B|sv|o" + calls + "\n";
    // Asserted, so that a failed read does not lead to looking at boards left from the case
    // before.
    ASSERT_TRUE(read(text).ok());
    std::string names;
    for (const Bid& bid : file.boards.at(0).auction) {
      if (!names.empty()) names += ' ';
      names += call_name(to_index(bid).index);
    }
    EXPECT_EQ(names, expected);
  }
}

// The lead is the value of the first "pc" field, the play every card up to one that is none: a
// "pc" with an empty value leads nothing, and the field after it is not a card.
TEST_F(ReadLin, TheLeadAndThePlayAreTheValuesOfPcFields) {
  // The play: each card's name, up to the first value that names none.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"|pc|SA|pc|s2|pc|HK", "SA", "SA S2 HK"},
      {"|pc||p|mb|p|pc|SA", "", ""},
      {"|pc|xx|pc|SA", "XX", ""},
      {"|pc|sa|pc|dt|pc|Cq|pc|h9", "SA", "SA DT CQ H9"},
      {"|pc|SA|pc|S2|pc|X9|pc|HK", "SA", "SA S2"},
      {"|pc|SA|pc|S2x|pc|HK", "SA", "SA"},
      {"|pc|SA|pc|mb|p|pc|HK", "SA", "SA"},
      {"|pc|SA|pc||pc|HK", "SA", "SA"},
      {"|pc|SA|pc|S2|an|x|pc|HK|pc|H2", "SA", "SA S2 HK H2"},
      {"|pc|SA|pc|S2|pc", "SA", "SA S2"},
  };
  ReadOptions options;
  // The lead and the cards are looked up in the file's extras, so the test asks for both the
  // records and the play.
  options.keep_records = options.keep_play = true;
  for (const auto& [play, lead, cards] : cases) {
    SCOPED_TRACE(play);
    const std::string text = std::string("vg|E,IMP Pairs,P,1,1|\nrs|3NN=|\n") +
                             "qx|o1|pn|sam,tom,uma,vic|st||md|3S|rh||ah|B|sv|o|mb|1C" + play +
                             "|pg||\n";
    // Called directly because the fixture's read passes no options.
    ASSERT_TRUE(read_imp_pairs(text, "club.lin", {"sam", "", "", ""}, file, options).ok());
    ASSERT_EQ(file.extras.size(), 1u);
    // The lead is only put in upper case, not checked to be a card: "xx" leads "XX" while the play
    // stays empty.
    EXPECT_EQ(file.extras[0].lead, lead);
    std::string names;
    for (const Card card : file.extras[0].play) {
      if (!names.empty()) names += ' ';
      names += card_name(card);
    }
    // Fields between two cards, such as "an|x", do not end the play. In the last case the final
    // "pc" takes the "pg" that follows as its value, which names no card and ends it.
    EXPECT_EQ(names, cards);
  }
}

// The scores come in pairs, North-South first and East-West second, 10 pieces for 5 boards. A
// blank first piece gives minus the second, so ",3" is -3. Any text in the first piece is used
// instead: "5,x" is 5, and "--,7" is 0 rather than -7, because "--" reads as zero.
TEST_F(ReadLin, ScorePairsGiveNorthSouthImps) {
  const std::string text = "vg|E,IMP Pairs,P,1,5,a,0,b,0|\nrs|P,P,P,P,P|\nmp|,3,5,x,--,7,,,,--|\n";
  ASSERT_TRUE(read(text).ok());
  ASSERT_EQ(file.boards.size(), 5u);
  EXPECT_EQ(file.boards[0].imps, -3.0f);
  EXPECT_EQ(file.boards[1].imps, 5.0f);
  EXPECT_EQ(file.boards[2].imps, 0.0f);
  EXPECT_EQ(file.boards[3].imps, 0.0f);
  EXPECT_EQ(file.boards[4].imps, 0.0f);
  // Minus zero equals zero in the check above, so only the sign bit can tell them apart.
  EXPECT_TRUE(std::signbit(file.boards[4].imps));  // minus the value of "--": minus zero
}

// The kind has to be "IMP Pairs" to the letter: other capitals, a doubled space or a leading one
// make it another event. Such a file is still read with success, but it leaves no boards and a
// count of 0.
TEST_F(ReadLin, OtherEventsContributeNothing) {
  for (const char* kind : {"IMP pairs", "IMP  Pairs", "MP Pairs", " IMP Pairs"}) {
    SCOPED_TRACE(kind);
    ASSERT_TRUE(read(lin_text({{"3NN=", "1", "", kSam, '1', "1N p p p"}}, kind)).ok());
    EXPECT_FALSE(file.imp_pairs);
    EXPECT_EQ(file.num_boards, 0);
    EXPECT_TRUE(file.boards.empty());
  }
  // Reading stops at the other event's line: a malformed line after it is never seen.
  EXPECT_TRUE(read("vg|E,Teams,I,1,2|\nrs|3NN|\n").ok());
}

// The counts of each line are checked against the "vg" line's. That line needs five items after
// empty ones are dropped, which is why a leading comma leaves it one short. Dropping empties also
// makes "3NN=,,4SE-1" two results, not three. Twice 2147483647 must come out as 4294967294, so it
// cannot be worked out in 32-bit signed arithmetic. With results before any "vg" line the board
// count is still 0.
TEST_F(ReadLin, InconsistentLinesFailNamingTheFile) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"vg|E,IMP Pairs,P,1|\n", "vg item size too small for club.lin"},
      {"vg|,IMP Pairs,P,1,12|\n", "vg item size too small for club.lin"},
      {"vg|\n", "vg item size too small for club.lin"},
      {"vg|E,IMP Pairs,P,2,12|\n", "starting board number not 1 for club.lin"},
      {"vg|E,IMP Pairs,P,1,3|\nrs|3NN=,,4SE-1|\n", "rs size 2 num_boards=3"},
      {"vg|E,IMP Pairs,P,1,1|\nrs|3NN=|\nmp|1|\n", "rs size 1 2*num_boards=2"},
      {"vg|E,IMP Pairs,P,1,2147483647|\nmp|1|\n", "rs size 1 2*num_boards=4294967294"},
      {"rs|3NN=|\n", "rs size 1 num_boards=0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Status s = read(c.text);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.message(), c.message);
    // These failures show the same words in the box as in the message, under the title "ERROR".
    EXPECT_EQ(s.box_text(), c.message);
    EXPECT_EQ(s.box_title(), "ERROR");
    EXPECT_EQ(s.file(), "club.lin");
  }
}

// A bad call or contract has a box of its own, and what stands in the title differs: the call
// itself, a fixed text, or the kind of problem with the file's name as the text.
TEST_F(ReadLin, MalformedTokensFailWithTheirBoxes) {
  const std::string head = "vg|E,IMP Pairs,P,1,1|\nrs|3NN=|\n";
  const std::string qx = "qx|o1|pn|sam,tom,uma,vic|st||md|3S|rh||ah|B|sv|o|mb|";
  // A pass is a small "p"; the capital is an unknown bid.
  Status s = read(head + qx + "P|\n");
  EXPECT_EQ(s.box_text(), "unknown bid");
  EXPECT_EQ(s.box_title(), "P");
  EXPECT_EQ(s.file(), "club.lin");
  // After the level and the strain, the one further character allowed is the "!" of an alert.
  s = read(head + qx + "1N?|\n");
  EXPECT_EQ(s.box_title(), "Bix[index] != '!'");
  // The result lacks the "=", "+" or "-" part that tells how many tricks were made.
  s = read("vg|E,IMP Pairs,P,1,1|\nrs|3NN|\n");
  EXPECT_EQ(s.box_text(), "club.lin");
  EXPECT_EQ(s.box_title(), "problem contract");
  // A board line past the last result is passed over, calls and all.
  EXPECT_TRUE(read(head + qx + "1N|\n" + qx + "P|\n").ok());
}

TEST_F(ReadLin, EveryLineIsReadWhateverItsEnd) {
  const std::string board = "qx|o1|pn|sam,tom,uma,vic|st||md|3S|rh||ah|B|sv|o|mb|1C|mb|p";
  const std::string head = "vg|E,IMP Pairs,P,1,1|\r\nrs|3NN=|\r\n";
  // The last line may end without a newline, with a lone carriage return, with both, or be
  // followed by blank lines.
  for (const std::string& tail : {board, board + "\r", board + "\r\n", board + "\n\n\n"}) {
    ASSERT_TRUE(read(head + tail).ok());
    ASSERT_EQ(file.boards.size(), 1u);
    ASSERT_EQ(file.boards[0].auction.size(), 2u);
    EXPECT_TRUE(file.boards[0].auction[1].pass);  // "p\r" would have failed as a call
  }
  // A line far longer than any buffer is read whole: the calls at its end count.
  std::string long_board = board;
  // Six characters added 20000 times: a line of some 120000 characters, with one more call at its
  // very end.
  for (int i = 0; i < 20000; ++i) long_board += "|pc|S2";
  long_board += "|mb|p\n";
  ASSERT_TRUE(read(head + long_board).ok());
  // 1C and p from the start of the line, and the p after all the cards.
  EXPECT_EQ(file.boards[0].auction.size(), 3u);
}

// A board line that breaks off or holds an odd value is no error. What it lacks keeps a value that
// says so: not at the table, no dealer, an empty auction.
TEST_F(ReadLin, ShortAndOddLinesLackWhatTheyLack) {
  // The blank line and the line of bare delimiters count as no board line, so the three that
  // follow still fill records 0, 1 and 2.
  const std::string head = "vg|E,IMP Pairs,P,1,3|\nrs|3NN=,P,1CS+1|\n\n|||\n";
  const std::string text = head +
                           "qx|o1|pn|uma,vic\n"                            // two names, no dealer
                           "qx|o2|pn|sam,tom,uma,vic|st||md|9S|rh|x|mb\n"  // dealer 9, last mb
                           "qx|o3|pn|x,y,sam,z|st||md|3S|rh||ah|B|sv|e|mb|1C|mb|\n";
  ASSERT_TRUE(read(text).ok());
  ASSERT_EQ(file.boards.size(), 3u);
  EXPECT_EQ(file.boards[0].player_seat, kNotAtTable);
  EXPECT_EQ(file.boards[0].dealer, kNoDealer);
  EXPECT_EQ(file.boards[1].player_seat, kSouth);
  EXPECT_EQ(file.boards[1].dealer, kNoDealer);
  EXPECT_TRUE(file.boards[1].auction.empty());
  EXPECT_EQ(file.boards[2].player_seat, kNorth);
  EXPECT_EQ(file.boards[2].auction.size(), 1u);
  // A score line before the results fills nothing; a second results line adds records.
  ASSERT_TRUE(read("vg|E,IMP Pairs,P,1,1|\nmp|4,|\nrs|P|\nrs|3NN=|\nmp|2,|\n").ok());
  // The one-board event has two results lines of one result each. Each is checked alone against
  // the count, so both are accepted and both add a record.
  ASSERT_EQ(file.boards.size(), 2u);
  // The 2 comes from the score line after the results; the 4 before them had no record to go to.
  EXPECT_EQ(file.boards[0].imps, 2.0f);
  EXPECT_EQ(file.boards[1].imps, 0.0f);
  // Two records but an event of one board: the count stops at the lesser.
  EXPECT_EQ(file.visited_boards(), 1u);
}

// Records come from results, not from the announced number, so a count of two thousand million
// takes up no room. A negative count gives no boards to visit either.
TEST_F(ReadLin, EventWithoutResultsHasNoRecords) {
  ASSERT_TRUE(read("vg|E,IMP Pairs,P,1,2000000000|\npw|a,b|\n").ok());
  EXPECT_EQ(file.num_boards, 2000000000);
  EXPECT_TRUE(file.boards.empty());
  EXPECT_EQ(file.visited_boards(), 0u);
  ASSERT_TRUE(read("vg|E,IMP Pairs,P,1,-4|\n").ok());
  EXPECT_EQ(file.visited_boards(), 0u);
}

}  // namespace
}  // namespace dravenor
