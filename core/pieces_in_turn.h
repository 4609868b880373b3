// A long text written in pieces by two threads and handed on in order.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace dravenor {

// How one piece is written: write(piece, thread, text) appends piece number `piece` to `text`
// (empty when given); `thread` is 0 on the calling thread, 1 on the second, so that each may
// keep what it works out for itself.
using PieceWriter = std::function<void(std::size_t piece, int thread, std::string& text)>;

// Writes pieces 0 to count - 1 on the calling thread and a second one, each taking the next piece
// nobody has taken, and hands them on in order as they are done, on the calling thread:
// hand_on(text). The second takes a piece only while a few are waiting to be handed on, and a
// text handed on is kept for a later piece, so the pieces take the memory of a few of them. A
// failure of either thread's writing or of a handing on is raised here once the second thread
// has stopped; the pieces after it are then not handed on.
void write_pieces_in_turn(std::size_t count, const PieceWriter& write,
                          const std::function<void(std::string_view)>& hand_on);

}  // namespace dravenor
