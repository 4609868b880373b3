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
  // What the event line (`vg`) names where an IMP pairs event names "IMP Pairs": its second
  // item, as the pairs reader splits it. Empty when the pairs reader met no event line.
  std::string event_kind;

  // The number of records the statistics visit: num_boards, as far as records exist.
  std::size_t visited_boards() const;
  // The number of the board record `h` describes.
  std::int32_t board_number(std::size_t h) const;
};

// What a file read is, as the list of files tells it: "imp-pairs" (an IMP pairs event with
// results), "team-match" (read as one), or why it brought no board record: "no-results" (an IMP
// pairs event without results), "other-scoring:<event_kind>" (an event line naming another kind
// of event), "no-event-line".
std::string file_kind(const LinFile& file);

// True when `file` brought board records of a kind that counts: an IMP pairs event with results
// or a team match (whether or not the player sat at its tables).
bool brings_boards(const LinFile& file);

struct ReadOptions {
  bool teams = false;       // a team match in the vugraph layout is read as one (team_match.h)
  bool keep_names = false;  // fill LinFile::names
};

}  // namespace dravenor
