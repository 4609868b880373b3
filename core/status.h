// The one error vocabulary of dravenor: a Status is either ok or carries what went wrong, the
// file it concerns, a one-line message for a terminal, and the text and title of the message box
// a dialog shows for it.
#pragma once

#include <string>

namespace dravenor {

class Status {
 public:
  enum class Code {
    kOk,
    kBadInput,   // a LIN file that the reader cannot accept
    kIoError,    // a folder or file that cannot be listed, read or written
    kCancelled,  // the caller asked the run to stop
  };

  Status() = default;  // ok

  static Status Ok() { return Status(); }

  // An error whose box shows `text` under the title "ERROR".
  static Status Error(Code code, std::string file, std::string text);

  // An error whose box text and title are given separately from the one-line `message`.
  static Status Error(Code code, std::string file, std::string message, std::string box_text,
                      std::string box_title);

  bool ok() const { return code_ == Code::kOk; }
  Code code() const { return code_; }
  // The file or folder concerned; empty when none is.
  const std::string& file() const { return file_; }
  // One line, without the file name in front.
  const std::string& message() const { return message_; }
  const std::string& box_text() const { return box_text_; }
  const std::string& box_title() const { return box_title_; }

  // The same error, about `file` instead: how an error raised without knowing the file (a call
  // token's, say) or by a bare name gets the path that the messages name.
  Status WithFile(std::string file) const;

  // "<file>: <message>", or the message alone when no file is concerned.
  std::string ToString() const;

 private:
  Code code_ = Code::kOk;
  std::string file_;
  std::string message_;
  std::string box_text_;
  std::string box_title_;
};

}  // namespace dravenor
