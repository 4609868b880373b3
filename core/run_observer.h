// Who watches a run: the notices after which the work goes on, how far the reading has come,
// and whether the run should stop. The command line prints the notices, a dialog shows them in
// boxes and moves its progress bar, a test collects them; this one drops them.
#pragma once

#include <cstddef>
#include <string>

#include "notifier.h"

namespace dravenor {

class RunObserver : public Notifier {
 public:
  // Dropped unless a front end shows them.
  void notice(const std::string& text, const std::string& title) override {
    (void)text;
    (void)title;
  }

  // Told how many of the LIN files have been read; called from the thread that runs the report.
  virtual void progress(std::size_t files_read, std::size_t files_total) {
    (void)files_read;
    (void)files_total;
  }

  // Told how many of the distinct deals of a double-dummy analysis are solved, of how many need
  // solving (once with 0 before the first batch, then after each); from the same thread.
  virtual void dd_progress(std::size_t solved, std::size_t total) {
    (void)solved;
    (void)total;
  }
  // Polled while files are read and between the batches of a double-dummy analysis; true stops the
  // run with a kCancelled status.
  virtual bool cancelled() { return false; }
};

}  // namespace dravenor
