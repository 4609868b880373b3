// Reading numbers from the start of LIN fields, the same whatever the locale: leading blanks are
// skipped, then an optional sign and digits; anything after them is ignored, and a field that does
// not begin with a number reads 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace dravenor {

// The integer at the start of `text`; values beyond the 32-bit range saturate.
std::int32_t parse_int(std::string_view text);

// The decimal number at the start of `text` (digits, an optional fraction and an optional
// exponent), rounded to double and then stored as a 32-bit float. Magnitudes beyond the float
// range give an infinity; "inf", "nan" and hexadecimal forms are not numbers here.
float parse_score(std::string_view text);

}  // namespace dravenor
