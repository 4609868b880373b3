// Notices: the messages after which the work goes on, such as a call with an unknown strain.
// The bridge model, the reader and the report raise them through this interface; each front end
// shows them its own way (standard error, a message box) and a test collects them.
#pragma once

#include <cstdint>
#include <string>

namespace dravenor {

class Notifier {
 public:
  virtual ~Notifier() = default;
  // `text` and `title` are those of the message box the dialog shows for the notice.
  virtual void notice(const std::string& text, const std::string& title) = 0;
  // A notice about board `board` of the file at `file`. Unless a front end says where, it is
  // the notice alone.
  virtual void notice_at(const std::string& file, std::int64_t board, const std::string& text,
                         const std::string& title) {
    (void)file;
    (void)board;
    notice(text, title);
  }
};

}  // namespace dravenor
