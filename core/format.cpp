#include "format.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace dravenor {

char* put_right(char* p, std::string_view text, int width) {
  if (static_cast<int>(text.size()) < width) {
    const std::size_t pad = static_cast<std::size_t>(width) - text.size();
    std::memset(p, ' ', pad);
    p += pad;
  }
  if (!text.empty()) std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

char* put_int(char* p, std::int64_t value, int width) {
  // Mostly no width: the digits go where they belong at once, with no copy after them.
  if (width <= 1) return std::to_chars(p, p + 20, value).ptr;
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  return put_right(p, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), width);
}

namespace {

constexpr double kPowersOfTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
constexpr std::uint64_t kIntegerPowersOfTen[] = {1, 10, 100, 1000, 10000, 100000, 1000000};

// `value` with `precision` decimals (at most 6) into `buf`, as printf rounds it, for the values a
// report holds: below 1e9 in size. The scaled value is one multiplication away from the exact
// one, at most half its last place; only when that could decide the rounding (the scaled value
// lies next to a half) is the exact conversion needed, and then false is returned.
bool fast_fixed(double value, int precision, char* buf, std::size_t& length) {
  const double size = std::fabs(value);
  if (!(size < 1e9) || precision > 6) return false;
  const double scaled = size * kPowersOfTen[precision];
  // Below 2^50, so the conversion to an integer is exact and rounds down.
  const auto whole_number = static_cast<std::uint64_t>(scaled);
  const double fraction = scaled - static_cast<double>(whole_number);  // exact: same binade
  // The place of the scaled value's last bit: 2^(exponent - 52), or that of 1 below 1.
  double last_place = 0x1p-52;
  if (scaled >= 1) {
    const std::uint64_t biased = std::bit_cast<std::uint64_t>(scaled) >> 52;
    last_place = std::bit_cast<double>((biased - 52) << 52);
  }
  if (std::fabs(fraction - 0.5) <= 4 * last_place) return false;
  const std::uint64_t n = whole_number + (fraction > 0.5 ? 1 : 0);
  char* p = buf;
  if (std::signbit(value)) *p++ = '-';
  const std::uint64_t unit = kIntegerPowersOfTen[precision];
  p = std::to_chars(p, buf + 32, n / unit).ptr;
  if (precision > 0) {
    *p++ = '.';
    std::uint64_t rest = n % unit;
    for (int i = precision - 1; i >= 0; --i) {
      p[i] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    }
    p += precision;
  }
  length = static_cast<std::size_t>(p - buf);
  return true;
}

}  // namespace

char* put_fixed(char* p, double value, int precision, int width) {
  // glibc prints the NaN that x86 arithmetic produces for 0/0 as "-nan"; every NaN here comes
  // from such arithmetic, so all print alike whatever their sign bit.
  if (std::isnan(value)) return put_right(p, "-nan", width);
  if (std::isinf(value)) return put_right(p, value < 0 ? "-inf" : "inf", width);
  char quick[48];
  std::size_t length = 0;
  if (fast_fixed(value, precision, quick, length)) {
    return put_right(p, std::string_view(quick, length), width);
  }
  char buf[kMostFixedBytes];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
  return put_right(p, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), width);
}

void append_right(std::string& out, std::string_view text, int width) {
  if (static_cast<int>(text.size()) < width) out.append(width - text.size(), ' ');
  out.append(text);
}

void append_int(std::string& out, std::int64_t value, int width) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  append_right(out, std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)), width);
}

void append_fixed(std::string& out, double value, int precision, int width) {
  char buf[kMostFixedBytes];
  // Without the padding, which append_right adds.
  const char* const end = put_fixed(buf, value, precision, 0);
  append_right(out, std::string_view(buf, static_cast<std::size_t>(end - buf)), width);
}

}  // namespace dravenor
