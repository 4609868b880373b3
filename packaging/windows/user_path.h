// The user's PATH as the installer and the uninstaller change it: folders separated by
// semicolons, to which the installer appends its folder of programs and from which the
// uninstaller takes that entry again, leaving every other entry as it was. Text work only;
// reading and writing the registry is dravenor_path.cpp's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace dravenor {

// True when one of the entries of `path` names `folder`, compared as Windows compares folder
// names: the letters A to Z in either case, a trailing backslash or none.
bool path_has_entry(std::wstring_view path, std::wstring_view folder);

// `path` with `folder` appended as its last entry, after a semicolon unless `path` is empty.
// path_without_entry gives `path` back from it, byte for byte.
std::wstring path_with_entry(std::wstring_view path, std::wstring_view folder);

// `path` without its entries that are exactly `folder` (each with the semicolon before it, or
// after it when it comes first), every other entry and separator kept; nullopt when no entry is
// exactly `folder`.
std::optional<std::wstring> path_without_entry(std::wstring_view path, std::wstring_view folder);

}  // namespace dravenor
