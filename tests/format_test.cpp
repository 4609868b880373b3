/*
 * Checks number formatting character by character, with snprintf as the reference. Doubles go
 * through append_fixed, first hand-picked edge cases and then 200000 generated ones; whole numbers
 * go through put_int into a plain buffer. The three tests share no state, so their order does not
 * matter.
 */
#include "format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

namespace dravenor {
namespace {

TEST(Format, MatchesTheCLibraryInTheCLocale) {
  const double values[] = {
      0.0,   -0.0,  1.0 / 3, -2.5, 0.125, 0.375, 1e15 + 0.5,      123.456789, -1e-7,     2.675,
      1.005, 1e300, 5e-324,  0.5,  1.5,   2.5,   1234567.8901234, -0.0000004, 0.0000005, 99.995};
  for (double v : values) {
    // Each pair is precision, then width; the * arguments of snprintf take them the other way
    // round.
    for (auto [precision, width] : {std::pair{6, 0}, {2, 0}, {6, 10}, {2, 5}}) {
      char expected[512];
      std::snprintf(expected, sizeof expected, "%*.*f", width, precision, v);
      std::string got;
      append_fixed(got, v, precision, width);
      EXPECT_EQ(got, expected) << v;
    }
  }
  std::string nan;
  // atof hides the zero from constant folding, so the NaN is made at run time, where x86 sets its
  // sign bit.
  append_fixed(nan, 0.0 / std::atof("0"), 6, 0);
  EXPECT_EQ(nan, "-nan");
  std::string n;
  append_int(n, -42, 5);
  append_right(n, "XX", 3);
  EXPECT_EQ(n, "  -42 XX");
}

TEST(Format, QuickPathMatchesTheCLibraryOnManyValues) {
  // The figures of a report: quotients of floats and counts, near halves among them.
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> spread(-1e6, 1e6);
  std::uniform_int_distribution<int> small(-2000, 2000), count(1, 5000);
  for (int i = 0; i < 200000; ++i) {
    double v;
    switch (i % 4) {
      case 0: v = spread(random); break;
      case 1:
        v = static_cast<double>(static_cast<float>(small(random) / 10.0)) / count(random);
        break;
      // 12 gives 0.125, exact in binary, so two decimals round half to even: 0.12. 0 gives 0.005,
      // stored slightly above the half: 0.01.
      case 2: v = (small(random) + 0.5) / 100.0; break;  // ties and near-ties at two decimals
      default: v = small(random) / 1e6 + 5e-7; break;    // and at six
    }
    for (const int precision : {6, 2, 1, 0}) {
      char expected[512];
      std::snprintf(expected, sizeof expected, "%.*f", precision, v);
      std::string got;
      append_fixed(got, v, precision);
      ASSERT_EQ(got, expected) << v << " " << precision;
    }
  }
}

TEST(Format, WholeNumbersMatchTheCLibraryAtEveryNumberOfDigits) {
  // Each power of ten and its neighbours, the ends of 32 bits and of the type, with and without a
  // width.
  std::vector<std::int64_t> values = {0,           -1,        4294967295, 4294967296,
                                      -4294967295, INT64_MIN, INT64_MAX};
  // The bound keeps ten *= 10 from overflowing: the last pass has 10^17, and 10^18 ends the loop.
  for (std::int64_t ten = 1; ten <= INT64_MAX / 10; ten *= 10) {
    for (const std::int64_t v : {ten - 1, ten, ten + 1, 2 * ten - 1, 5 * ten + 7}) {
      values.push_back(v);
      values.push_back(-v);
    }
  }
  for (const std::int64_t v : values) {
    for (const int width : {0, 1, 2, 12, 25}) {
      char expected[64];
      std::snprintf(expected, sizeof expected, "%*lld", width, static_cast<long long>(v));
      char got[64];
      // The length comes from the end pointer put_int returns, so no terminating zero is needed.
      const std::string_view text(got, static_cast<std::size_t>(put_int(got, v, width) - got));
      EXPECT_EQ(text, expected) << v << " " << width;
    }
  }
}

}  // namespace
}  // namespace dravenor
