// The pieces of a LIN text, as both readers take it apart: fields between '|', items between
// commas, tag and value pairs line by line, and the values that every LIN layout writes the same
// way (the dealer digit, the list of names).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bridge.h"

namespace dravenor {

// The pieces of `text` between runs of `separators`; empty pieces are dropped.
// "a||b|" gives a, b; "" gives nothing. The pieces are views into `text`.
void split_fields(std::string_view text, std::string_view separators,
                  std::vector<std::string_view>& pieces);

// The pieces of `text` between single separators, empty pieces kept.
// "a,,b" gives a, "", b; "a," gives a, ""; "" gives one empty piece.
void split_fields_keep_empty(std::string_view text, std::string_view separators,
                             std::vector<std::string_view>& pieces);

// The same, returned.
std::vector<std::string_view> split_fields(std::string_view text, std::string_view separators);
std::vector<std::string_view> split_fields_keep_empty(std::string_view text,
                                                      std::string_view separators);

// The tag and value pairs of a LIN text: each line split at '|' keeping empty pieces, taken two
// by two; the empty piece after a line's last '|' is dropped and a lone tag has an empty value.
// Line ends only separate pairs; empty lines hold none.
class PairReader {
 public:
  explicit PairReader(std::string_view text)
      : p_(text.data()), text_end_(text.data() + text.size()) {}

  // The next pair; false at the end of the text.
  bool next(std::string_view& tag, std::string_view& value);

 private:
  bool next_line();
  std::string_view take();

  const char* p_;  // the next line
  const char* const text_end_;
  const char* q_ = nullptr;  // the next piece of this line
  const char* line_end_ = nullptr;
  bool pieces_left_ = false;
};

// A two-letter tag as one number, for a switch.
constexpr int tag_code(char a, char b) {
  return (static_cast<unsigned char>(a) << 8) | static_cast<unsigned char>(b);
}

// The seat a LIN dealer digit names: 1 South, 2 West, 3 North, 4 East; kNoDealer for any other.
Seat dealer_from_digit(char digit);

// Sets `names` (four texts, indexed by Seat) from the items of a LIN names list, which come South,
// West, North, East from item `first` on; a missing item is an empty name.
void names_by_seat(const std::vector<std::string_view>& items, std::size_t first,
                   std::vector<std::string>& names);

// The same from the names list itself (items split at single commas, empty ones kept), the names
// as views into `list`.
void names_by_seat(std::string_view list, std::size_t first,
                   std::array<std::string_view, 4>& names);

}  // namespace dravenor
