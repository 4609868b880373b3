// Texts from LIN files and the command line are bytes; the HTML and JSON renderings are UTF-8.
// A text that is valid UTF-8 is kept; any other is read as Latin-1, one character per byte. The
// same reading makes two spellings of a name one name ("B. Str\xe4ter" in Latin-1 and in UTF-8),
// and puts a name on a terminal or in a window as they can show it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dravenor {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// `text` itself when it is valid UTF-8; otherwise each byte as the Latin-1 character of that
// value, encoded in UTF-8.
std::string as_utf8(std::string_view text);

// True when `a` and `b` are the same text, each read as as_utf8 reads it: the same bytes, or the
// Latin-1 and the UTF-8 spelling of one text. Case and blanks count. Allocates nothing; two
// spellings of one text never have the same length, so texts of one length compare as bytes.
bool same_text(std::string_view a, std::string_view b);

// Where a text is shown.
enum class Screen {
  kTerminal,  // standard output or standard error
  kWindow,    // a message box or a dialog's field
};

// `text` (read as as_utf8 reads it) as `screen` shows it: in UTF-8, except on Windows, where it
// is put in the console's output code page (kTerminal; the ANSI code page when there is no
// console) or the ANSI code page (kWindow), each character that code page lacks as '?'.
std::string for_screen(std::string_view text, Screen screen);

#ifdef _WIN32
// The UTF-8 text `utf8` in the Windows code page `code_page`, each character it lacks as '?'.
std::string utf8_to_code_page(std::string_view utf8, unsigned code_page);
#endif

// The characters of `text` (read as as_utf8 reads it) for telling names that are nearly the
// same: letters in lower case and without their accents, the Latin letters of Latin-1 and
// Latin Extended-A as their plain letters (É e, ß ss, Ł l, Œ oe); every
// other character as it is.
std::u32string folded_for_matching(std::string_view text);

// Appends `text` (taken as_utf8) to `out` as a JSON string literal, quotes included.
void append_json_string(std::string& out, std::string_view text);

// Appends the shortest decimal that reads back as the same 32-bit float, or null when `value` is
// not finite.
void append_json_float(std::string& out, float value);
// The same for a double.
void append_json_double(std::string& out, double value);
// append_json_float's and append_json_double's texts written at `p` instead, at most
// kMostJsonFloatBytes; the end.
inline constexpr std::size_t kMostJsonFloatBytes = 32;
char* put_json_float(char* p, float value);
char* put_json_double(char* p, double value);

}  // namespace dravenor
