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

bool brings_boards(const LinFile& file) {
  return file.team_match || (file.imp_pairs && !file.boards.empty());
}

std::string file_kind(const LinFile& file) {
  if (file.team_match) return "team-match";
  if (file.imp_pairs) return file.boards.empty() ? "no-results" : "imp-pairs";
  if (!file.event_kind.empty()) return "other-scoring:" + file.event_kind;
  return "no-event-line";
}

}  // namespace dravenor
