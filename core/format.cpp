#include "format.h"

#include <charconv>
#include <cmath>

namespace dravenor {

void append_right(std::string& out, std::string_view text, int width) {
  if (static_cast<int>(text.size()) < width) out.append(width - text.size(), ' ');
  out.append(text);
}

void append_int(std::string& out, std::int64_t value, int width) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  append_right(out, std::string_view(buf, r.ptr - buf), width);
}

void append_fixed(std::string& out, double value, int precision, int width) {
  // glibc prints the NaN that x86 arithmetic produces for 0/0 as "-nan"; every NaN here comes
  // from such arithmetic, so all print alike whatever their sign bit.
  if (std::isnan(value)) return append_right(out, "-nan", width);
  if (std::isinf(value)) return append_right(out, value < 0 ? "-inf" : "inf", width);
  char buf[400];  // the largest double has 309 integer digits
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision);
  append_right(out, std::string_view(buf, r.ptr - buf), width);
}

}  // namespace dravenor
