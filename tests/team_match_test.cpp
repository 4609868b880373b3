// Team matches: which files are read as one, the tag and value pairs across lines, the tables
// and their names, the checks, and the IMPs of hand-checked boards, real ones among them.
#include "team_match.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "folder_run.h"
#include "test_support.h"

namespace dravenor {
namespace {

namespace fs = std::filesystem;

// Open room South, West, North, East, then the closed room's.
const char* const kNames = "pn|sam,tom,uma,vic,ann,bob,cy,dee|\n";

std::string calls_of(const Contract& c) {
  std::string text;
  for (const Bid& b : c.auction) {
    if (!text.empty()) text += ' ';
    text += call_name(to_index(b).index);
  }
  return text;
}

class TeamMatch : public ::testing::Test {
 protected:
  Status read(const std::string& text, const Players& who = {"sam", "", "", ""}) {
    ReadOptions options;
    options.teams = true;
    options.keep_names = true;
    return read_lin(text, "match.lin", who, file, options);
  }
  LinFile file;
};

TEST(TeamMatchFile, IsToldByItsEventLine) {
  const std::pair<const char*, bool> cases[] = {
      {"vg|Final,Seg 1,I,1,16,A,0,B,0|\n", true},
      {"vg|,'1-4',I,1,4,GIBNS,0,GIBEW,0|\n", true},  // an empty first item is kept
      {"vg|Final,Seg 1,I,25,36|\n", true},
      {"vg|Final,Seg 1,I,1,10000|\n", true},
      {"pn|a,b|\nvg|Final,Seg 1,I,1,2|\n", true},  // the first vg, wherever it is
      {"vg|Final,Seg 1,P,1,16|\n", false},         // pairs scoring
      {"vg|Final,Seg 1,i,1,16|\n", false},
      {"vg|Final,Seg 1,I,1|\n", false},     // too few items
      {"vg|Final,Seg 1,I,0,16|\n", false},  // no board 0
      {"vg|Final,Seg 1,I,17,16|\n", false},
      {"vg|Final,Seg 1,I,1,10001|\n", false},  // more than 10 000 boards
      {"vg|Club,IMP Pairs,I,1,16|\n", false},  // already an IMP pairs event
      {"vg|,IMP Pairs,I,1,16|\n", true},       // as the reader splits it, item 1 is "I"
      {"vg|Final,Seg 1,I,1,16|\nvg|x,y,P,1,2|\n", true},
      {"vg|x,y,P,1,2|\nvg|Final,Seg 1,I,1,16|\n", false},
      {"rs|1NS=|\n", false},
  };
  for (const auto& [text, team] : cases) {
    TeamMatchBoards boards;
    EXPECT_EQ(is_team_match(text, boards), team) << text;
  }
  TeamMatchBoards boards;
  ASSERT_TRUE(is_team_match("vg|F,S,I,25,36|", boards));
  EXPECT_EQ(boards.first, 25);
  EXPECT_EQ(boards.last, 36);
}

TEST_F(TeamMatch, WithoutTheOptionTheFileIsReadAsToday) {
  LinFile plain;
  ASSERT_TRUE(read_lin("vg|F,S,I,1,1|\nrs|1NS=,2HS=|\n", "m.lin", {"sam", "", "", ""}, plain).ok());
  EXPECT_FALSE(plain.team_match);
  EXPECT_TRUE(plain.boards.empty());
}

TEST_F(TeamMatch, TablesBecomeRecordsWithTheirImps) {
  // Board 1 at both tables (North-South +420 open, -50 closed: +470, 10 IMPs); board 2 only at
  // the open table of the file, though both rooms have results; board 3 not played closed.
  const std::string text = std::string("vg|Final,Seg 1,I,1,3,A,0,B,0|\n") +
                           "rs|4HS=,4HN-1,3NN=,3NE-1,2SS=,|\n" + kNames +
                           "qx|o1|st||md|1SAK,HQ,DJ,CT|sv|o|mb|1H|mb|p|mb|4H|mb|p|mb|p|mb|p|\n"
                           "qx|c1|st||md|1SAK|sv|o|mb|1H|mb|P|mb|4H|mb|D|mb|R|mb|p|\nmb|p|mb|p|\n"
                           "qx|o2,BOARD 2|md|2|sv|n|mb|p|mb|1N|\n"
                           "qx|o3|md|3|sv|o|mb|2S|\n";
  ASSERT_TRUE(read(text).ok());
  EXPECT_TRUE(file.team_match);
  ASSERT_EQ(file.boards.size(), 3u);
  EXPECT_EQ(file.num_boards, 3);
  EXPECT_EQ(file.board_numbers, (std::vector<std::int32_t>{1, 1, 2}));

  const Contract& open = file.boards[0];
  EXPECT_EQ(open.imps, 10.0f);
  EXPECT_EQ(open.declarer, 'S');
  EXPECT_EQ(open.dealer, kSouth);
  EXPECT_EQ(calls_of(open), "1H P 4H P P P");
  EXPECT_EQ(open.player_seat, kSouth);  // sam sits South in the open room

  const Contract& closed = file.boards[1];
  EXPECT_EQ(closed.imps, -10.0f);
  EXPECT_EQ(calls_of(closed), "1H P 4H X XX P P P");  // capitals read, across two lines
  EXPECT_EQ(closed.player_seat, kNotAtTable);
  EXPECT_EQ(file.names[1][kSouth], "ann");
  EXPECT_EQ(file.names[1][kEast], "dee");

  // Board 2: 3N by North, made, North-South vulnerable (the file's only table) against 3N by
  // East one down not vulnerable: +600 against +50, 550, 11 IMPs.
  const Contract& second = file.boards[2];
  EXPECT_EQ(second.imps, 11.0f);
  EXPECT_EQ(second.dealer, kWest);
  EXPECT_EQ(second.vulnerability, 'n');
}

TEST_F(TeamMatch, AMissingTableTakesTheOtherTablesVulnerability) {
  // Only the closed table is in the file, and its vulnerability, both, is taken for the open
  // table too: 3N by North made there is +600; 3N by East one down, vulnerable, is +100 for
  // North-South at the closed table, whose record gets 100 - 600, 11 IMPs against.
  ASSERT_TRUE(
      read(std::string("vg|F,S,I,1,1|\nrs|3NN=,3NE-1|\n") + kNames + "qx|c1|md|3|sv|b|mb|1N|\n")
          .ok());
  ASSERT_EQ(file.boards.size(), 1u);
  EXPECT_EQ(file.boards[0].imps, -11.0f);
  EXPECT_EQ(file.boards[0].declarer, 'E');
}

TEST_F(TeamMatch, NamesAreTheLastBeforeTheNextTable) {
  const std::string text = std::string("vg|F,S,I,1,2|\nrs|1NS=,1NS=,1NS=,1NS=|\n") +
                           "pn|a,b,c,d,e,f,g,h|\nqx|o1|md|1|pn|sam,x,y,z|mb|p|\n"  // within it
                           "qx|c1|md|1|mb|p|\n"
                           "pn|s1,w1,n1,e1,s2,w2,n2,e2|qx|o2|md|1|\n"  // before it
                           "qx|c2|md|1|pn|,,,,sam|\n";                 // empty items
  ASSERT_TRUE(read(text).ok());
  ASSERT_EQ(file.names.size(), 4u);
  EXPECT_EQ(file.names[0], (TableNames{"y", "z", "sam", "x"}));  // by seat: N, E, S, W
  // The closed table of board 1 runs until the next table: the names given just before it.
  EXPECT_EQ(file.names[1], (TableNames{"n2", "e2", "s2", "w2"}));
  EXPECT_EQ(file.names[2], (TableNames{"n1", "e1", "s1", "w1"}));
  EXPECT_EQ(file.names[3], (TableNames{"", "", "sam", ""}));
  EXPECT_EQ(file.boards[0].player_seat, kSouth);
  EXPECT_EQ(file.boards[3].player_seat, kSouth);
}

TEST_F(TeamMatch, TablesOutOfOrderRepeatedOrUnknownArePlacedOrPassedOver) {
  const std::string text = std::string("vg|F,S,I,5,6|\nrs|1NS=,2NS=,3NS=,4NS=|\n") + kNames +
                           "qx|c6|md|1|mb|4N|\n"
                           "qx|o6|md|1|mb|3N|\n"
                           "qx|o5|md|1|md|2|sv|n|sv|e|mb|1N|\n"  // the first md and sv count
                           "qx|o5|md|1|mb|7N|\n"                 // a second open table of 5
                           "qx|o7|mb|7N|\nqx|x5|mb|7N|\nqx|o5a|mb|7N|\nqx|o|mb|7N|\n"
                           "qx|c5|md|9|mb|2N|\n";
  ASSERT_TRUE(read(text).ok());
  std::vector<std::string> auctions;
  for (const Contract& c : file.boards) auctions.push_back(calls_of(c));
  EXPECT_EQ(auctions, (std::vector<std::string>{"1N", "2N", "3N", "4N"}));
  EXPECT_EQ(file.board_numbers, (std::vector<std::int32_t>{5, 5, 6, 6}));
  EXPECT_EQ(file.boards[0].dealer, kSouth);
  EXPECT_EQ(file.boards[0].vulnerability, 'n');
  EXPECT_EQ(file.boards[1].dealer, kNoDealer);  // the digit 9 names no seat
}

TEST_F(TeamMatch, PairsRunAcrossLines) {
  // A lone tag at a line's end has an empty value; a line that starts with '|' begins with an
  // empty tag, so its pieces pair up one later; the last line needs no line end.
  const std::string text = std::string("vg|F,S,I,1,1|\nrs|1NS=,1NS=|\n") + kNames +
                           "qx|o1|md\n|1|mb|1C|mb|1D\r\n\n|mb|1S|mb|1H|\nmb|1N";
  ASSERT_TRUE(read(text).ok());
  ASSERT_EQ(file.boards.size(), 1u);
  EXPECT_EQ(file.boards[0].dealer, kNoDealer);  // "md" ended its line: an empty value
  EXPECT_EQ(calls_of(file.boards[0]), "1C 1D 1N");
  // An empty call is no call: the file fails as for any unknown call.
  EXPECT_EQ(read(std::string("vg|F,S,I,1,1|\nrs|1NS=,1NS=|\nqx|o1|mb||\n")).message(),
            "unknown bid: ");
}

TEST_F(TeamMatch, MalformedFilesFailNamingTheFile) {
  struct Case {
    const char* text;
    const char* message;
    const char* box_title;
  };
  const Case cases[] = {
      {"vg|F,S,I,1,2|\nrs|1NS=,1NS=,1NS=|\n", "rs size 3 2*num_boards=4", "ERROR"},
      {"vg|F,S,I,1,1|\nrs|1NS=,1NS=,|\n", "rs size 3 2*num_boards=2", "ERROR"},
      {"vg|F,S,I,1,1|\nrs|8NS=,1NS=|\n", "problem contract: 8NS=", "problem contract"},
      {"vg|F,S,I,1,1|\nrs|1XS=,1NS=|\n", "problem contract: 1XS=", "problem contract"},
      {"vg|F,S,I,1,1|\nrs|1NQ=,1NS=|\n", "problem contract: 1NQ=", "problem contract"},
      {"vg|F,S,I,1,1|\nrs|7NS+1,1NS=|\n", "problem contract: 7NS+1", "problem contract"},
      {"vg|F,S,I,1,1|\nrs|1NS-8,1NS=|\n", "problem contract: 1NS-8", "problem contract"},
      {"vg|F,S,I,1,1|\nrs|1NS,1NS=|\n", "problem contract: 1NS", "problem contract"},
      {"vg|F,S,I,1,1|\nrs|1NS=,1NS=|\nqx|o1|mb|Q|\n", "unknown bid: Q", "Q"},
      {"vg|F,S,I,1,1|\nrs|1NS=,1NS=|\nqx|o1|mb|1N?|\n", "Bix[index] != '!': 1N?",
       "Bix[index] != '!'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Status s = read(c.text);
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.code(), Status::Code::kBadInput);
    EXPECT_EQ(s.message(), c.message);
    EXPECT_EQ(s.box_title(), c.box_title);
    EXPECT_EQ(s.file(), "match.lin");
  }
  // Only the first results line counts; without one no board counts.
  EXPECT_TRUE(read("vg|F,S,I,1,1|\nrs|1NS=,P|\nrs|x|\nqx|o1|md|1|\n").ok());
  EXPECT_EQ(file.boards.size(), 1u);
  EXPECT_TRUE(read("vg|F,S,I,1,1|\nqx|o1|md|1|\n").ok());
  EXPECT_TRUE(file.boards.empty());
  EXPECT_TRUE(file.team_match);
}

// Hand-checked boards of real vugraph files, read from the public samples where they are.
TEST(RealTeamMatches, HandCheckedBoards) {
  const fs::path folder(DRAVENOR_SAMPLES_DIR);
  struct Case {
    const char* file;
    const char* player;
    std::int32_t board;
    int room;  // 0 open, 1 closed
    const char* result;
    float imps;
    Seat seat;
  };
  const Case cases[] = {
      // A slam against a grand slam, East-West vulnerable: 6NT+1 by South (+1020) against 7NT
      // by North (+1520): 500, 11 IMPs to the closed room.
      {"RogerPf_aaBridge_700   Vu - Teams 2.lin", nullptr, 3, 0, "6NS+1", -11.0f, kNotAtTable},
      {"RogerPf_aaBridge_700   Vu - Teams 2.lin", nullptr, 3, 1, "7NN=", 11.0f, kNotAtTable},
      // A doubled sacrifice: 7C doubled by South three down, not vulnerable (-500), against 5S
      // by West one down, vulnerable (+100): 600, 12 IMPs.
      {"rthorst_Bridge_sample.lin", "Quantin", 22, 0, "7CSx-3", -12.0f, kSouth},
      {"rthorst_Bridge_sample.lin", "Bessis", 22, 1, "5SW-1", 12.0f, kEast},
      // Passed out at both tables.
      {"RogerPf_aaBridge_seg01.lin", "Terence Reese", 6, 0, "P", 0.0f, kSouth},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::cat({c.file, " board ", std::to_string(c.board)}));
    const fs::path path = folder / c.file;
    if (!fs::exists(path)) GTEST_SKIP() << path << " is absent";
    ReadOptions options;
    options.teams = true;
    LinFile file;
    ASSERT_TRUE(read_lin(testing::slurp(path), c.file, {c.player ? c.player : "-", "", "", ""},
                         file, options)
                    .ok());
    std::size_t h = 0;
    while (h < file.boards.size() && file.board_numbers[h] != c.board) ++h;
    h += c.room;
    ASSERT_LT(h, file.boards.size());
    ASSERT_EQ(file.board_numbers[h], c.board);
    const Contract& record = file.boards[h];
    Status s;
    const Contract expected(c.result, c.file, s);
    EXPECT_EQ(record.level, expected.level);
    EXPECT_EQ(record.declarer, expected.declarer);
    EXPECT_EQ(record.doubled, expected.doubled);
    EXPECT_EQ(record.result, expected.result);
    EXPECT_EQ(record.imps, c.imps);
    EXPECT_EQ(record.player_seat, c.seat);
    EXPECT_FALSE(record.auction.empty());
  }
}

}  // namespace
}  // namespace dravenor
