/*
 * Builds errors by filling in a default ok Status, and derives re-filed copies and terminal lines
 * from it.
 */
#include "status.h"

#include <utility>

namespace dravenor {

Status Status::Error(Code code, std::string file, std::string text) {
  // Copied before the call, because `text` itself is moved into the message.
  std::string box = text;
  return Error(code, std::move(file), std::move(text), std::move(box), "ERROR");
}

Status Status::Error(Code code, std::string file, std::string message, std::string box_text,
                     std::string box_title) {
  Status s;
  s.code_ = code;
  s.file_ = std::move(file);
  s.message_ = std::move(message);
  s.box_text_ = std::move(box_text);
  s.box_title_ = std::move(box_title);
  return s;
}

Status Status::WithFile(std::string file) const {
  Status s = *this;
  // Only the file changes; a box text naming the old one keeps it.
  s.file_ = std::move(file);
  return s;
}

std::string Status::ToString() const {
  // Tested first, so an ok status given a file still prints "ok".
  if (ok()) return "ok";
  if (file_.empty()) return message_;
  return file_ + ": " + message_;
}

}  // namespace dravenor
