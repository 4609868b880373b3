// What reading a LIN file gives: a LinFile of one record (a Contract) per board with its IMPs,
// dealer, vulnerability, auction and the named player's seat, whichever layout it was read from.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge.h"

namespace dravenor {

// The four names at a board's table, indexed by Seat.
using TableNames = std::array<std::string, 4>;

struct LinFile {
  std::int32_t num_boards = 0;  // from the `vg` line
  std::string file_name;        // the name the file is known by in messages
  std::vector<Contract> boards;
  bool imp_pairs = false;   // an event line naming "IMP Pairs" was read
  bool team_match = false;  // read as a team match: one record per table played
  // Each record's names, when the reading was asked to keep them.
  std::vector<TableNames> names;
  // The board number of each record of a team match; elsewhere record h is board h + 1.
  std::vector<std::int32_t> board_numbers;

  // The number of records the statistics visit: num_boards, as far as records exist.
  std::size_t visited_boards() const;
  // The number of the board record `h` describes.
  std::int32_t board_number(std::size_t h) const;
};

struct ReadOptions {
  bool teams = false;       // a team match in the vugraph layout is read as one (team_match.h)
  bool keep_names = false;  // fill LinFile::names
};

}  // namespace dravenor
