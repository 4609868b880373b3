/*
 * Keeps the dialog's settings in the current user's registry hive, so that they outlast the
 * process. Each load or save walks from "Software" down to the program key, does its reads or
 * writes and closes the handles it opened; no handle or other state is kept between calls. Loading
 * opens existing keys only, while saving creates those missing below "Software". The folder is the
 * default value of a sub-key; check boxes and names are named values of the program key itself.
 */
#include "LinDirectory.h"

#include <windows.h>

namespace {

// A sub-key of the program key, unlike the value names further down, which are entries in the
// program key.
const char* const kSubkey = "lin_directory";

// What a 1 000-byte buffer holds: 999 characters and the terminator.
constexpr DWORD kBufferSize = 1000;

// Opens `name` under `parent`, creating it when it does not exist. False when neither works.
bool open_or_create(HKEY parent, const char* name, HKEY& key) {
  // Only a missing key leads to creation; another error, such as denied access, is returned as
  // false. On true the caller owns `key` and must close it.
  const LONG opened = RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key);
  if (opened == ERROR_SUCCESS) return true;
  if (opened != ERROR_FILE_NOT_FOUND) return false;
  return RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                         &key, nullptr) == ERROR_SUCCESS;
}

// With no owner window, MB_TASKMODAL is what blocks the thread's top-level windows until the box
// is closed.
void show_error(const char* text) { MessageBoxA(nullptr, text, "ERROR", MB_OK | MB_TASKMODAL); }

const char* const kTeamsValue = "count_team_matches";
const char* const kSkipBadValue = "skip_broken_files";
const char* const kRecursiveValue = "include_subfolders";
const char* const kExportValue = "export_boards";
const char* const kDoubleDummyValue = "double_dummy";
const char* const kPlayerValue = "player_name";
const char* const kPartnerValue = "partner_name";

// A name and its terminator, as long as the name fields take.
constexpr DWORD kNameBufferSize = 1024;

// The key "Software\Calderwick\velmora" of the user, created where missing when `create`.
bool open_program_key(bool create, HKEY& program) {
  // On true the caller closes `program`; on false there is nothing to close.
  HKEY software = nullptr, company = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &software) != ERROR_SUCCESS) {
    return false;
  }
  // Stays false when the middle key fails, so `program` is then never used.
  bool opened = false;
  if (create
          ? open_or_create(software, "Calderwick", company)
          : RegOpenKeyExA(software, "Calderwick", 0, KEY_ALL_ACCESS, &company) == ERROR_SUCCESS) {
    opened = create
                 ? open_or_create(company, "velmora", program)
                 : RegOpenKeyExA(company, "velmora", 0, KEY_ALL_ACCESS, &program) == ERROR_SUCCESS;
    RegCloseKey(company);
  }
  // A child handle stays valid after its parents are closed, so only `program` has to outlive this
  // call.
  RegCloseKey(software);
  return opened;
}

// A missing value, or one that is not a DWORD, reads as off; a stored 2 reads as on, as does 1.
bool read_flag(HKEY program, const char* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  return RegGetValueA(program, nullptr, name, RRF_RT_REG_DWORD, nullptr, &value, &size) ==
             ERROR_SUCCESS &&
         value != 0;
}

void write_flag(HKEY program, const char* name, bool on) {
  // Widened to a DWORD because REG_DWORD data is four bytes, which a bool need not be.
  const DWORD value = on ? 1 : 0;
  RegSetValueExA(program, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// RegGetValueA ends the string with a terminator even if the stored data lacks one, so the buffer
// can be returned as a C string. A value too long for it fails and gives "", not a cut name.
std::string read_text(HKEY program, const char* name) {
  char buffer[kNameBufferSize];
  DWORD size = sizeof buffer;
  if (RegGetValueA(program, nullptr, name, RRF_RT_REG_SZ, nullptr, buffer, &size) !=
      ERROR_SUCCESS) {
    return "";
  }
  return buffer;
}

void write_text(HKEY program, const char* name, const std::string& text) {
  // The size counts the terminator: "Ann" is stored as 4 bytes.
  RegSetValueExA(program, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
}

}  // namespace

bool load_lin_directory(std::string& text) {
  HKEY software = nullptr, company = nullptr, program = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &software) != ERROR_SUCCESS) {
    return false;
  }
  bool read = false;
  if (RegOpenKeyExA(software, "Calderwick", 0, KEY_ALL_ACCESS, &company) == ERROR_SUCCESS) {
    if (RegOpenKeyExA(company, "velmora", 0, KEY_ALL_ACCESS, &program) == ERROR_SUCCESS) {
      char buffer[kBufferSize];
      DWORD size = sizeof buffer;
      // A null value name selects the default value of the sub-key, the one RegSetValueA writes
      // when saving.
      read = RegGetValueA(program, kSubkey, nullptr, RRF_RT_REG_SZ, nullptr, buffer, &size) ==
             ERROR_SUCCESS;
      // On failure `text` keeps what the caller had in it, unlike the names, which are cleared
      // first.
      if (read) text = buffer;
      RegCloseKey(program);
    }
    RegCloseKey(company);
  }
  RegCloseKey(software);
  return read;
}

void save_lin_directory(const std::string& text) {
  HKEY software = nullptr, company = nullptr, program = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_ALL_ACCESS, &software) != ERROR_SUCCESS) {
    return;
  }
  // From here each early return closes the handles opened so far.
  if (!open_or_create(software, "Calderwick", company)) {
    show_error("RegOpenKeyEx Calderwick failed\n");
    RegCloseKey(software);
    return;
  }
  if (!open_or_create(company, "velmora", program)) {
    show_error("RegOpenKeyEx velmora failed\n");
    RegCloseKey(company);
    RegCloseKey(software);
    return;
  }
  // The sub-key is created when missing; a value that cannot be set is not reported.
  RegSetValueA(program, kSubkey, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
  RegCloseKey(program);
  RegCloseKey(company);
  RegCloseKey(software);
}

void load_check_boxes(bool& teams, bool& skip_bad, bool& recursive, bool& export_boards,
                      bool& double_dummy) {
  // Set before the key is opened, so that a failed open leaves all five off.
  teams = skip_bad = recursive = export_boards = double_dummy = false;
  HKEY program = nullptr;
  if (!open_program_key(false, program)) return;
  teams = read_flag(program, kTeamsValue);
  skip_bad = read_flag(program, kSkipBadValue);
  recursive = read_flag(program, kRecursiveValue);
  export_boards = read_flag(program, kExportValue);
  double_dummy = read_flag(program, kDoubleDummyValue);
  RegCloseKey(program);
}

void save_check_boxes(bool teams, bool skip_bad, bool recursive, bool export_boards,
                      bool double_dummy) {
  HKEY program = nullptr;
  // A failed open drops the whole save silently; once open, each flag is written independently of
  // the others.
  if (!open_program_key(true, program)) return;
  write_flag(program, kTeamsValue, teams);
  write_flag(program, kSkipBadValue, skip_bad);
  write_flag(program, kRecursiveValue, recursive);
  write_flag(program, kExportValue, export_boards);
  write_flag(program, kDoubleDummyValue, double_dummy);
  RegCloseKey(program);
}

void load_names(std::string& player, std::string& partner) {
  player.clear();
  partner.clear();
  HKEY program = nullptr;
  // Passing false keeps a load from creating keys.
  if (!open_program_key(false, program)) return;
  player = read_text(program, kPlayerValue);
  partner = read_text(program, kPartnerValue);
  RegCloseKey(program);
}

void save_names(const std::string& player, const std::string& partner) {
  HKEY program = nullptr;
  if (!open_program_key(true, program)) return;
  // An empty name is written too, as a lone terminator, so it replaces the name remembered before.
  write_text(program, kPlayerValue, player);
  write_text(program, kPartnerValue, partner);
  RegCloseKey(program);
}
