// The services the report engine needs from its surroundings, behind an interface of its own so
// that the command line, the dialog and the tests can each supply them: notices (messages after
// which the work goes on), the folder listing, reading a LIN file and writing the report.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "status.h"

namespace dravenor {

// Receives the notices after which processing goes on, such as a call with an unknown strain.
// `text` and `title` are those of the message box the original tool shows.
class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual void notice(const std::string& text, const std::string& title) = 0;
};

// A notice's one-line form for a terminal: internal messages whose text is only "Error" are
// described by their title.
std::string describe_notice(const std::string& text, const std::string& title);

// Receives a text in pieces, in order.
using TextSink = std::function<void(std::string_view piece)>;

class Platform : public Notifier {
 public:
  // Appends to `names` the bare names of the entries of `folder` that may be LIN files: those
  // whose name ends in ".lin" in any letter case and that are not directories, sockets or
  // devices. Fails when the folder does not exist or cannot be read. The order is not defined.
  virtual Status list_lin_files(const std::string& folder, std::vector<std::string>& names) = 0;

  // Replaces `contents` by the bytes of the file at `path`. Fails when it cannot be read.
  // Called from several threads at once.
  virtual Status read_file(const std::string& path, std::string& contents) = 0;

  // Writes `contents` to `path` so that the file either keeps its earlier contents or holds
  // exactly `contents`: fails with "Could not open the specified output file." when the target
  // cannot be created, and with a write error when the data cannot be stored.
  virtual Status replace_file(const std::string& path, std::string_view contents) = 0;

  // As replace_file, for a text that `produce` hands to its sink piece by piece, so that it
  // never has to be held whole. This default collects the pieces and calls replace_file.
  virtual Status stream_to_file(const std::string& path,
                                const std::function<void(const TextSink&)>& produce);

  // Told how many of the LIN files have been read; called from the thread that runs the report.
  virtual void progress(std::size_t files_read, std::size_t files_total) {
    (void)files_read;
    (void)files_total;
  }

  // Polled while files are read; true stops the run with a kCancelled status.
  virtual bool cancelled() { return false; }
};

// The real file system, through the standard library. Notices are dropped; derive and override
// `notice` to show them.
class SystemPlatform : public Platform {
 public:
  void notice(const std::string& text, const std::string& title) override;
  Status list_lin_files(const std::string& folder, std::vector<std::string>& names) override;
  Status read_file(const std::string& path, std::string& contents) override;
  Status replace_file(const std::string& path, std::string_view contents) override;
  Status stream_to_file(const std::string& path,
                        const std::function<void(const TextSink&)>& produce) override;
};

// The failure of a LIN file at `path` that cannot be read.
Status cannot_read_lin(const std::string& path);

// Writes `contents` to `f`, flushes and closes it; false when any step failed.
bool write_and_close(std::FILE* f, std::string_view contents);

// Message texts of the file services, shared by every front end.
inline constexpr const char* kCannotOpenOutput = "Could not open the specified output file.";
inline constexpr const char* kCannotWriteOutput = "Could not write the specified output file.";
inline constexpr const char* kCannotReadFolder = "Could not read the LIN file directory.";
inline constexpr const char* kCannotReadLin = "Could not read the LIN file.";

}  // namespace dravenor
