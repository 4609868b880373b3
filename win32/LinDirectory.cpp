#include "LinDirectory.h"

#include <windows.h>

namespace {

const char* const kSubkey = "lin_directory";

// What a 1 000-byte buffer holds: 999 characters and the terminator.
constexpr DWORD kBufferSize = 1000;

// Opens `name` under `parent`, creating it when it does not exist. False when neither works.
bool open_or_create(HKEY parent, const char* name, HKEY& key) {
  const LONG opened = RegOpenKeyExA(parent, name, 0, KEY_ALL_ACCESS, &key);
  if (opened == ERROR_SUCCESS) return true;
  if (opened != ERROR_FILE_NOT_FOUND) return false;
  return RegCreateKeyExA(parent, name, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                         &key, nullptr) == ERROR_SUCCESS;
}

void show_error(const char* text) { MessageBoxA(nullptr, text, "ERROR", MB_OK | MB_TASKMODAL); }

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
      read = RegGetValueA(program, kSubkey, nullptr, RRF_RT_REG_SZ, nullptr, buffer, &size) ==
             ERROR_SUCCESS;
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
