/*
 * Opens a folder dialog at a start folder held in a function-local static, so a pick made through
 * one object is where the next object's dialog opens. ShowChooser asks the replacement chooser if
 * one is set, otherwise Qt's own dialog.
 */
#include "CDirectoryBrowse.h"

#include <QFileDialog>

namespace {

QString& sharedStartDirectory() {
  static QString directory;
  return directory;
}

CDirectoryBrowse::Chooser& chooser() {
  static CDirectoryBrowse::Chooser replaced;
  return replaced;
}

}  // namespace

CDirectoryBrowse::CDirectoryBrowse(const QString& title, const QString& start_directory,
                                   bool keep_existing)
    : m_title(title.isEmpty() ? QStringLiteral("Select Directory") : title) {
  if (!start_directory.isEmpty()) SetStartDirectory(start_directory, keep_existing);
}

CDirectoryBrowse::~CDirectoryBrowse() = default;

void CDirectoryBrowse::SetStartDirectory(const QString& directory, bool keep_existing) {
  // With `keep_existing`, the first folder set wins: after C:\a is stored, a call with C:\b
  // changes nothing.
  if (keep_existing && !sharedStartDirectory().isEmpty()) return;
  sharedStartDirectory() = directory;
}

bool CDirectoryBrowse::ShowChooser() {
  // Without an owner the chooser is modal to the whole application, so no report can be
  // started while it is open.
  const QString picked =
      chooser() ? chooser()(m_title, sharedStartDirectory())
                : QFileDialog::getExistingDirectory(nullptr, m_title, sharedStartDirectory());
  // A cancel returns before any write, so GetDirectory and the shared folder keep the earlier
  // pick.
  if (picked.isEmpty()) return false;
  m_directory = QDir::toNativeSeparators(picked);
  sharedStartDirectory() = m_directory;
  return true;
}

QString CDirectoryBrowse::StartDirectory() { return sharedStartDirectory(); }

void CDirectoryBrowse::SetChooser(Chooser replacement) { chooser() = std::move(replacement); }
