// The user's PATH as the installer adds its folder and the uninstaller takes it off again
// (packaging/windows/user_path.h): other entries kept byte for byte, whatever the PATH's length.
#include "user_path.h"

#include <gtest/gtest.h>

#include <string>

namespace dravenor {
namespace {

const std::wstring kBin = L"C:\\Users\\Zo\u00eb\\AppData\\Local\\Programs\\dravenor\\bin";

TEST(UserPath, FindsTheFolderAsWindowsComparesFolderNames) {
  struct Case {
    std::wstring path;
    bool has;
  };
  const Case cases[] = {
      {L"", false},
      {kBin, true},
      {L"C:\\Windows;" + kBin + L";D:\\tools", true},
      {L"c:\\users\\zo\u00eb\\appdata\\local\\programs\\DRAVENOR\\BIN", true},
      {kBin + L"\\", true},
      {L"C:\\Windows;" + kBin + L"x", false},
      {L"C:\\Windows;" + kBin.substr(0, kBin.size() - 4), false},
      // Only A to Z are folded: the installer's own spelling is what it looks for.
      {L"C:\\Users\\ZO\u00cb\\AppData\\Local\\Programs\\dravenor\\bin", false},
      {L";;", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_has_entry(c.path, kBin), c.has) << c.path;
  }
  EXPECT_TRUE(path_has_entry(L"C:\\;D:\\x", L"C:\\"));
  EXPECT_FALSE(path_has_entry(L"C:;D:\\x", L"C:\\"));
}

TEST(UserPath, TakingTheEntryOffGivesThePathBackByteForByte) {
  const std::wstring long_path = [] {
    std::wstring path;
    for (int i = 0; i < 300; ++i)
      path += L"D:\\tools\\long folder name " + std::to_wstring(i) + L";";
    return path + L"%USERPROFILE%\\bin";
  }();
  ASSERT_GT(long_path.size(), 8000u);
  for (const std::wstring& before :
       {std::wstring(), std::wstring(L"C:\\Windows"), std::wstring(L"C:\\Windows;"),
        std::wstring(L";"), std::wstring(L"C:\\a;;D:\\b"), long_path}) {
    const std::wstring after = path_with_entry(before, kBin);
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_TRUE(path_has_entry(after, kBin));
    EXPECT_EQ(path_without_entry(after, kBin), before);
  }
  EXPECT_EQ(path_with_entry(L"", kBin), kBin);
  EXPECT_EQ(path_with_entry(L"C:\\Windows", kBin), L"C:\\Windows;" + kBin);
}

TEST(UserPath, TakesOffExactlyTheEntryWhereverItStands) {
  struct Case {
    std::wstring path;
    std::wstring without;
  };
  const Case cases[] = {
      {kBin + L";C:\\Windows", L"C:\\Windows"},
      {L"C:\\a;" + kBin + L";C:\\b", L"C:\\a;C:\\b"},
      {L"C:\\a;" + kBin + L";C:\\b;" + kBin, L"C:\\a;C:\\b"},
      {kBin, L""},
  };
  for (const Case& c : cases) EXPECT_EQ(path_without_entry(c.path, kBin), c.without);

  // Entries that only name the same folder are the user's own: they stay.
  EXPECT_EQ(path_without_entry(L"C:\\a;" + kBin + L"\\", kBin), std::nullopt);
  EXPECT_EQ(
      path_without_entry(L"c:\\users\\zo\u00eb\\appdata\\local\\programs\\dravenor\\bin", kBin),
      std::nullopt);
  EXPECT_EQ(path_without_entry(L"", kBin), std::nullopt);
}

}  // namespace
}  // namespace dravenor
