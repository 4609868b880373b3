// The reader of IMP pairs events, the layout the original tool reads: a LIN file whose `vg` line
// names "IMP Pairs" becomes a LinFile of one record per board, the results from the `rs` line,
// the IMPs from the `mp` line, each `qx` line giving one board its players, dealer and auction.
#pragma once

#include <string>
#include <string_view>

#include "records.h"
#include "status.h"

namespace dravenor {

// Reads the LIN text `text` of the file called `file_name` as an IMP pairs event. A file whose
// event line names another kind of event stops there, with what earlier lines gave it. Fails,
// naming the file, on the inconsistent event, result and score lines ("vg item size too small
// for <file>", "starting board number not 1 for <file>", "rs size <n> num_boards=<m>", "rs size
// <n> 2*num_boards=<m>") and on malformed call and result tokens; `file` then holds what was read
// before the failure.
Status read_imp_pairs(std::string_view text, const std::string& file_name, const Players& players,
                      LinFile& file, const ReadOptions& options = {});

}  // namespace dravenor
