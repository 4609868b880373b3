// The services a report run of the dialog hands the core: the real file system, with the
// notices kept until the run is over, the reading progress passed on as a signal, and a
// cancellation flag the dialog raises when it is closed during a run.
#pragma once

#include <QObject>
#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform.h"

class DialogPlatform : public QObject, public dravenor::SystemPlatform {
  Q_OBJECT

 public:
  using Notice = std::pair<std::string, std::string>;  // text, title

  // Keeps the notice for the end of the run.
  void notice(const std::string& text, const std::string& title) override;
  // Emits progressed; called on the thread running the report.
  void progress(std::size_t files_read, std::size_t files_total) override;
  bool cancelled() override { return m_cancelled.load(); }

  // Makes the run stop at its next check; the run then fails with Code::kCancelled.
  void cancel() { m_cancelled.store(true); }

  // The notices of the run, in the order they were raised.
  std::vector<Notice> takeNotices();

 signals:
  void progressed(qsizetype filesRead, qsizetype filesTotal);

 private:
  std::atomic<bool> m_cancelled{false};
  std::mutex m_mutex;
  std::vector<Notice> m_notices;
};
