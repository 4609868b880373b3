// The LIN file directory remembered between runs, in the per-user settings of organisation
// "Calderwick", application "velmora": the default value of the sub-key "lin_directory". On
// Windows that is the REG_SZ default value of the registry key
// HKEY_CURRENT_USER\Software\Calderwick\velmora\lin_directory; elsewhere the same key in Qt's
// per-user settings file (~/.config/Calderwick/velmora.conf on Linux).
#pragma once

#include <QString>

// The box text shown when save_lin_directory fails; the box title is "ERROR".
extern const char* const kLinDirectoryNotStored;

// True and `text` set when a folder is remembered. A stored value of 1 000 characters or more
// is ignored, as is anything that is not text.
bool load_lin_directory(QString& text);

// Remembers `text`. False when the settings could not be written.
bool save_lin_directory(const QString& text);

// The check boxes remembered beside the folder: "Count team matches", "Skip broken files",
// "Include subfolders" and "Export boards". All are off until first remembered.
struct CheckBoxes {
  bool teams = false;
  bool skipBad = false;
  bool recursive = false;
  bool exportBoards = false;
  bool doubleDummy = false;
};
CheckBoxes load_check_boxes();
// Remembers `boxes`. False when the settings could not be written.
bool save_check_boxes(const CheckBoxes& boxes);

// The player's and the partner's names remembered beside the folder; empty until first
// remembered. A stored name of more than 1 023 characters is ignored.
struct Names {
  QString player;
  QString partner;
};
Names load_names();
// Remembers `names`. False when the settings could not be written.
bool save_names(const Names& names);
