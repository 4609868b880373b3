// ASCII letter case, for the places where a text is compared without regard to it: file suffixes,
// the order of file names, names typed with other capitals. Only A-Z and a-z change; every other
// byte, in particular every byte of a UTF-8 or Latin-1 letter, stays as it is.
#pragma once

#include <string_view>

namespace dravenor {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
constexpr char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// True when `a` and `b` differ at most in the case of ASCII letters.
constexpr bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// True when `text` ends in `suffix`, ASCII letters compared without case.
constexpr bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         equal_ignoring_ascii_case(text.substr(text.size() - suffix.size()), suffix);
}

// True when `name` is a LIN file's name: it ends in ".lin", in any letter case ("berlin" does
// not).
constexpr bool has_lin_suffix(std::string_view name) {
  return ends_with_ignoring_ascii_case(name, ".lin");
}

}  // namespace dravenor
