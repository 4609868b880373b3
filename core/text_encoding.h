// Texts from LIN files and the command line are bytes; the HTML and JSON renderings are UTF-8.
// A text that is valid UTF-8 is kept; any other is read as Latin-1, one character per byte.
#pragma once

#include <string>
#include <string_view>

namespace dravenor {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// `text` itself when it is valid UTF-8; otherwise each byte as the Latin-1 character of that
// value, encoded in UTF-8.
std::string as_utf8(std::string_view text);

// Appends `text` (taken as_utf8) to `out` as a JSON string literal, quotes included.
void append_json_string(std::string& out, std::string_view text);

// Appends the shortest decimal that reads back as the same 32-bit float, or null when `value` is
// not finite.
void append_json_float(std::string& out, float value);

}  // namespace dravenor
