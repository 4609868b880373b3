// printf-style formatting of the report's numbers into a string, independent of the C and C++
// locales: "%d", "%5d", "%f", "%1.2f", "%10f" and "%3s" give exactly what the C library prints in
// the "C" locale on this platform, including "-nan" for a quotient of zero by zero.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace dravenor {

// Appends `value` right-aligned in `width` places ("%*d").
void append_int(std::string& out, std::int64_t value, int width = 0);

// Appends `value` with `precision` decimals right-aligned in `width` places ("%*.*f").
// Every NaN prints as "-nan", infinities as "inf" and "-inf".
void append_fixed(std::string& out, double value, int precision = 6, int width = 0);

// Appends `text` right-aligned in `width` places ("%*s").
void append_right(std::string& out, std::string_view text, int width);

// The same, written at `p` instead, for a renderer that fills a buffer of its own; each returns
// the end of what it wrote. put_int writes at most 20 bytes or `width`, whichever is more;
// put_fixed at most kMostFixedBytes or `width`: the largest double has 309 integer digits.
inline constexpr std::size_t kMostFixedBytes = 400;
char* put_int(char* p, std::int64_t value, int width = 0);
char* put_fixed(char* p, double value, int precision = 6, int width = 0);
char* put_right(char* p, std::string_view text, int width);
// `text` written at `p`; the end.
inline char* put_text(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

}  // namespace dravenor
