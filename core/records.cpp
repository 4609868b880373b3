#include "records.h"

#include <algorithm>

namespace dravenor {

std::size_t LinFile::visited_boards() const {
  if (num_boards <= 0) return 0;
  return std::min(boards.size(), static_cast<std::size_t>(num_boards));
}

std::int32_t LinFile::board_number(std::size_t h) const {
  return h < board_numbers.size() ? board_numbers[h] : static_cast<std::int32_t>(h + 1);
}

}  // namespace dravenor
