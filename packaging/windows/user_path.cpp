/*
 * Splits a PATH string at its semicolons and builds new strings from the pieces, holding no state
 * between calls. The lookup compares folders loosely, in either case and with or without a
 * trailing backslash, while removal takes out exact matches alone, so an entry the lookup finds
 * can still be one that removal leaves in place.
 */
#include "user_path.h"

#include <vector>

namespace dravenor {

namespace {

// Empty entries are kept, so that joining the parts with semicolons gives `path` again: "A;;B"
// yields "A", "" and "B", and an empty path yields one empty entry. The views point into the
// caller's text and must not outlive it.
std::vector<std::wstring_view> entries(std::wstring_view path) {
  std::vector<std::wstring_view> parts;
  for (;;) {
    const std::size_t end = path.find(L';');
    parts.push_back(path.substr(0, end));
    if (end == std::wstring_view::npos) return parts;
    path.remove_prefix(end + 1);
  }
}

std::wstring_view without_trailing_backslash(std::wstring_view folder) {
  // "C:\" keeps its backslash: "C:" alone names the current folder of drive C.
  if (folder.size() > 3 && folder.back() == L'\\') folder.remove_suffix(1);
  return folder;
}

wchar_t ascii_lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; }

bool same_folder(std::wstring_view a, std::wstring_view b) {
  a = without_trailing_backslash(a);
  b = without_trailing_backslash(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace

bool path_has_entry(std::wstring_view path, std::wstring_view folder) {
  for (std::wstring_view entry : entries(path)) {
    if (!entry.empty() && same_folder(entry, folder)) return true;
  }
  return false;
}

std::wstring path_with_entry(std::wstring_view path, std::wstring_view folder) {
  std::wstring result(path);
  if (!result.empty()) result += L';';
  result += folder;
  return result;
}

std::optional<std::wstring> path_without_entry(std::wstring_view path, std::wstring_view folder) {
  std::wstring result;
  bool found = false;
  // An empty `result` can't stand in for this flag: for ";A" the first entry is empty, and the
  // semicolon before "A" would be lost.
  bool first = true;
  for (std::wstring_view entry : entries(path)) {
    if (entry == folder) {
      found = true;
      continue;
    }
    if (!first) result += L';';
    result += entry;
    first = false;
  }
  if (!found) return std::nullopt;
  return result;
}

}  // namespace dravenor
