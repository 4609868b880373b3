// A text written in pieces by two threads reaches its reader whole and in order, the second
// thread never far ahead, and a failure on either side ends the writing without a hang.
#include "pieces_in_turn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace dravenor {
namespace {

// Piece `n`'s text: of a length that varies from piece to piece, and telling its number.
std::string piece_text(std::size_t n) {
  std::string text(1, '<');
  text += std::to_string(n);
  text += ':';
  text.append(n * 37 % 500, static_cast<char>('a' + n % 26));
  text += '>';
  return text;
}

TEST(PiecesInTurn, EveryPieceIsHandedOnOnceInOrder) {
  for (const std::size_t count :
       {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{9}, std::size_t{1000}}) {
    SCOPED_TRACE(count);
    std::string expected;
    for (std::size_t n = 0; n < count; ++n) expected += piece_text(n);
    std::string handed_on;
    std::atomic<int> by_thread[2] = {0, 0};
    write_pieces_in_turn(
        count,
        [&](std::size_t n, int thread, std::string& text) {
          ASSERT_TRUE(text.empty());  // a text kept from an earlier piece comes emptied
          ++by_thread[thread];
          // Now one thread and now the other is the slower.
          if (n % 7 == static_cast<std::size_t>(thread) * 3) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
          }
          text += piece_text(n);
        },
        [&](std::string_view text) { handed_on += text; });
    EXPECT_TRUE(handed_on == expected);
    EXPECT_EQ(by_thread[0] + by_thread[1], static_cast<int>(count));
  }
}

TEST(PiecesInTurn, TheSecondThreadWaitsWhileItsPiecesAreNotHandedOn) {
  // The reader is slow and the calling thread's own pieces are slow to write, so the second
  // thread could write almost all of them before the first is handed on.
  constexpr std::size_t kCount = 400;
  std::atomic<std::size_t> written{0};
  std::size_t handed = 0, most_waiting = 0;
  write_pieces_in_turn(
      kCount,
      [&](std::size_t n, int thread, std::string& text) {
        if (thread == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        text = piece_text(n);
        ++written;
      },
      [&](std::string_view) {
        most_waiting = std::max(most_waiting, written.load() - handed);
        ++handed;
      });
  EXPECT_EQ(handed, kCount);
  EXPECT_LE(most_waiting, 16u);
}

TEST(PiecesInTurn, AFailureEndsTheWritingAndIsRaisedWithoutAHang) {
  struct Case {
    const char* what;
    int failing_thread;  // -1: the handing on fails
  };
  for (const Case& c :
       {Case{"the second thread", 1}, Case{"the calling thread", 0}, Case{"the handing on", -1}}) {
    SCOPED_TRACE(c.what);
    std::string handed_on;
    try {
      write_pieces_in_turn(
          100000,
          [&](std::size_t n, int thread, std::string& text) {
            if (thread == c.failing_thread) throw std::runtime_error("disk full");
            // The calling thread slow enough that the second surely takes pieces.
            if (thread == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
            text = piece_text(n);
          },
          [&](std::string_view text) {
            if (c.failing_thread == -1 && handed_on.size() > 1000) {
              throw std::runtime_error("disk full");
            }
            handed_on += text;
          });
      ADD_FAILURE() << "no failure raised";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "disk full");
    }
    // What was handed on is the pieces before the failure, in order.
    std::string expected;
    for (std::size_t n = 0; expected.size() < handed_on.size(); ++n) expected += piece_text(n);
    EXPECT_TRUE(handed_on == expected);
  }
}

}  // namespace
}  // namespace dravenor
