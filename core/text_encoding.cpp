#include "text_encoding.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

#ifdef _WIN32
#include <windows.h>
#endif

#include "ascii.h"

namespace dravenor {

bool is_valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  while (p < end) {
    // Most texts are ASCII throughout: eight characters at a time while they are.
    while (end - p >= 8) {
      std::uint64_t eight;
      std::memcpy(&eight, p, 8);
      if (eight & 0x8080808080808080u) break;
      p += 8;
    }
    if (p == end) break;
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      if (c == 0xE0) low = 0xA0;   // no overlong forms
      if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
      return false;
    }
    if (end - p <= extra) return false;
    if (p[1] < low || p[1] > high) return false;
    for (int i = 2; i <= extra; ++i) {
      if (p[i] < 0x80 || p[i] > 0xBF) return false;
    }
    p += extra + 1;
  }
  return true;
}

std::string as_utf8(std::string_view text) {
  if (is_valid_utf8(text)) return std::string(text);
  std::string out;
  out.reserve(text.size() * 2);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool same_text(std::string_view a, std::string_view b) {
  if (a.size() == b.size()) return a == b;
  // Two spellings of one text: the longer is valid UTF-8, the shorter is not (it is read as
  // Latin-1) and each of its bytes above 127 is two bytes of the longer.
  const std::string_view shorter = a.size() < b.size() ? a : b;
  const std::string_view longer = a.size() < b.size() ? b : a;
  const auto byte = [](std::string_view t, std::size_t i) {
    return static_cast<unsigned char>(t[i]);
  };
  // The ASCII both begin with is the same text in both readings; almost every pair of names
  // differs within it.
  std::size_t i = 0;
  while (i < shorter.size() && shorter[i] == longer[i] && byte(shorter, i) < 0x80) ++i;
  if (i == shorter.size() || byte(shorter, i) < 0x80 || byte(longer, i) < 0x80) return false;
  if (is_valid_utf8(shorter) || !is_valid_utf8(longer)) return false;
  std::size_t j = i;
  for (; i < shorter.size(); ++i) {
    const unsigned char c = byte(shorter, i);
    if (c < 0x80) {
      if (j >= longer.size() || byte(longer, j) != c) return false;
      ++j;
    } else {
      if (j + 2 > longer.size() || byte(longer, j) != (0xC0 | (c >> 6)) ||
          byte(longer, j + 1) != (0x80 | (c & 0x3F))) {
        return false;
      }
      j += 2;
    }
  }
  return j == longer.size();
}

#ifdef _WIN32
std::string utf8_to_code_page(std::string_view utf8, unsigned code_page) {
  if (utf8.empty() || code_page == CP_UTF8) return std::string(utf8);
  const int size = static_cast<int>(utf8.size());
  const int wide_size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  if (wide_size <= 0) return std::string(utf8);
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), wide_size);
  // No "best fit": a letter the code page lacks shows as '?', not as another letter that the
  // name does not have.
  for (const DWORD flags : {DWORD{WC_NO_BEST_FIT_CHARS}, DWORD{0}}) {
    const int n =
        WideCharToMultiByte(code_page, flags, wide.data(), wide_size, nullptr, 0, "?", nullptr);
    if (n <= 0) continue;  // some code pages take no flags
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(code_page, flags, wide.data(), wide_size, out.data(), n, "?", nullptr);
    return out;
  }
  return std::string(utf8);
}
#endif

std::string for_screen(std::string_view text, Screen screen) {
#ifdef _WIN32
  UINT code_page = screen == Screen::kTerminal ? GetConsoleOutputCP() : GetACP();
  if (code_page == 0) code_page = GetACP();
  return utf8_to_code_page(as_utf8(text), code_page);
#else
  (void)screen;
  return as_utf8(text);
#endif
}

namespace {

// The plain letters of U+00C0 to U+00FF and of U+0100 to U+017F, one byte for each code point:
// a letter, '*' for a character kept as it is (the multiplication and division signs), or a
// digit naming one of the pairs of letters in kPairs.
constexpr std::string_view kLatin1Letters =
    "aaaaaa1ceeeeiiiidnooooo*ouuuuy23"
    "aaaaaa1ceeeeiiiidnooooo*ouuuuy2y";
constexpr std::string_view kExtendedALetters =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii44jjkkkllllllllll"
    "nnnnnnnnnoooooo55rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";
constexpr std::string_view kPairs[] = {"", "ae", "th", "ss", "ij", "oe"};

}  // namespace

std::u32string folded_for_matching(std::string_view text) {
  static_assert(kLatin1Letters.size() == 64 && kExtendedALetters.size() == 128);
  const std::string utf8 = as_utf8(text);
  std::u32string folded;
  folded.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    // as_utf8 gives valid UTF-8: the lead byte says how many bytes follow.
    const auto c = static_cast<unsigned char>(utf8[i]);
    const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    char32_t point = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      point = (point << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    char plain = '*';
    if (point >= 'A' && point <= 'Z') {
      plain = ascii_lower(static_cast<char>(point));
    } else if (point >= 0xC0 && point <= 0xFF) {
      plain = kLatin1Letters[point - 0xC0];
    } else if (point >= 0x100 && point <= 0x17F) {
      plain = kExtendedALetters[point - 0x100];
    }
    if (plain == '*') {
      folded += point;
    } else if (plain >= '1' && plain <= '9') {
      for (const char letter : kPairs[plain - '0']) folded += static_cast<char32_t>(letter);
    } else {
      folded += static_cast<char32_t>(plain);
    }
  }
  return folded;
}

void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char ch : as_utf8(text)) {
    const auto c = static_cast<unsigned char>(ch);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

namespace {

// Writes `value` at `p` where it needs no search for its shortest digits, and returns the end, or
// null where it did not: null for a value that is not finite, and the digits of one that is whole
// and of at most five digits, as std::to_chars writes it too (from 100 000 on the exponent form
// may be shorter, "1e+05"). Most numbers of a report are (the means of a single board). At most
// 12 bytes.
template <typename Floating>
char* put_if_plain(char* p, Floating value) {
  if (!std::isfinite(value)) {
    std::memcpy(p, "null", 4);
    return p + 4;
  }
  if (value > -100000 && value < 100000) {
    const int whole = static_cast<int>(value);
    if (static_cast<Floating>(whole) == value && !(whole == 0 && std::signbit(value))) {
      return std::to_chars(p, p + 12, whole).ptr;
    }
  }
  return nullptr;
}

// Writes the shortest digits of `value`, which is not whole (put_if_plain), at `p`. The floats
// and doubles of a report are sums and means of a few small numbers, the same ones over and
// over: the digits of those met lately are kept, a thread's own, by the value's bits. No value
// kept has the bits 0 (+0 is whole).
template <typename Floating>
char* put_kept(char* p, Floating value) {
  struct Kept {
    std::uint64_t bits;
    std::uint8_t size;
    char text[31];  // the longest shortest double is 24 characters
  };
  constexpr int kKeptBits = 10;
  thread_local std::unique_ptr<Kept[]> kept;
  if (!kept) kept = std::make_unique<Kept[]>(std::size_t{1} << kKeptBits);
  using Bits = std::conditional_t<sizeof(Floating) == 8, std::uint64_t, std::uint32_t>;
  const std::uint64_t bits = std::bit_cast<Bits>(value);
  Kept& k = kept[(bits * 0x9E3779B97F4A7C15u) >> (64 - kKeptBits)];
  if (k.bits != bits) {
    const auto r = std::to_chars(k.text, k.text + sizeof k.text, value);
    k.size = static_cast<std::uint8_t>(r.ptr - k.text);
    k.bits = bits;
  }
  std::memcpy(p, k.text, k.size);
  return p + k.size;
}

// The shortest digits of `value` that read back as it, at `p`; the end.
template <typename Floating>
char* put_shortest(char* p, Floating value) {
  if (char* const end = put_if_plain(p, value)) return end;
  return put_kept(p, value);
}

}  // namespace

void append_json_float(std::string& out, float value) {
  char text[kMostJsonFloatBytes];
  out.append(text, put_json_float(text, value));
}

char* put_json_float(char* p, float value) { return put_shortest(p, value); }

void append_json_double(std::string& out, double value) {
  char text[kMostJsonFloatBytes];
  out.append(text, put_json_double(text, value));
}

char* put_json_double(char* p, double value) { return put_shortest(p, value); }

}  // namespace dravenor
