/*
 * Cuts text into fields without copying: apart from the names_by_seat that fills strings, the
 * results are views into the caller's text, which must outlive them. The splitters differ in
 * whether empty fields count, which matters where a field's position has a meaning. PairReader
 * walks a text line by line, next_line setting the bounds of a line and take cutting pieces from
 * it, two for each call of next.
 */
#include "lin_fields.h"

#include <cstring>

namespace dravenor {

namespace {

bool is_separator(char c, std::string_view separators) {
  return separators.size() == 1 ? c == separators[0] : separators.find(c) != std::string_view::npos;
}

}  // namespace

// Runs of separators count as one and those at either end are dropped: ",a,,b," split at commas
// gives "a" and "b". An empty text gives no pieces.
void split_fields(std::string_view text, std::string_view separators,
                  std::vector<std::string_view>& pieces) {
  pieces.clear();
  const char* p = text.data();
  const char* const end = p + text.size();
  if (separators.size() == 1) {
    // The common case, a single separator: most fields are a few characters long, so a plain
    // loop beats a library search per field.
    const char sep = separators[0];
    while (true) {
      while (p < end && *p == sep) ++p;
      if (p == end) return;
      const char* start = p;
      while (p < end && *p != sep) ++p;
      pieces.emplace_back(start, static_cast<std::size_t>(p - start));
    }
  }
  while (true) {
    while (p < end && is_separator(*p, separators)) ++p;
    if (p == end) return;
    const char* start = p;
    while (p < end && !is_separator(*p, separators)) ++p;
    pieces.emplace_back(start, static_cast<std::size_t>(p - start));
  }
}

std::vector<std::string_view> split_fields(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> pieces;
  split_fields(text, separators, pieces);
  return pieces;
}

// Gives one piece more than there are separators: "a,,b" gives "a", "" and "b", and an empty text
// gives one empty piece.
void split_fields_keep_empty(std::string_view text, std::string_view separators,
                             std::vector<std::string_view>& pieces) {
  pieces.clear();
  std::size_t i = 0;
  while (true) {
    std::size_t j = i;
    while (j < text.size() && !is_separator(text[j], separators)) ++j;
    pieces.push_back(text.substr(i, j - i));
    // Tested after the push, so a separator at the very end still yields a last empty piece;
    // substr allows a start equal to the size.
    if (j >= text.size()) return;
    i = j + 1;
  }
}

std::vector<std::string_view> split_fields_keep_empty(std::string_view text,
                                                      std::string_view separators) {
  std::vector<std::string_view> pieces;
  split_fields_keep_empty(text, separators, pieces);
  return pieces;
}

bool PairReader::next(std::string_view& tag, std::string_view& value) {
  // A new line is begun only for a tag. A tag that ends its line gets an empty value, never the
  // first piece of the next line.
  if (!pieces_left_ && !next_line()) return false;
  tag = take();
  value = pieces_left_ ? take() : std::string_view();
  return true;
}

bool PairReader::next_line() {
  while (p_ < text_end_) {
    const void* nl = std::memchr(p_, '\n', static_cast<std::size_t>(text_end_ - p_));
    const char* end = nl ? static_cast<const char*>(nl) : text_end_;
    q_ = p_;
    p_ = end + 1;
    if (end > q_ && end[-1] == '\r') --end;
    if (end == q_) continue;
    // Without this, "pn|x|" would give the pair "pn", "x" and then a second pair of empty pieces.
    // Only one '|' is dropped, so "a||" still gives "a" with an empty value.
    if (end[-1] == '|') --end;  // the empty piece after the last '|'
    line_end_ = end;
    pieces_left_ = true;
    return true;
  }
  return false;
}

// The piece at q_, moving past it and the '|' after it. Pieces are mostly a few characters long,
// so a plain loop beats a library search.
std::string_view PairReader::take() {
  const char* const begin = q_;
  while (q_ < line_end_ && *q_ != '|') ++q_;
  const std::string_view piece(begin, static_cast<std::size_t>(q_ - begin));
  if (q_ == line_end_) {
    pieces_left_ = false;
  } else {
    ++q_;
  }
  return piece;
}

Seat dealer_from_digit(char digit) {
  switch (digit) {
    case '1': return kSouth;
    case '2': return kWest;
    case '3': return kNorth;
    case '4': return kEast;
    default: return kNoDealer;
  }
}

// Takes four names from item `first` on, in the order South, West, North, East: with `first` 4,
// the fifth item is South's. Seats the list does not reach stay empty.
void names_by_seat(std::string_view list, std::size_t first,
                   std::array<std::string_view, 4>& names) {
  static constexpr Seat kSeatOfName[4] = {kSouth, kWest, kNorth, kEast};
  names = {};
  // Names are a few letters long: a plain loop beats a library search for each comma.
  const char* p = list.data();
  const char* const end = p + list.size();
  for (std::size_t item = 0; item < first + 4; ++item) {
    const char* q = p;
    while (q < end && *q != ',') ++q;
    if (item >= first) {
      names[kSeatOfName[item - first]] = std::string_view(p, static_cast<std::size_t>(q - p));
    }
    if (q == end) break;
    p = q + 1;
  }
}

void names_by_seat(const std::vector<std::string_view>& items, std::size_t first,
                   std::vector<std::string>& names) {
  static constexpr Seat kSeatOfName[4] = {kSouth, kWest, kNorth, kEast};
  for (std::size_t n = 0; n < 4; ++n) {
    // Indexes by seat without growing `names`, which must already hold four strings. A missing
    // item clears the name left from an earlier call.
    names[kSeatOfName[n]].assign(first + n < items.size() ? items[first + n] : std::string_view());
  }
}

}  // namespace dravenor
