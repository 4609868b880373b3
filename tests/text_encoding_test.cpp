// The readings of a text's bytes: two spellings of one name, a name as a screen shows it, and
// the folded form that tells names that are nearly the same; numbers as JSON writes them.
#include "text_encoding.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace dravenor {
namespace {

// "Sträter" in UTF-8 and in Latin-1.
const std::string kUtf8 = "Str\xc3\xa4ter";
const std::string kLatin1 = "Str\xe4ter";

TEST(SameText, EachSpellingReadAsUtf8WhenValidElseLatin1) {
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {"sam", "sam", true},
      {"", "", true},
      {"sam", "Sam", false},   // case counts
      {"sam", "sam ", false},  // blanks count
      {"sam", "samuel", false},
      {kUtf8, kLatin1, true},
      {kLatin1, kUtf8, true},
      {"B. " + kLatin1, "B. " + kUtf8, true},
      {kUtf8, "Strater", false},
      {"str\xe4ter", kUtf8, false},         // case counts in either spelling
      {"Str\xe4ter!", kUtf8 + "?", false},  // a difference after the letter
      {"Str\xe4t", kUtf8, false},           // a prefix of the other's text
      {"\xe4\xe4", "\xc3\xa4\xc3\xa4", true},
      // Invalid UTF-8 on both sides: each is read as Latin-1, so only the same bytes are the
      // same text.
      {"\xe4", "\xe4\xe4", false},
      {"\xc3", "\xc3\x83", true},  // Latin-1 "Ã" and its UTF-8
      // A valid UTF-8 text is never read as Latin-1: "Ã¤" in UTF-8 is not "ä".
      {"\xc3\x83\xc2\xa4", "\xc3\xa4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(same_text(c.a, c.b), c.same);
    EXPECT_EQ(same_text(c.b, c.a), c.same);
    // The rule is that of as_utf8, the reading of the JSON and HTML reports.
    EXPECT_EQ(as_utf8(c.a) == as_utf8(c.b), c.same);
  }
}

TEST(FoldedForMatching, LowerCaseWithoutAccents) {
  const std::pair<std::string, std::u32string> cases[] = {
      {"Meckstroth", U"meckstroth"},
      {kUtf8, U"strater"},
      {kLatin1, U"strater"},
      {"\xc3\x86sop \xc3\x9f", U"aesop ss"},             // Æ, ß
      {"\xc5\x81ukasz \xc5\x92uvre", U"lukasz oeuvre"},  // Ł, Œ
      {"\xc3\x97 \xc3\xb7", U"\u00d7 \u00f7"},           // the two signs stay
      {"\xce\x91\xce\xbb", U"\u0391\u03bb"},             // other letters stay as they are
      {"B. 42", U"b. 42"},
  };
  for (const auto& [text, folded] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(folded_for_matching(text), folded);
  }
}

TEST(ForScreen, UsesWhatTheScreenCanShow) {
#ifdef _WIN32
  EXPECT_EQ(utf8_to_code_page(kUtf8, 1252), kLatin1);
  EXPECT_EQ(utf8_to_code_page(kUtf8, 437), "Str\x84ter");  // the console's code page of old
  EXPECT_EQ(utf8_to_code_page(kUtf8, 65001), kUtf8);
  EXPECT_EQ(utf8_to_code_page("\xc5\x81ukasz", 1252), "?ukasz");  // no Ł in code page 1252
  EXPECT_EQ(for_screen(kLatin1, Screen::kWindow), utf8_to_code_page(kUtf8, GetACP()));
#else
  for (const Screen screen : {Screen::kTerminal, Screen::kWindow}) {
    EXPECT_EQ(for_screen(kLatin1, screen), kUtf8);
    EXPECT_EQ(for_screen(kUtf8, screen), kUtf8);
    EXPECT_EQ(for_screen("sam", screen), "sam");
  }
#endif
}

// A number in JSON is the shortest decimal that reads back as it: exactly what std::to_chars
// writes, whole numbers (written the quick way) and the exponent forms around them included.
template <typename Floating>
std::string shortest(Floating value) {
  if (!std::isfinite(value)) return "null";
  char buf[64];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, value).ptr);
}

TEST(ValidUtf8, WhereverTheByteAboveAsciiStands) {
  // Each sequence after 0 to 17 ASCII characters and before 0 to 9 more: eight characters are
  // looked at a time while they are ASCII, so a sequence may begin in any place of a word.
  struct Case {
    std::string sequence;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"\xc3\xa4", true},           // ä
      {"\xe2\x82\xac", true},       // €
      {"\xf0\x9f\x82\xa1", true},   // a playing card
      {"\xe4", false},              // Latin-1 ä
      {"\xc3", false},              // cut short
      {"\xc0\xa4", false},          // an overlong form
      {"\xed\xa0\x80", false},      // a surrogate
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
      {"\xa4", false},              // a continuation byte alone
  };
  for (const Case& c : cases) {
    for (std::size_t before = 0; before < 18; ++before) {
      for (std::size_t after = 0; after < 10; ++after) {
        const std::string text = std::string(before, 'a') + c.sequence + std::string(after, 'b');
        EXPECT_EQ(is_valid_utf8(text), c.valid)
            << before << " + " << c.sequence.size() << " + " << after;
      }
    }
  }
}

TEST(JsonNumbers, AreTheShortestDecimalsThatReadBack) {
  std::vector<double> values = {
      0.0, -0.0, 1.0,  -1.0, 9999.0, -9999.0, 10000.0, -10000.0, 10001.0, 99999.0, -99999.0,
      1e5, -1e5, 1e16, 1e20, 0.5,    -0.25,   9999.5,  -9999.5,  1.0 / 3, 1e-7,    12345678.0};
  // Means of a few boards, as the trees' rows give them.
  for (int boards = 1; boards <= 13; ++boards) {
    for (int sum = -40; sum <= 520; ++sum) values.push_back(static_cast<double>(sum) / boards);
  }
  values.push_back(std::numeric_limits<double>::quiet_NaN());
  values.push_back(std::numeric_limits<double>::infinity());
  values.push_back(-std::numeric_limits<double>::infinity());
  // Twice over, and backwards, so that values met before (whose digits may be kept) and values
  // that take the place of others kept are written as the first time.
  for (int pass = 0; pass < 3; ++pass) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      const double value = values[pass == 2 ? values.size() - 1 - i : i];
      std::string d, f;
      append_json_double(d, value);
      EXPECT_EQ(d, shortest(value)) << value;
      append_json_float(f, static_cast<float>(value));
      EXPECT_EQ(f, shortest(static_cast<float>(value))) << value;
    }
  }
  std::string zero;
  append_json_double(zero, -0.0);
  EXPECT_EQ(zero, "-0");
  std::string big;
  append_json_float(big, 100000.0f);
  EXPECT_EQ(big, "1e+05");
}

}  // namespace
}  // namespace dravenor
