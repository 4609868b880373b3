#include "numbers.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <system_error>

namespace dravenor {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Skips blanks and reads an optional sign; returns the position after them.
std::size_t skip_blanks_and_sign(std::string_view text, bool& negative) {
  std::size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  return i;
}

}  // namespace

std::int32_t parse_int(std::string_view text) {
  bool negative = false;
  std::size_t i = skip_blanks_and_sign(text, negative);
  std::int64_t value = 0;
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;  // saturate; keeps the arithmetic in range
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int32_t>::max())
    value = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(value);
}

float parse_score(std::string_view text) {
  bool negative = false;
  const std::size_t start = skip_blanks_and_sign(text, negative);
  {
    // The common shapes ("3", "0.8", "12.25") without from_chars: a whole number of at most 15
    // digits is exact in a double, and so is a power of ten of at most 15, so their quotient is
    // one correctly rounded division, the double from_chars gives.
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::uint64_t whole = 0;
    int digits = 0, fraction = -1;
    std::size_t i = start;
    for (; i < text.size() && digits <= 15; ++i) {
      const char c = text[i];
      if (is_digit(c)) {
        whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
        ++digits;
        if (fraction >= 0) ++fraction;
      } else if (c == '.' && fraction < 0) {
        fraction = 0;
      } else {
        break;
      }
    }
    const bool exponent = i < text.size() && (text[i] == 'e' || text[i] == 'E');
    if (digits > 0 && digits <= 15 && !exponent) {
      double value = static_cast<double>(whole);
      if (fraction > 0) value /= kPowersOfTen[fraction];
      return static_cast<float>(negative ? -value : value);
    }
  }
  std::size_t i = start;
  std::size_t mantissa_digits = 0;
  long long magnitude = 0;  // rough decimal exponent of the value, to tell overflow from underflow
  bool leading = true;
  for (; i < text.size() && is_digit(text[i]); ++i, ++mantissa_digits) {
    if (leading && text[i] == '0') continue;
    leading = false;
    ++magnitude;
  }
  if (i < text.size() && text[i] == '.') {
    ++i;
    for (; i < text.size() && is_digit(text[i]); ++i, ++mantissa_digits) {
      if (leading && text[i] == '0') {
        --magnitude;
        continue;
      }
      leading = false;
    }
  }
  if (mantissa_digits == 0) return 0.0f;
  std::size_t end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    bool exp_negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exp_negative = text[j++] == '-';
    if (j < text.size() && is_digit(text[j])) {
      long long exponent = 0;
      for (; j < text.size() && is_digit(text[j]); ++j) {
        if (exponent < 100000000) exponent = exponent * 10 + (text[j] - '0');
      }
      magnitude += exp_negative ? -exponent : exponent;
      end = j;
    }
  }
  double value = 0;
  const auto [ptr, ec] =
      std::from_chars(text.data() + start, text.data() + end, value, std::chars_format::general);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    value = leading ? 0.0 : (magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0);
  } else if (ec != std::errc()) {
    value = 0;
  }
  if (negative) value = -value;
  // The double is narrowed to float as a C assignment would on IEEE hardware: values past the
  // largest float round to it or to infinity; the explicit test keeps the conversion defined.
  constexpr double kFloatOverflow = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
  if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
    const float big = std::fabs(value) >= kFloatOverflow ? std::numeric_limits<float>::infinity()
                                                         : std::numeric_limits<float>::max();
    return value < 0 ? -big : big;
  }
  return static_cast<float>(value);
}

}  // namespace dravenor
