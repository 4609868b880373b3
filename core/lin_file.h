// Reading LIN hand-record files: each line a run of '|'-separated tag and value fields. A file
// of an IMP-scored pairs event ("IMP Pairs" on its `vg` line) becomes a LinFile: the number of
// boards and one Contract per board, with the named player's seat, the dealer and the auction.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bridge.h"
#include "status.h"

namespace dravenor {

// The pieces of `text` between runs of `separators`; empty pieces are dropped.
// "a||b|" gives a, b; "" gives nothing. The pieces are views into `text`.
std::vector<std::string_view> split_fields(std::string_view text, std::string_view separators);
void split_fields(std::string_view text, std::string_view separators,
                  std::vector<std::string_view>& pieces);

// The pieces of `text` between single separators, empty pieces kept.
// "a,,b" gives a, "", b; "a," gives a, ""; "" gives one empty piece.
std::vector<std::string_view> split_fields_keep_empty(std::string_view text,
                                                      std::string_view separators);
void split_fields_keep_empty(std::string_view text, std::string_view separators,
                             std::vector<std::string_view>& pieces);

// The names a report is about: the player (never empty) and, where not empty, the partner and
// opponents who must sit at the table for a board to count.
struct Players {
  std::string player;
  std::string partner;
  std::string opponent1;
  std::string opponent2;
};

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

// The seat a LIN dealer digit names: 1 South, 2 West, 3 North, 4 East; kNoDealer for any other.
Seat dealer_from_digit(char digit);

// Sets `names` (four texts, indexed by Seat) from the items of a LIN names list, which come South,
// West, North, East from item `first` on; a missing item is an empty name.
void names_by_seat(const std::vector<std::string_view>& items, std::size_t first,
                   std::vector<std::string>& names);

struct ReadOptions {
  bool teams = false;       // a team match in the vugraph layout is read as one (team_match.h)
  bool keep_names = false;  // fill LinFile::names
};

// Reads the LIN text `text` of the file called `file_name`. Fails, naming the file, on the
// inconsistent event, result and score lines ("vg item size too small for <file>", "starting
// board number not 1 for <file>", "rs size <n> num_boards=<m>", "rs size <n> 2*num_boards=<m>")
// and on malformed call and result tokens; `file` then holds what was read before the failure.
// With `options.teams`, a team match is read by read_team_match instead.
Status read_lin(std::string_view text, const std::string& file_name, const Players& players,
                LinFile& file, const ReadOptions& options = {});

}  // namespace dravenor
