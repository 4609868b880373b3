// Duplicate scores and the IMP scale, as tables of hand-checked cases.
#include "scoring.h"

#include <gtest/gtest.h>

namespace dravenor {
namespace {

// Turns a result token into a contract for the tests below. A token that does not parse is
// reported by its text, but EXPECT does not stop the test, so the contract is still returned and
// scored, and one bad token can show up as a second, misleading score failure.
Contract result(const char* token) {
  Status status;
  Contract c(token, "x.lin", status);
  EXPECT_TRUE(status.ok()) << token;
  return c;
}

TEST(Scoring, DeclarerScores) {
  struct Case {
    // Level, strain, declarer's seat, then x or xx if doubled, then = or the tricks over or under:
    // "1NN=" is one notrump by North, just made. "P" is a board passed out.
    const char* result;
    bool vulnerable;
    // Seen from declarer's side, so negative when the contract fails. For "4HSx+1" vulnerable: 240
    // for the doubled tricks, 500 for game, 50 for the insult and 200 for the overtrick make 990.
    int score;
  };
  const Case cases[] = {
      // Part scores and games, with overtricks.
      {"1CN=", false, 70},
      {"2HS+1", false, 140},
      {"1NN=", false, 90},
      {"2NN=", true, 120},
      {"3NN=", false, 400},
      {"3NN=", true, 600},
      {"4SE+1", false, 450},
      {"4HW=", true, 620},
      {"5DN=", false, 400},
      {"3NN+2", true, 660},
      {"7CS=", false, 1440},
      // Slams.
      {"6SN=", false, 980},
      {"6SN=", true, 1430},
      {"6NS+1", false, 1020},
      {"7NN=", false, 1520},
      {"7NN=", true, 2220},
      {"6CE=", true, 1370},
      // Doubled and redoubled, made: the contract's value doubled, the insult, overtricks.
      {"1NNx=", false, 180},
      {"2SSx=", false, 470},
      {"2SSx=", true, 670},
      {"1CNxx=", false, 230},
      {"4HSx+1", true, 990},
      {"3NNxx+1", false, 1000},
      {"4SSx=", false, 590},
      {"7NSxx=", true, 2980},
      // Down, undoubled, doubled and redoubled.
      {"4SE-1", false, -50},
      {"4SE-2", true, -200},
      {"3NN-5", false, -250},
      {"4SEx-1", false, -100},
      {"4SEx-2", false, -300},
      {"4SEx-3", false, -500},
      {"4SEx-4", false, -800},
      {"4SEx-6", false, -1400},
      {"4SEx-1", true, -200},
      {"4SEx-2", true, -500},
      {"4SEx-3", true, -800},
      {"7CSx-13", true, -3800},
      {"4SExx-1", false, -200},
      {"4SExx-3", false, -1000},
      {"4SExx-2", true, -1000},
      {"P", true, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(declarer_score(result(c.result), c.vulnerable), c.score)
        << c.result << (c.vulnerable ? " vulnerable" : "");
  }
}

TEST(Scoring, NorthSouthTakeTheirSideOfTheScore) {
  // Only East-West are vulnerable, so using the wrong side's flag changes the figures: 4H made is
  // 420 for North but 620 for West.
  const Vulnerability ew{false, true};
  EXPECT_EQ(north_south_score(result("4HS="), ew), 420);
  EXPECT_EQ(north_south_score(result("4HW="), ew), -620);
  // East's -200 changes sign for North-South; not vulnerable it would be 100.
  EXPECT_EQ(north_south_score(result("4HEx-1"), ew), 200);
  EXPECT_EQ(north_south_score(result("P"), ew), 0);
}

TEST(Scoring, ImpScale) {
  // Each IMP value appears with the lowest and highest difference tried for it, in steps of ten,
  // so a threshold moved by one step fails: 40 still gives 1, 50 gives 2.
  const std::pair<int, int> cases[] = {
      {0, 0},     {10, 0},    {20, 1},    {40, 1},    {50, 2},    {80, 2},    {90, 3},
      {120, 3},   {130, 4},   {160, 4},   {170, 5},   {210, 5},   {220, 6},   {260, 6},
      {270, 7},   {310, 7},   {320, 8},   {360, 8},   {370, 9},   {420, 9},   {430, 10},
      {490, 10},  {500, 11},  {590, 11},  {600, 12},  {740, 12},  {750, 13},  {890, 13},
      {900, 14},  {1090, 14}, {1100, 15}, {1290, 15}, {1300, 16}, {1490, 16}, {1500, 17},
      {1740, 17}, {1750, 18}, {1990, 18}, {2000, 19}, {2240, 19}, {2250, 20}, {2490, 20},
      {2500, 21}, {2990, 21}, {3000, 22}, {3490, 22}, {3500, 23}, {3990, 23}, {4000, 24},
      {7600, 24},
  };
  for (const auto& [difference, imps] : cases) {
    EXPECT_EQ(imps_for_difference(difference), imps) << difference;
    // The scale is symmetric: a loss costs what the same gain earns.
    EXPECT_EQ(imps_for_difference(-difference), -imps) << -difference;
  }
}

TEST(Scoring, VulnerabilityLetters) {
  // Either letter case counts, and a character that names no side, even '\0', means neither side
  // is vulnerable.
  const std::pair<char, Vulnerability> cases[] = {
      {'o', {false, false}}, {'O', {false, false}}, {'0', {false, false}}, {'-', {false, false}},
      {'n', {true, false}},  {'N', {true, false}},  {'e', {false, true}},  {'E', {false, true}},
      {'b', {true, true}},   {'B', {true, true}},   {'x', {false, false}}, {'\0', {false, false}},
  };
  for (const auto& [letter, v] : cases) {
    EXPECT_EQ(vulnerability_of(letter).north_south, v.north_south) << letter;
    EXPECT_EQ(vulnerability_of(letter).east_west, v.east_west) << letter;
  }
}

}  // namespace
}  // namespace dravenor
