// dravenor-path: puts the installed folder of programs on the user's PATH, or takes it off
// again, for the installer and the uninstaller. NSIS's own strings hold 1024 characters, fewer
// than many a PATH has, so the value is read and written here, whole and in its own type
// (REG_EXPAND_SZ or REG_SZ), and running programs are told that the environment changed.
//
//   dravenor-path add FOLDER      exit 0: appended; 3: an entry already names FOLDER
//   dravenor-path remove FOLDER   exit 0: every entry that is exactly FOLDER taken off; 3: none
//
// Exit 1, with a message, when HKEY_CURRENT_USER\Environment cannot be read or written or the
// PATH would grow past what Windows keeps; 2 for a usage error.
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "user_path.h"

namespace {

constexpr wchar_t environment_key[] = L"Environment";
constexpr wchar_t path_value[] = L"Path";
// Windows holds an environment variable of at most 32767 characters, the final zero included.
constexpr std::size_t max_variable = 32767 - 1;

int fail(const wchar_t* what, LSTATUS status) {
  std::fwprintf(stderr, L"dravenor-path: %ls HKEY_CURRENT_USER\\Environment\\Path (error %ld)\n",
                what, static_cast<long>(status));
  return 1;
}

struct UserPath {
  std::wstring text;
  DWORD type = REG_EXPAND_SZ;  // what Windows gives a new user PATH
  bool exists = false;
};

// The value as it is; its size may change between the two calls, hence the loop.
LSTATUS read_path(HKEY key, UserPath& path) {
  for (;;) {
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key, path_value, nullptr, &path.type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) {
      path = UserPath{};
      return ERROR_SUCCESS;
    }
    if (status != ERROR_SUCCESS) return status;
    if (path.type != REG_SZ && path.type != REG_EXPAND_SZ) return ERROR_INVALID_DATA;
    std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    status = RegQueryValueExW(key, path_value, nullptr, &path.type,
                              reinterpret_cast<BYTE*>(buffer.data()), &got);
    if (status == ERROR_MORE_DATA) continue;
    if (status != ERROR_SUCCESS) return status;
    path.text.assign(buffer.data(), got / sizeof(wchar_t));
    while (!path.text.empty() && path.text.back() == L'\0') path.text.pop_back();
    path.exists = true;
    return ERROR_SUCCESS;
  }
}

LSTATUS write_path(HKEY key, const UserPath& old, const std::wstring& text) {
  if (text.empty()) return RegDeleteValueW(key, path_value);
  return RegSetValueExW(key, path_value, 0, old.exists ? old.type : REG_EXPAND_SZ,
                        reinterpret_cast<const BYTE*>(text.c_str()),
                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring command = argc == 3 ? argv[1] : L"";
  if ((command != L"add" && command != L"remove") || argv[2][0] == L'\0') {
    std::fwprintf(stderr, L"usage: dravenor-path add|remove FOLDER\n");
    return 2;
  }
  const std::wstring folder = argv[2];

  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, environment_key, 0, nullptr, 0,
                                   KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return fail(L"cannot open", status);
  UserPath path;
  status = read_path(key, path);
  if (status != ERROR_SUCCESS) {
    RegCloseKey(key);
    return fail(L"cannot read", status);
  }

  std::optional<std::wstring> changed;
  if (command == L"add") {
    if (!dravenor::path_has_entry(path.text, folder)) {
      changed = dravenor::path_with_entry(path.text, folder);
    }
  } else {
    changed = dravenor::path_without_entry(path.text, folder);
  }
  if (!changed) {
    RegCloseKey(key);
    return 3;
  }
  if (changed->size() > max_variable) {
    RegCloseKey(key);
    std::fwprintf(stderr,
                  L"dravenor-path: the PATH would be longer than the %zu characters Windows "
                  L"keeps; it is left as it was\n",
                  max_variable);
    return 1;
  }
  status = write_path(key, path, *changed);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return fail(L"cannot write", status);

  // Explorer, and the programs it starts later, read the environment anew.
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0,
                      reinterpret_cast<LPARAM>(environment_key), SMTO_ABORTIFHUNG, 5000, nullptr);
  return 0;
}
