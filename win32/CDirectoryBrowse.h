// The folder chooser behind the "Select..." button of the LIN file directory: the shell's own
// (SHBrowseForFolder). Every object shares one start folder for the life of the process, so each
// browse opens at the folder the last one picked.
#pragma once

#include <string>

class CDirectoryBrowse {
 public:
  // `title` empty means "Select Directory". A non-empty `start_directory` is handed to
  // SetStartDirectory with `keep_existing`.
  CDirectoryBrowse(const std::string& title, const std::string& start_directory,
                   bool keep_existing);
  virtual ~CDirectoryBrowse();

  // Makes `directory` the shared start folder, unless `keep_existing` is true and the shared
  // folder is already set.
  void SetStartDirectory(const std::string& directory, bool keep_existing);

  // Shows the chooser, with no owner, at the shared start folder. True when the user picked a
  // folder of the file system, which is then GetDirectory and the shared start folder.
  bool ShowChooser();

  // The folder of the last successful ShowChooser; empty until then.
  std::string GetDirectory() const { return m_directory; }

 private:
  std::string m_title;
  std::string m_directory;
};
