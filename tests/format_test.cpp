#include "format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace dravenor {
namespace {

TEST(Format, MatchesTheCLibraryInTheCLocale) {
  const double values[] = {
      0.0,   -0.0,  1.0 / 3, -2.5, 0.125, 0.375, 1e15 + 0.5,      123.456789, -1e-7,     2.675,
      1.005, 1e300, 5e-324,  0.5,  1.5,   2.5,   1234567.8901234, -0.0000004, 0.0000005, 99.995};
  for (double v : values) {
    for (auto [precision, width] : {std::pair{6, 0}, {2, 0}, {6, 10}, {2, 5}}) {
      char expected[512];
      std::snprintf(expected, sizeof expected, "%*.*f", width, precision, v);
      std::string got;
      append_fixed(got, v, precision, width);
      EXPECT_EQ(got, expected) << v;
    }
  }
  std::string nan;
  append_fixed(nan, 0.0 / std::atof("0"), 6, 0);
  EXPECT_EQ(nan, "-nan");
  std::string n;
  append_int(n, -42, 5);
  append_right(n, "XX", 3);
  EXPECT_EQ(n, "  -42 XX");
}

}  // namespace
}  // namespace dravenor
