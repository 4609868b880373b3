/*
 * Wraps the shell's folder chooser around one function-local static string. The constructor or
 * SetStartDirectory can seed it, ShowChooser has the callback preselect it, and a successful pick
 * is written back for the next object.
 */
#include "CDirectoryBrowse.h"

#include <shlobj.h>
#include <windows.h>

namespace {

std::string& sharedStartDirectory() {
  static std::string directory;
  return directory;
}

// Selects the start folder once the chooser is up; every other notification is ignored.
int CALLBACK browseCallback(HWND hwnd, UINT message, LPARAM, LPARAM start) {
  if (message == BFFM_INITIALIZED) SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, start);
  return 0;
}

}  // namespace

CDirectoryBrowse::CDirectoryBrowse(const std::string& title, const std::string& start_directory,
                                   bool keep_existing)
    : m_title(title.empty() ? "Select Directory" : title) {
  if (!start_directory.empty()) SetStartDirectory(start_directory, keep_existing);
}

CDirectoryBrowse::~CDirectoryBrowse() = default;

void CDirectoryBrowse::SetStartDirectory(const std::string& directory, bool keep_existing) {
  // With "C:\a" already shared, passing "C:\b" and true leaves "C:\a"; passing false replaces it.
  if (keep_existing && !sharedStartDirectory().empty()) return;
  sharedStartDirectory() = directory;
}

bool CDirectoryBrowse::ShowChooser() {
  IMalloc* allocator = nullptr;
  if (FAILED(SHGetMalloc(&allocator))) return false;
  char path[MAX_PATH] = "";  // also receives the chooser's display name
  // This copy must live until SHBrowseForFolderA returns, as the callback reads it through the raw
  // pointer in lParam.
  const std::string start = sharedStartDirectory();
  BROWSEINFOA info = {};
  info.hwndOwner = nullptr;
  info.pidlRoot = nullptr;
  info.pszDisplayName = path;
  info.lpszTitle = m_title.c_str();
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  info.lpfn = browseCallback;
  info.lParam = reinterpret_cast<LPARAM>(start.c_str());
  LPITEMIDLIST item = SHBrowseForFolderA(&info);
  bool picked = false;
  if (item) {
    // An item without a file system path fails here, leaving both remembered folders unchanged.
    picked = SHGetPathFromIDListA(item, path) != FALSE;
    if (picked) {
      m_directory = path;
      sharedStartDirectory() = m_directory;
    }
    // The caller owns the returned item list, whether or not its conversion to a path worked.
    allocator->Free(item);
  }
  allocator->Release();
  return picked;
}
