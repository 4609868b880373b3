// The LIN file directory remembered between runs: the REG_SZ default value of the registry key
// HKEY_CURRENT_USER\Software\Calderwick\velmora\lin_directory, in the ANSI code page.
#pragma once

#include <string>

// True and `text` set when a folder is remembered. Any failure means that none is; a stored
// value of 1 000 characters or more is not read.
bool load_lin_directory(std::string& text);

// Remembers `text`, creating the keys that are missing. When the key "Calderwick" or "velmora"
// cannot be opened or created, shows "RegOpenKeyEx Calderwick failed\n" or "RegOpenKeyEx velmora
// failed\n" under the title "ERROR"; other failures are not reported.
void save_lin_directory(const std::string& text);

// The check boxes remembered beside the folder, as the DWORD values "count_team_matches" and
// "skip_broken_files" of the key HKEY_CURRENT_USER\Software\Calderwick\velmora: off until first
// remembered. Saving creates the keys that are missing and reports nothing.
void load_check_boxes(bool& teams, bool& skip_bad);
void save_check_boxes(bool teams, bool skip_bad);
