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

// The check boxes remembered beside the folder, as the DWORD values "count_team_matches",
// "skip_broken_files", "include_subfolders", "export_boards" and "double_dummy" of the key
// HKEY_CURRENT_USER\Software\Calderwick\velmora: off until first remembered. Saving creates the
// keys that are missing and reports nothing.
void load_check_boxes(bool& teams, bool& skip_bad, bool& recursive, bool& export_boards,
                      bool& double_dummy);
void save_check_boxes(bool teams, bool skip_bad, bool recursive, bool export_boards,
                      bool double_dummy);

// The player's and the partner's names remembered beside the folder, as the REG_SZ values
// "player_name" and "partner_name" of the same key, in the ANSI code page: empty until first
// remembered; a stored name of more than 1 023 characters is not read. Saving creates the keys
// that are missing and reports nothing.
void load_names(std::string& player, std::string& partner);
void save_names(const std::string& player, const std::string& partner);
