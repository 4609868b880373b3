/*
 * Checks parse_int and parse_score against tables of texts. Both read the number a field starts
 * with, after any blanks, and ignore what follows it; a field that starts with no number gives
 * zero, not an error.
 */
#include "numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>

namespace dravenor {
namespace {

// Values out of range stop at the nearest 32-bit limit instead of wrapping round. The sign must
// touch its digits, so "- 1" is 0.
TEST(Numbers, ReadIntegersFromTheStartOfAField) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"12", 12},
      {"  7x", 7},
      {"\t-3", -3},
      {"+4", 4},
      {"x1", 0},
      {"", 0},
      {"- 1", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"2147483648", 2147483647},
      {"99999999999999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999999999999", -2147483647 - 1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_int(text), value) << text;
}

// An exponent without digits is left unread: "1e" is 1. "inf" and "nan" count as text, and "0x10"
// gives the 0 before the "x".
TEST(Numbers, ReadScoresAsFloats) {
  const std::pair<const char*, float> cases[] = {
      {"5", 5.0f},     {"-3.5", -3.5f},  {" 2.25x", 2.25f},   {"+.5", 0.5f}, {"7.", 7.0f},
      {"1e2", 100.0f}, {"1e", 1.0f},     {"1.5E-1", 0.15f},   {"abc", 0.0f}, {"", 0.0f},
      {"inf", 0.0f},   {"nan", 0.0f},    {"0x10", 0.0f},      {"-", 0.0f},   {".", 0.0f},
      {"0.1", 0.1f},   {"1e-400", 0.0f}, {"0.000e999", 0.0f},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(parse_score(text), value) << text;
  // Too large a score becomes infinity, not the largest float, and keeps its sign.
  EXPECT_EQ(parse_score("1e39"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(parse_score("-1e400"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(parse_score("3.4028235e38"), std::numeric_limits<float>::max());
  // 0.1 is read as a double first, then narrowed: the float nearest that double.
  EXPECT_EQ(parse_score("0.1"), static_cast<float>(0.1));
}

}  // namespace
}  // namespace dravenor
