// The folder chooser behind the "Select..." button of the LIN file directory. Every object
// shares one start folder for the life of the process, so each browse opens at the folder the
// last one picked.
#pragma once

#include <QString>
#include <functional>

class CDirectoryBrowse {
 public:
  // Shows the folder chooser with `title` as its caption and `start` as the folder it opens at;
  // returns the folder picked, or an empty text when the user cancelled.
  using Chooser = std::function<QString(const QString& title, const QString& start)>;

  // `title` empty means "Select Directory". A non-empty `start_directory` is handed to
  // SetStartDirectory with `keep_existing`.
  CDirectoryBrowse(const QString& title, const QString& start_directory, bool keep_existing);
  virtual ~CDirectoryBrowse();

  // Makes `directory` the shared start folder, unless `keep_existing` is true and the shared
  // folder is already set.
  void SetStartDirectory(const QString& directory, bool keep_existing);

  // Shows the chooser at the shared start folder. True when the user picked a folder, which is
  // then GetDirectory and the shared start folder.
  bool ShowChooser();

  // The folder of the last successful ShowChooser; empty until then.
  QString GetDirectory() const { return m_directory; }

  // The shared start folder.
  static QString StartDirectory();

  // Replaces Qt's folder chooser (tests); an empty function restores it.
  static void SetChooser(Chooser chooser);

 private:
  QString m_title;
  QString m_directory;
};
