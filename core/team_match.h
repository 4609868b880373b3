// Team matches in the vugraph layout: the event line names IMP scoring ("I") and the boards
// played, the results line holds both rooms' results board by board, and each table (the open
// room's "o<board>", the closed room's "c<board>") carries its dealer, vulnerability and auction.
// There are no IMPs per board in such a file; they follow from the two tables' scores.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records.h"
#include "status.h"

namespace dravenor {

// The boards a team match covers, from its event line.
struct TeamMatchBoards {
  std::int32_t first = 0;
  std::int32_t last = 0;
};

// True, with `boards` set, when `text` is a team match: its first `vg` value, split at commas
// keeping empty items, has at least 5 items, item 2 is exactly "I", items 3 and 4 are the first
// and last board (1 <= first <= last, at most 10 000 boards), and item 1 of the value split as
// the pairs reader splits it is not "IMP Pairs".
bool is_team_match(std::string_view text, TeamMatchBoards& boards);

// Reads the team match `text` of the file `file_name` into `file`: one record per table of a
// board both rooms played, open room before closed, boards in ascending order, each with the
// names, dealer and auction of its table, its result, and as `imps` North-South's IMPs at that
// table against the other. Fails, naming the file, on a results line of the wrong size
// ("rs size <n> 2*num_boards=<m>"), a result that names no real contract ("problem contract"),
// and a malformed call.
Status read_team_match(std::string_view text, const std::string& file_name, const Players& players,
                       const TeamMatchBoards& boards, const ReadOptions& options, LinFile& file);

}  // namespace dravenor
