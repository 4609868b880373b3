// Taking LIN texts apart: fields, items and tag-value pairs.
#include "lin_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace dravenor {
namespace {

using Pieces = std::vector<std::string_view>;

// Empty text and lone delimiters give an empty list. Each character of the second argument
// separates on its own, so ",;" splits at either.
TEST(SplitFields, DropsEmptyPieces) {
  EXPECT_EQ(split_fields("a||b|", "|"), (Pieces{"a", "b"}));
  EXPECT_EQ(split_fields("|a|", "|"), (Pieces{"a"}));
  EXPECT_EQ(split_fields("", "|"), Pieces{});
  EXPECT_EQ(split_fields("|||", "|"), Pieces{});
  EXPECT_EQ(split_fields("a,b;c", ",;"), (Pieces{"a", "b", "c"}));
}

// Here n delimiters give n + 1 pieces, so even empty text gives one empty piece.
TEST(SplitFieldsKeepEmpty, KeepsEveryPiece) {
  EXPECT_EQ(split_fields_keep_empty("a,,b", ","), (Pieces{"a", "", "b"}));
  EXPECT_EQ(split_fields_keep_empty("a,", ","), (Pieces{"a", ""}));
  EXPECT_EQ(split_fields_keep_empty(",a", ","), (Pieces{"", "a"}));
  EXPECT_EQ(split_fields_keep_empty("", ","), (Pieces{""}));
}

// Pairing starts afresh on each line: the "mb" ending one line gets an empty value instead of
// taking the next line's first piece. Empty pieces count as tags, as in "|x||y|".
TEST(PairReader, TakesTagsAndValuesTwoByTwoAcrossLines) {
  PairReader pairs("qx|o1|pn|a,b|\r\n\nmb|1C|mb\n|x||y|\nlone");
  std::vector<std::pair<std::string, std::string>> read;
  for (std::string_view tag, value; pairs.next(tag, value);) read.emplace_back(tag, value);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"qx", "o1"}, {"pn", "a,b"}, {"mb", "1C"}, {"mb", ""}, {"", "x"}, {"", "y"}, {"lone", ""}};
  EXPECT_EQ(read, expected);
}

}  // namespace
}  // namespace dravenor
