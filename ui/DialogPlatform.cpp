/*
 * Queues notices under a mutex until takeNotices swaps the whole list out in order, and turns each
 * progress call into a signal emitted on the calling thread.
 */
#include "DialogPlatform.h"

void DialogPlatform::notice(const std::string& text, const std::string& title) {
  const std::lock_guard<std::mutex> lock(m_mutex);
  m_notices.emplace_back(text, title);
}

void DialogPlatform::progress(std::size_t files_read, std::size_t files_total) {
  emit progressed(static_cast<qsizetype>(files_read), static_cast<qsizetype>(files_total));
}

std::vector<DialogPlatform::Notice> DialogPlatform::takeNotices() {
  const std::lock_guard<std::mutex> lock(m_mutex);
  return std::exchange(m_notices, {});
}
