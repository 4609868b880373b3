// The real file services of SystemFileSystem: which entries of a folder are listed, names in the
// platform's single-byte texts from the listing to the report file, and the text and byte modes.
#include "file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace dravenor {
namespace {

namespace fs = std::filesystem;
using testing::slurp;
using testing::TempDir;

// A name holding the byte 0xE4: "ä" in the ANSI code page 1252 of Windows, a byte of no
// particular meaning on Linux, where a name is any bytes.
const std::string kUmlaut = "\xe4";

// Writes `bytes` to `path` with the platform's own calls.
void make_file(SystemFileSystem& platform, const std::string& path, const std::string& bytes) {
  ASSERT_TRUE(
      platform.write_file(path, WriteMode::kBytes, [&](const TextSink& sink) { sink(bytes); }).ok())
      << path;
}

TEST(SystemFileSystem, ListsLinFilesOfAnyLetterCaseAndNoFolders) {
  TempDir dir;
  SystemFileSystem platform;
  for (const char* name :
       {"a.lin", "B.LIN", "c.Lin", "d.linx", "e.lin.txt", "lin", "berlin", ".lin"}) {
    make_file(platform, platform.lin_path(dir.path().string(), name), "x");
  }
  fs::create_directory(dir / "f.lin");
  std::vector<std::string> names;
  ASSERT_TRUE(platform.list_lin_files(dir.path().string(), names).ok());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".lin", "B.LIN", "a.lin", "c.Lin"}));
}

TEST(SystemFileSystem, ListsLinFilesBelowAFolderWithoutEnteringLinks) {
  TempDir dir;
  SystemFileSystem platform;
  const std::string root = dir.path().string();
  for (const char* folder : {"2024", "2024/deep", "2025", "e.lin"}) {
    fs::create_directory(platform.lin_path(root, folder));
  }
  for (const char* name :
       {"a.lin", "2024/b.lin", "2024/notes.txt", "2024/deep/c.LIN", "2025/d.lin", "e.lin/f.lin"}) {
    make_file(platform, platform.lin_path(root, name), "x");
  }
  std::vector<std::string> expected = {"2024/b.lin", "2024/deep/c.LIN", "2025/d.lin", "a.lin",
                                       "e.lin/f.lin"};
#ifndef _WIN32
  // Links to folders are not entered, not even one that leads round in a circle; links to files
  // are listed as in the folder itself, a dangling one too (its reading then fails, naming it).
  TempDir outside;
  make_file(platform, (outside / "o.lin").string(), "x");
  fs::create_directory_symlink(outside.path(), dir / "elsewhere");
  fs::create_directory_symlink(dir.path(), dir / "2024" / "loop");
  fs::create_symlink(outside / "o.lin", dir / "2025" / "linked.lin");
  fs::create_symlink(dir / "gone.lin", dir / "dangling.lin");
  expected.insert(expected.end(), {"2025/linked.lin", "dangling.lin"});
#endif
  std::vector<std::string> names;
  std::vector<Status> unreadable;
  ASSERT_TRUE(platform.list_lin_files_below(root, names, unreadable).ok());
  std::sort(names.begin(), names.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
  EXPECT_TRUE(unreadable.empty());
  // A path below the folder reads as the file's own name does, and messages name it natively.
  LinText contents;
  ASSERT_TRUE(platform.read_lin_file(root, "2024/deep/c.LIN", contents).ok());
  EXPECT_EQ(contents.view(), "x");
#ifdef _WIN32
  EXPECT_EQ(platform.lin_path("C:\\lin", "2024/deep/c.LIN"), "C:\\lin\\2024\\deep\\c.LIN");
#else
  EXPECT_EQ(platform.lin_path("/lin", "2024/deep/c.LIN"), "/lin/2024/deep/c.LIN");
#endif

  names.clear();
  const Status missing =
      platform.list_lin_files_below((dir / "nowhere").string(), names, unreadable);
  EXPECT_EQ(missing.message(), kCannotReadFolder);
  EXPECT_EQ(missing.file(), (dir / "nowhere").string());

#ifndef _WIN32
  // A folder below that cannot be read is passed over and named (root reads every folder).
  if (geteuid() != 0) {
    fs::permissions(dir / "2025", fs::perms::none);
    names.clear();
    const Status status = platform.list_lin_files_below(root, names, unreadable);
    fs::permissions(dir / "2025", fs::perms::owner_all);
    EXPECT_TRUE(status.ok());
    ASSERT_EQ(unreadable.size(), 1u);
    EXPECT_EQ(unreadable[0].message(), kCannotReadFolderBelow);
    EXPECT_EQ(unreadable[0].file(), (dir / "2025").string());
    EXPECT_EQ(std::count(names.begin(), names.end(), "2024/b.lin"), 1);
  }
#endif
}

TEST(SystemFileSystem, SingleByteNamesFromListingToReport) {
  TempDir dir;
  SystemFileSystem platform;
  const std::string folder = platform.lin_path(dir.path().string(), "cl" + kUmlaut + "b");
  // Made with the ANSI call on Windows: a narrow std::filesystem path is not in the code page
  // there.
#ifdef _WIN32
  ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
#else
  fs::create_directory(folder);
#endif
  const std::string lin = "w" + kUmlaut + "ren.lin";
  make_file(platform, platform.lin_path(folder, lin), "lin bytes");

  std::vector<std::string> names;
  ASSERT_TRUE(platform.list_lin_files(folder, names).ok());
  EXPECT_EQ(names, std::vector<std::string>{lin});
  LinText contents;
  ASSERT_TRUE(platform.read_lin_file(folder, lin, contents).ok());
  EXPECT_EQ(contents.view(), "lin bytes");

  // A report named with the byte replaces the earlier one and leaves nothing else behind.
  const std::string report = platform.lin_path(folder, "r" + kUmlaut + ".txt");
  make_file(platform, report, "earlier");
  make_file(platform, report, "later");
  ASSERT_TRUE(platform.read_lin_file(folder, "r" + kUmlaut + ".txt", contents).ok());
  EXPECT_EQ(contents.view(), "later");
  // Counted through std::filesystem, whose reading of 0xE4 (as U+00E4) is also code page 1252's.
  const auto entries = std::distance(
      fs::directory_iterator(dir.path() / fs::path(folder).filename()), fs::directory_iterator());
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(platform.absolute_path(report), report);
}

// A reading thread passes one text from file to file and from folder to folder: each reading
// holds exactly its own file's bytes, whether the file outgrows the buffer or is shorter than the
// one before it, and a file that cannot be read leaves the text empty.
TEST(SystemFileSystem, OneTextReadsFileAfterFile) {
  TempDir one, two;
  SystemFileSystem platform;
  std::string large(300 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>('a' + i % 26);
  one.write("large.lin", large);
  one.write("small.lin", "vg|x|\n");
  one.write("empty.lin", "");
  two.write("small.lin", "other folder");
  LinText text;
  const std::pair<const TempDir*, const char*> reads[] = {
      {&one, "small.lin"}, {&one, "large.lin"}, {&one, "small.lin"}, {&two, "small.lin"},
      {&one, "empty.lin"}, {&two, "small.lin"}, {&one, "large.lin"}};
  for (const auto& [dir, name] : reads) {
    ASSERT_TRUE(platform.read_lin_file(dir->path().string(), name, text).ok()) << name;
    EXPECT_EQ(text.view(), slurp(*dir / name)) << dir->path() << " " << name;
  }
  const Status gone = platform.read_lin_file(one.path().string(), "gone.lin", text);
  EXPECT_EQ(gone.message(), kCannotReadLin);
  EXPECT_EQ(gone.file(), platform.lin_path(one.path().string(), "gone.lin"));
  EXPECT_EQ(text.view(), "");
  ASSERT_TRUE(platform.read_lin_file(one.path().string(), "small.lin", text).ok());
  EXPECT_EQ(text.view(), "vg|x|\n");
}

// Files read many at a time (on Linux through io_uring) come out as each read alone does: their
// bytes whole whatever their size against the first buffer (64 KiB), the files that cannot be read
// failing with the same message naming them, and the texts passed from batch to batch and from
// folder to folder holding only their own file's bytes.
TEST(SystemFileSystem, ABatchReadsAsEachFileAlone) {
  TempDir one, two;
  SystemFileSystem platform;
  const auto bytes = [](std::size_t size, char first) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(first + i % 23);
    return text;
  };
  const std::vector<std::pair<std::string, std::size_t>> sizes = {
      {"a.lin", 6000},       {"b.lin", 0},
      {"c.lin", 1},          {"d.lin", 65535},
      {"e.lin", 65536},      {"f.lin", 65537},
      {"g.lin", 300 * 1024}, {"h.lin", 12},
      {"sub/i.lin", 5000},   {"j.lin", 131072},
      {"k.lin", 7},          {"l.lin", 100},
      {"m.lin", 200},        {"n.lin", 65536 * 2 + 1},
      {"o.lin", 400},        {"p.lin", 500}};
  fs::create_directory(one / "sub");
  for (const auto& [name, size] : sizes) one.write(name, bytes(size, 'a'));
  two.write("a.lin", "other folder");
  fs::create_directory(one / "folder.lin");
#ifndef _WIN32
  fs::create_symlink("nowhere.lin", one / "dangling.lin");
#endif
  std::vector<std::string> names;
  for (const auto& entry : sizes) names.push_back(entry.first);
  names.insert(names.begin() + 3, "gone.lin");
  names.insert(names.begin() + 7, "folder.lin");
#ifndef _WIN32
  names.insert(names.begin() + 9, "dangling.lin");
#endif
  // A batch larger than a run's (sixteen files), one of a single file, one of five; then the
  // same texts again, so that each is reused after a larger or a smaller file.
  std::vector<LinText> texts(names.size());
  std::vector<Status> statuses(names.size());
  const std::string folder = one.path().string();
  for (int round = 0; round < 2; ++round) {
    for (std::size_t part : {names.size(), std::size_t{1}, std::size_t{5}}) {
      std::vector<std::string> reversed(names.rbegin(), names.rend());
      const std::vector<std::string>& order = round == 0 ? names : reversed;
      for (std::size_t first = 0; first < order.size(); first += part) {
        const std::size_t count = std::min(part, order.size() - first);
        platform.read_lin_files(folder, &order[first], count, &texts[first], &statuses[first]);
      }
      for (std::size_t i = 0; i < order.size(); ++i) {
        LinText alone;
        const Status expected = platform.read_lin_file(folder, order[i], alone);
        EXPECT_EQ(statuses[i].ToString(), expected.ToString()) << order[i] << " " << part;
        EXPECT_EQ(texts[i].view(), alone.view()) << order[i] << " " << part;
        if (expected.ok()) {
          EXPECT_EQ(texts[i].view(), slurp(one / order[i])) << order[i];
        }
      }
    }
  }
  EXPECT_EQ(statuses[0].ToString(), Status::Ok().ToString());
  const std::string other = two.path().string();
  platform.read_lin_files(other, &names[0], 1, &texts[0], &statuses[0]);
  EXPECT_EQ(texts[0].view(), "other folder");
}

TEST(SystemFileSystem, ANewReportAppearsOnlyWhole) {
  // With no earlier report the text still goes to a file beside the target first: the target's
  // name holds nothing until the text is complete.
  TempDir dir;
  SystemFileSystem platform;
  const fs::path target = dir / "new.txt";
  bool seen_early = false;
  ASSERT_TRUE(platform
                  .write_file(target.string(), WriteMode::kBytes,
                              [&](const TextSink& sink) {
                                sink("first half, ");
                                seen_early = seen_early || fs::exists(target);
                                sink("second half");
                                seen_early = seen_early || fs::exists(target);
                              })
                  .ok());
  EXPECT_FALSE(seen_early);
  EXPECT_EQ(slurp(target), "first half, second half");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(SystemFileSystem, TextModeWritesThePlatformsLineEnds) {
  TempDir dir;
  SystemFileSystem platform;
  const std::string text = "Stats for declaring:\n\t1 boards\n\nend\n";
  for (const WriteMode mode : {WriteMode::kText, WriteMode::kBytes}) {
    const fs::path path = dir / (mode == WriteMode::kText ? "text.txt" : "bytes.json");
    ASSERT_TRUE(platform
                    .write_file(path.string(), mode,
                                [&](const TextSink& sink) {
                                  // In pieces, one of them ending between the two line feeds.
                                  sink(text.substr(0, 30));
                                  sink(text.substr(30));
                                })
                    .ok());
    EXPECT_EQ(slurp(path), mode == WriteMode::kText ? testing::text_on_disk(text) : text);
  }
#ifdef _WIN32
  EXPECT_EQ(testing::text_on_disk(text), "Stats for declaring:\r\n\t1 boards\r\n\r\nend\r\n");
#endif
}

TEST(SystemFileSystem, PiecesWrittenTogetherComeInTurnWithTheRest) {
  // The board export hands many files' texts at once: they go to the file after what was written
  // before them, and before what is written after, whether they are few bytes or many.
  TempDir dir;
  SystemFileSystem platform;
  const std::string large(300 * 1024, 'x');
  std::string medium(40 * 1024, 'm');
  medium.back() = '\n';
  for (const bool many : {false, true}) {
    const fs::path path = dir / (many ? "many.pbn" : "few.pbn");
    std::unique_ptr<OutputFile> out;
    ASSERT_TRUE(platform.open_output(path.string(), WriteMode::kBytes, out).ok());
    out->write("% PBN 2.1\r\n");
    std::vector<std::string_view> pieces = {"[Board \"1\"]", "", medium};
    if (many) pieces.insert(pieces.end(), {large, "", medium, large});
    out->write_all(pieces);
    out->write("end");
    ASSERT_TRUE(out->commit().ok());
    std::string expected = "% PBN 2.1\r\n";
    for (const std::string_view piece : pieces) expected += piece;
    expected += "end";
    EXPECT_EQ(slurp(path), expected) << many;
  }
}

}  // namespace
}  // namespace dravenor
