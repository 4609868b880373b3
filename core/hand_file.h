// The reader of hand files, the layout BBO writes one played board in: no event line, the names
// (`pn`), the cards (`md`, its first digit the dealer), the vulnerability (`sv`), the calls
// (`mb`), the cards played (`pc`) and a claim (`mc`, declarer's tricks in all). Such a file has
// no IMPs: its boards count only against par (ReadOptions::score_vs_par).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deal.h"
#include "records.h"

namespace dravenor {

// The final contract of `auction` called with `dealer` dealing: the last bid, doubled or
// redoubled after it, declared by the first of the declaring side to name its strain. Passed
// out after four passes. Empty when the auction is not over (three passes after the last bid,
// four without one) or holds a call out of turn (a double of partner's bid, say).
std::optional<TableResult> contract_of(const Auction& auction, Seat dealer);

// Declarer's tricks from the cards `played` on `deal` in the contract `contract` (the opening
// leader is declarer's left-hand opponent, a trick won by its highest trump or else its highest
// card of the suit led), joined by `claim`, declarer's tricks in all, where the play stops
// before its end. Empty when the play is not complete without a claim, or a card is not one the
// player in turn holds or breaks the rule of following suit.
std::optional<int> tricks_of(const Deal& deal, const TableResult& contract,
                             const std::vector<Card>& played, std::optional<int> claim);

// Reads `text`, a hand file called `file_name`, into `file`: a record per `md` line with a valid
// deal and a result (passed out, or a contract with its tricks), counting against par
// (LinFile::against_par). A board without them brings no record.
void read_hand_file(std::string_view text, const std::string& file_name, const Players& players,
                    LinFile& file);

}  // namespace dravenor
