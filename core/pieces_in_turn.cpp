#include "pieces_in_turn.h"

#include <condition_variable>
#include <exception>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

#include "processors.h"

namespace dravenor {

namespace {

// The pieces shared by the two threads: which is next to take, which are done and wait to be
// handed on, and the texts kept for later pieces.
class SharedPieces {
 public:
  // The pieces the second thread may have written ahead of the next to be handed on.
  static constexpr std::size_t kMostAhead = 8;

  explicit SharedPieces(std::size_t count) : texts_(count), done_(count, false) {}

  std::size_t size() const { return done_.size(); }
  // The next piece nobody has taken, with an empty text to write it into; size() once there is
  // none, or once stopped. With `wait`, waits while kMostAhead pieces wait to be handed on.
  std::size_t take(bool wait, std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wait) changed_.wait(lock, [&] { return stopped_ || next_ < handed_on_ + kMostAhead; });
    if (stopped_ || next_ == size()) return size();
    if (!spare_.empty()) {
      text = std::move(spare_.back());
      spare_.pop_back();
    }
    return next_++;
  }
  void done(std::size_t piece, std::string text) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      texts_[piece] = std::move(text);
      done_[piece] = true;
    }
    changed_.notify_all();
  }
  // The next piece to hand on, once done, in `text`; with `wait`, waits until it is or the
  // pieces are stopped. False when there is none.
  bool next_done(bool wait, std::string& text) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wait) {
      changed_.wait(lock, [&] { return handed_on_ == size() || done_[handed_on_] || stopped_; });
    }
    if (handed_on_ == size() || !done_[handed_on_]) return false;
    text = std::move(texts_[handed_on_]);
    return true;
  }
  // The piece next_done gave has been handed on: its text is kept for a later one.
  void handed_on(std::string text) {
    text.clear();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      spare_.push_back(std::move(text));
      ++handed_on_;
    }
    changed_.notify_all();
  }
  // No piece is taken from now on; a wait ends.
  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;       // the next piece to take
  std::size_t handed_on_ = 0;  // the pieces handed on
  bool stopped_ = false;
  std::vector<std::string> texts_;  // a piece's text, once done and until handed on
  std::vector<bool> done_;
  std::vector<std::string> spare_;
};

}  // namespace

void write_pieces_in_turn(std::size_t count, const PieceWriter& write,
                          const std::function<void(std::string_view)>& hand_on) {
  SharedPieces pieces(count);
  const auto hand_on_done = [&](bool wait) {
    std::string text;
    while (pieces.next_done(wait, text)) {
      hand_on(text);
      pieces.handed_on(std::move(text));
      text = std::string();
    }
  };
  // The calling thread hands on what is done after each piece of its own; the second waits
  // while enough of its pieces wait.
  const auto write_pieces = [&](int thread) {
    std::string text;
    for (std::size_t piece; (piece = pieces.take(thread == 1, text)) < pieces.size();) {
      write(piece, thread, text);
      pieces.done(piece, std::move(text));
      text = std::string();
      if (thread == 0) hand_on_done(false);
    }
  };
  // Ends before the pieces it takes.
  std::future<void> second = std::async(std::launch::async, [&] {
    try {
      write_pieces(1);
    } catch (...) {
      pieces.stop();
      throw;
    }
  });
  make_room_for_new_thread();
  try {
    // Once no piece is left to take, the second thread's are waited for.
    write_pieces(0);
    hand_on_done(true);
  } catch (...) {
    pieces.stop();
    second.wait();
    throw;
  }
  second.get();  // the second thread's failure, if it failed
}

}  // namespace dravenor
