// Hostile input and failing surroundings: every case ends in a report or in a clear message
// naming the file, and a report written earlier survives every failure byte for byte.
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "analyzer.h"
#include "cli.h"
#include "file_system.h"
#include "folder_run.h"
#include "test_support.h"

namespace dravenor {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing::BoardSpec;
using testing::lin_text;
using testing::MemoryFolder;
using testing::slurp;
using testing::text_on_disk;

#ifdef _WIN32
const char* const kNullDevice = "NUL";
#else
const char* const kNullDevice = "/dev/null";
#endif

const char* const kSam = "sam,tom,uma,vic";  // South, West, North, East
const std::string kEarlierReport = "an earlier report\nthat must survive\n";

std::string good_lin() {
  return lin_text({{"3NS=", "4", "", kSam, '1', "1N p 3N p p p"},
                   {"4SEx-2", "", "5", kSam, '2', "p 1S d 4S p p p"},
                   {"P", "--", "", kSam, '3', "p p p p"}});
}

// The real folder, changed between the listing and the reading of `victim` by `change`.
class ChangingFolder : public SystemFileSystem {
 public:
  ChangingFolder(fs::path victim, std::function<void(const fs::path&)> change)
      : victim_(std::move(victim)), change_(std::move(change)) {}
  Status list_lin_files(const std::string& folder, std::vector<std::string>& names) override {
    Status status = SystemFileSystem::list_lin_files(folder, names);
    change_(victim_);
    return status;
  }

 private:
  fs::path victim_;
  std::function<void(const fs::path&)> change_;
};

class Faults : public ::testing::Test {
 protected:
  void TearDown() override {
#ifndef _WIN32
    if (mounted) umount2(mounted->c_str(), MNT_DETACH);
#endif
  }

  static void put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  Status generate(FileSystem& files, const fs::path& output) {
    return generate_report(dir.string(), {"sam", "", "", ""}, output.string(), files,
                           testing::quiet());
  }
  Status generate(FileSystem& files) { return generate(files, out); }

  // Generates from one in-memory file named x.lin over an earlier report.
  Status generate_from(std::string lin) {
    put(out, kEarlierReport);
    MemoryFolder folder;
    folder.write_to_disk = true;
    folder.files["x.lin"] = std::move(lin);
    return generate_report(MemoryFolder::kFolder, {"sam", "", "", ""}, out.string(), folder,
                           testing::quiet());
  }

  // The report text of one in-memory file named x.lin.
  std::string report_of(const std::string& lin) {
    MemoryFolder folder;
    folder.files["x.lin"] = lin;
    return testing::report_text(folder, {"sam", "", "", ""});
  }

#ifndef _WIN32
  // Mounts a tmpfs of `options` ("size=64k") as `mounted`, with the earlier report in it as
  // `out`; false where the machine does not allow it.
  bool mount_small_disk(const char* options) {
    const fs::path disk = dir / "disk";
    fs::create_directory(disk);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, options) != 0) return false;
    mounted = disk;
    out = disk / "report.txt";
    put(out, kEarlierReport);
    return true;
  }
#endif

  // The earlier report is intact and no half-written file is left beside it.
  void expect_earlier_report_intact() {
    EXPECT_EQ(slurp(out), kEarlierReport);
    for (const auto& entry : fs::directory_iterator(out.parent_path())) {
      EXPECT_EQ(entry.path().filename().string().find(".report.txt.tmp"), std::string::npos)
          << entry.path();
    }
  }

  testing::TempDir temp;
  const fs::path dir = temp.path();
  fs::path out = dir / "report.txt";
  std::optional<fs::path> mounted;
};

// --- The report cannot be written ---

TEST_F(Faults, OutputThatCannotBeCreatedNamesIt) {
  put(dir / "x.lin", good_lin());
  fs::create_directory(dir / "reports");
  put(dir / "reports" / "old.txt", kEarlierReport);
  SystemFileSystem platform;
  for (const fs::path& target : {dir / "missing" / "report.txt", dir / "reports"}) {
    SCOPED_TRACE(target);
    const Status status = generate(platform, target);
    EXPECT_EQ(status.code(), Status::Code::kIoError);
    EXPECT_EQ(status.ToString(), target.string() + ": " + kCannotOpenOutput);
  }
  EXPECT_FALSE(fs::exists(dir / "missing"));
  EXPECT_TRUE(fs::is_directory(dir / "reports"));
  EXPECT_EQ(slurp(dir / "reports" / "old.txt"), kEarlierReport);
}

// An empty text may come as a view without storage; writing it must not hand the C library a
// null buffer (found by the sanitizer build).
TEST_F(Faults, EmptyTextIsWrittenAsAnEmptyFile) {
  SystemFileSystem platform;
  const TextProducer nothing = [](const TextSink& sink) { sink(std::string_view()); };
  EXPECT_TRUE(platform.write_file(out.string(), WriteMode::kText, nothing).ok());
  EXPECT_EQ(slurp(out), "");
  put(out, kEarlierReport);
  EXPECT_TRUE(platform.write_file(out.string(), WriteMode::kBytes, nothing).ok());
  EXPECT_EQ(slurp(out), "");
  EXPECT_TRUE(platform.write_file(kNullDevice, WriteMode::kText, nothing).ok());
}

// A real filesystem that is full: the report fails to be written, the earlier one is kept and
// the unfinished copy is removed.
TEST_F(Faults, FullFilesystemKeepsTheEarlierReport) {
#ifdef _WIN32
  GTEST_SKIP() << "a small full filesystem is a tmpfs mount, which Windows does not have";
#else
  if (!mount_small_disk("size=64k")) {
    GTEST_SKIP() << "this machine does not allow mounting a small filesystem";
  }
  const fs::path disk = *mounted;
  {
    std::ofstream filler(disk / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) {
    }
  }
  put(dir / "x.lin", good_lin());
  SystemFileSystem platform;
  const Status status = generate(platform);
  EXPECT_EQ(status.ToString(), out.string() + ": " + kCannotWriteOutput);
  expect_earlier_report_intact();
#endif
}

// The disk filling up while a long report is written, well before its end: the writing fails,
// named, the earlier report is kept and nothing else is left in the folder.
TEST_F(Faults, DiskFilledMidwayKeepsTheEarlierReport) {
#ifdef _WIN32
  GTEST_SKIP() << "a small full filesystem is a tmpfs mount, which Windows does not have";
#else
  if (!mount_small_disk("size=256k")) {
    GTEST_SKIP() << "this machine does not allow mounting a small filesystem";
  }
  const fs::path disk = *mounted;
  SystemFileSystem platform;
  std::size_t pieces = 0;
  const Status status =
      platform.write_file(out.string(), WriteMode::kBytes, [&](const TextSink& sink) {
        const std::string piece(64 * 1024, 'r');
        for (; pieces < 64; ++pieces) sink(piece);  // 4 MiB, on a disk of 256 KiB
      });
  EXPECT_EQ(pieces, 64u) << "the text is taken whole, and the failure told at the end";
  EXPECT_EQ(status.ToString(), out.string() + ": " + kCannotWriteOutput);
  expect_earlier_report_intact();
  EXPECT_EQ(std::distance(fs::directory_iterator(disk), fs::directory_iterator()), 1);
#endif
}

// --- A LIN file changes between listing and reading ---
TEST_F(Faults, MissingLinFolderIsNamed) {
  put(out, kEarlierReport);
  SystemFileSystem platform;
  const Status status = generate_report((dir / "gone").string(), {"sam", "", "", ""}, out.string(),
                                        platform, testing::quiet());
  EXPECT_EQ(status.ToString(), (dir / "gone").string() + ": " + kCannotReadFolder);
  expect_earlier_report_intact();
}

TEST_F(Faults, LinFileThatCannotBeReadIsNamed) {
  const std::pair<const char*, std::function<void(const fs::path&)>> changes[] = {
      {"removed", [](const fs::path& p) { fs::remove(p); }},
      {"replaced by a folder",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    const fs::path victim = dir / "b.lin";
    fs::remove_all(victim);
    put(dir / "a.lin", good_lin());
    put(victim, good_lin());
    put(out, kEarlierReport);
    ChangingFolder platform(victim, change);
    const Status status = generate(platform);
    EXPECT_EQ(status.code(), Status::Code::kIoError);
    EXPECT_EQ(status.file(), victim.string());
    EXPECT_EQ(status.message(), kCannotReadLin);
    expect_earlier_report_intact();
  }
}

TEST_F(Faults, DanglingLinkIsListedAndNamed) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need rights on Windows that a user rarely has";
#endif
  put(dir / "a.lin", good_lin());
  fs::create_symlink(dir / "nowhere.lin", dir / "x.lin");
  put(out, kEarlierReport);
  SystemFileSystem platform;
  const Status status = generate(platform);
  EXPECT_EQ(status.ToString(), (dir / "x.lin").string() + ": " + kCannotReadLin);
  expect_earlier_report_intact();
}

TEST_F(Faults, FolderNamedLikeALinFileIsPassedOver) {
  put(dir / "a.lin", good_lin());
  SystemFileSystem platform;
  ASSERT_TRUE(generate(platform).ok());
  const std::string without = slurp(out);
  fs::create_directory(dir / "x.lin");
  put(dir / "x.lin" / "inner.lin", good_lin());
  ASSERT_TRUE(generate(platform).ok());
  EXPECT_EQ(slurp(out), without);
  EXPECT_EQ(without, text_on_disk(report_of(good_lin())));
}

// --- Hostile file contents ---

std::string random_bytes(std::size_t n) {
  std::mt19937 gen(20240611);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(gen() & 0xFF);
  return bytes;
}

// `good_lin()` with its first board's line replaced by `line`.
std::string with_first_board(const std::string& line) {
  std::string text = good_lin();
  const std::size_t start = text.find("qx|o1|");
  return text.replace(start, text.find('\n', start) - start, line);
}

std::string board_with_calls(const std::string& calls) {
  return "qx|o1|pn|" + std::string(kSam) + "|st||md|1SAKQ,HJ,DA,C2|rh||ah|Board 1|sv|o" + calls +
         "|pc|SA|pg||";
}

std::string repeated(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

constexpr std::size_t k50MB = 50u << 20;

// `head`, then `n` times `fill`, then `tail`, built in one allocation.
std::string long_line(std::string head, char fill, std::size_t n, std::string_view tail = "") {
  head.reserve(head.size() + n + tail.size());
  head.append(n, fill);
  head += tail;
  return head;
}

// Each file either gives exactly the report of `same_report_as`, or fails with `message` naming
// x.lin and leaves the earlier report alone.
struct HostileCase {
  const char* what;
  std::function<std::string()> lin;
  std::function<std::string()> same_report_as;  // empty when the file must fail
  std::string message;
};

TEST_F(Faults, HostileFilesGiveAReportOrAMessage) {
  const std::string vg2e9 = "vg|E,IMP Pairs,P,1,2000000000,A,0,B,0|\n";
  const HostileCase cases[] = {
      {"binary garbage", [] { return random_bytes(1 << 20); }, [] { return ""; }, ""},
      {"only NUL bytes", [] { return std::string(1 << 20, '\0'); }, [] { return ""; }, ""},
      {"a NUL byte after the player's name",
       [] { return with_first_board(board_with_calls("|mb|1N").replace(9, 3, "sam\0"s)); },
       [] { return with_first_board(board_with_calls("|mb|1N").replace(9, 3, "zed")); }, ""},
      {"NUL bytes in a comment between calls",
       [] { return with_first_board(board_with_calls("|mb|1N|nt|\0\0|mb|p"s)); },
       [] { return with_first_board(board_with_calls("|mb|1N|nt|x|mb|p")); }, ""},
      {"a 50 MB last line without a line feed",
       [] { return long_line(good_lin() + "nt|", 'a', k50MB); }, good_lin, ""},
      {"a 50 MB event line of commas", [] { return long_line("vg|", ',', k50MB, "\n"); }, nullptr,
       "vg item size too small for x.lin"},
      {"a vg line claiming two billion boards, with results", [&] { return vg2e9 + "rs|3NN=|\n"; },
       nullptr, "rs size 1 num_boards=2000000000"},
      {"a vg line claiming two billion boards, with scores", [&] { return vg2e9 + "mp|1,|\n"; },
       nullptr, "rs size 2 2*num_boards=4000000000"},
      {"a vg line claiming two billion boards and nothing else",
       [&] { return vg2e9 + board_with_calls("|mb|p") + "\n"; }, [] { return ""; }, ""},
      {"a board count that wraps to 2 in 32 bits",
       [] { return "vg|E,IMP Pairs,P,1,4294967298,A,0,B,0|\nrs|3NN=,P|\n"; }, nullptr,
       "rs size 2 num_boards=2147483647"},
      {"a starting board that wraps to 1 in 32 bits",
       [] { return "vg|E,IMP Pairs,P,4294967297,3,A,0,B,0|\n"; }, nullptr,
       "starting board number not 1 for x.lin"},
      {"overtricks past 32 bits",
       [] {
         return lin_text({{"3NS+99999999999", "4", "", kSam, '1', "1N p 3N p p p"}});
       },
       [] {
         return lin_text({{"3NS+9999", "4", "", kSam, '1', "1N p 3N p p p"}});
       },
       ""},
      {"a million calls on one board",
       [] { return with_first_board(board_with_calls("|mb|1N" + repeated("|mb|p", 1000000))); },
       [] { return with_first_board(board_with_calls("|mb|1N" + repeated("|mb|p", 7))); }, ""},
      {"a call alerted a million times",
       [] { return with_first_board(board_with_calls("|mb|1N" + std::string(1000000, '!'))); },
       [] { return with_first_board(board_with_calls("|mb|1N!")); }, ""},
      {"a million mb tags in a row",
       [] { return with_first_board(board_with_calls(repeated("|mb", 1000000))); }, nullptr,
       "unknown bid: mb"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Status status = generate_from(c.lin());
    if (c.same_report_as) {
      ASSERT_TRUE(status.ok()) << status.ToString();
      EXPECT_EQ(slurp(out), text_on_disk(report_of(c.same_report_as())));
    } else {
      EXPECT_EQ(status.code(), Status::Code::kBadInput);
      EXPECT_EQ(status.ToString(), std::string(MemoryFolder::kFolder) + "/x.lin: " + c.message);
      expect_earlier_report_intact();
    }
  }
}

TEST_F(Faults, HundredThousandBoardsAreAllCounted) {
  const std::vector<BoardSpec> boards(100000,
                                      BoardSpec{"3NS=", "1", "", kSam, '1', "1N p 3N p p p"});
  ASSERT_TRUE(generate_from(lin_text(boards)).ok());
  const std::string report = slurp(out);
  EXPECT_EQ(report.substr(0, report.find("Stats for defending")),
            text_on_disk("Stats for declaring:\n\t100000.000000 total IMPS\n\t100000 boards\n"
                         "\t1.000000 IMPs/board\n\t1.000000 boards/total\n"));
}

TEST_F(Faults, ScoresPastTheFloatRangeReadAsInfinite) {
  const std::pair<BoardSpec, std::string> cases[] = {
      {{"3NS=", "1e39", "", kSam, '1', "1N p 3N p p p"}, "inf"},
      {{"3NS=", "", "1e39", kSam, '1', "1N p 3N p p p"}, "-inf"},
      {{"3NS=", "-99999999999999999999999999999999999999999", "", kSam, '1', "p"}, "-inf"},
  };
  for (const auto& [board, imps] : cases) {
    SCOPED_TRACE(board.ns_score + "/" + board.ew_score);
    ASSERT_TRUE(generate_from(lin_text({board})).ok());
    const std::string report = slurp(out);
    EXPECT_EQ(report.substr(0, report.find(" total IMPS")),
              text_on_disk("Stats for declaring:\n\t" + imps));
  }
}

// --- The command line ---

TEST_F(Faults, CommandLineNamesTheFileAndKeepsTheReport) {
  const fs::path elsewhere = dir / "missing" / "r.txt";
  const std::tuple<std::string, fs::path, std::string> cases[] = {
      {"vg|E,IMP Pairs,P,1,2,A,0,B,0|\nrs|3NN=|\n", out,
       (dir / "x.lin").string() + ": rs size 1 num_boards=2"},
      {good_lin(), elsewhere, elsewhere.string() + ": " + kCannotOpenOutput},
  };
  for (const auto& [lin, target, message] : cases) {
    SCOPED_TRACE(message);
    put(dir / "x.lin", lin);
    put(out, kEarlierReport);
    std::ostringstream stdout_text, stderr_text;
    EXPECT_EQ(run_cli({"--lin-dir", dir.string(), "--player", "sam", "--output", target.string()},
                      stdout_text, stderr_text),
              1);
    EXPECT_EQ(stderr_text.str(), "dravenor-report: " + message + "\n");
    EXPECT_EQ(stdout_text.str(), "");
    expect_earlier_report_intact();
  }
}

// --- Outputs that are not plain files ---

TEST_F(Faults, OutputThroughALinkReplacesTheFileItNames) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need rights on Windows that a user rarely has";
#endif
  put(dir / "x.lin", good_lin());
  fs::create_directories(dir / "real");
  put(dir / "real" / "target.txt", kEarlierReport);
  fs::permissions(dir / "real" / "target.txt", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(dir / "real" / "target.txt", dir / "link.txt");
  SystemFileSystem platform;
  ASSERT_TRUE(generate(platform, dir / "link.txt").ok());
  EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(slurp(dir / "real" / "target.txt").rfind(text_on_disk("Stats for declaring:\n"), 0),
            0u);
  // The replaced report keeps the rights of the earlier one.
  EXPECT_EQ(fs::status(dir / "real" / "target.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(Faults, OutputToADeviceIsWrittenNotReplaced) {
  put(dir / "x.lin", good_lin());
  SystemFileSystem platform;
  ASSERT_TRUE(generate(platform, kNullDevice).ok());
#ifdef _WIN32
  EXPECT_FALSE(fs::exists(dir / "NUL"));
  GTEST_SKIP() << "Windows has no device that is always full, as /dev/full is";
#else
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  const Status full = generate(platform, "/dev/full");
  EXPECT_EQ(full.ToString(), "/dev/full: " + std::string(kCannotWriteOutput));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
#endif
}

// --- Durable reports ---

#ifdef _WIN32
const std::string kCli = std::string(DRAVENOR_BINARY_DIR) + "/bin/dravenor-report.exe";
using Process = HANDLE;
const Process kNoProcess = nullptr;

// Starts the command-line tool on `args`, its output dropped; returns its process.
Process start_cli(const std::vector<std::string>& args) {
  std::string line = testing::cat({"\"", fs::path(kCli).make_preferred().string(), "\""});
  for (const std::string& a : args) line += testing::cat({" \"", a, "\""});
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  const HANDLE nul =
      CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  &inherited, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nul;
  PROCESS_INFORMATION started = {};
  const bool ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &startup, &started);
  CloseHandle(nul);
  if (!ok) return kNoProcess;
  CloseHandle(started.hThread);
  return started.hProcess;
}

// Waits for `process` to end and lets it go.
bool wait_for(Process process) {
  const bool ended = WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// Ends `process` at once, as a power cut or the task manager would.
void kill_now(Process process) { TerminateProcess(process, 9); }
#else
const std::string kCli = std::string(DRAVENOR_BINARY_DIR) + "/bin/dravenor-report";
using Process = pid_t;
const Process kNoProcess = -1;

// Starts the command-line tool on `args`, its output dropped; returns its process.
Process start_cli(const std::vector<std::string>& args) {
  std::vector<std::string> all = {kCli};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, kCli.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed ? kNoProcess : pid;
}

// Waits for `process` to end.
bool wait_for(Process process) { return waitpid(process, nullptr, 0) == process; }

// Ends `process` at once with SIGKILL, which it cannot catch.
void kill_now(Process process) { kill(process, SIGKILL); }
#endif

// The names in `folder` other than the LIN files.
std::set<std::string> leftovers(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (e.path().extension() != ".lin") names.insert(e.path().filename().string());
  }
  return names;
}

// A run killed at any moment leaves the earlier report or the whole new one, never a part, and
// no file a later run trips over.
TEST_F(Faults, KilledRunLeavesTheEarlierOrTheWholeReport) {
  // Enough varied boards that writing the report takes a while.
  std::mt19937 random(5);
  const char* calls[] = {"1C", "1D", "1H", "1S", "1N", "2C", "p", "p", "d"};
  for (int f = 0; f < 8; ++f) {
    std::vector<BoardSpec> boards;
    for (int b = 0; b < 3000; ++b) {
      std::string auction;
      for (int c = 0; c < 8; ++c) {
        auction += calls[random() % 9];
        auction += ' ';
      }
      boards.push_back(
          {"3NS=", std::to_string(random() % 13), "", kSam, char('1' + random() % 4), auction});
    }
    put(dir / testing::cat({"f", std::to_string(f), ".lin"}), lin_text(boards));
  }
  const std::vector<std::string> args = {"--lin-dir", dir.string(), "--player",
                                         "sam",       "--output",   out.string()};
  const auto run = [&] {
    std::ostringstream ignored_out, ignored_err;
    return run_cli(args, ignored_out, ignored_err);
  };
  ASSERT_EQ(run(), 0);
  const std::string whole = slurp(out);
  ASSERT_GT(whole.size(), 1u << 20);

  // The kills fall across one whole run of the program, however fast this machine is: from
  // before it starts to after it ends.
  const auto started = std::chrono::steady_clock::now();
  const Process timed = start_cli(args);
  ASSERT_NE(timed, kNoProcess);
  ASSERT_TRUE(wait_for(timed));
  const long run_us = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - started)
                          .count();
  int earlier = 0, replaced = 0;
  // Sixteen kills across the measured run, then later and later ones (a loaded machine runs the
  // program slower than it was measured) until one comes after the run has ended.
  for (int step = 0; step <= 16 || (replaced == 0 && step <= 16 + 8); ++step) {
    const long delay_us = step <= 16 ? run_us * step / 16 : run_us << (step - 16);
    SCOPED_TRACE(delay_us);
    put(out, kEarlierReport);
    const Process process = start_cli(args);
    ASSERT_NE(process, kNoProcess);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    kill_now(process);
    ASSERT_TRUE(wait_for(process));
    const std::string now = slurp(out);
    if (now == kEarlierReport) {
      ++earlier;
    } else {
      ASSERT_EQ(now, whole) << "a part of the report is left";
      ++replaced;
    }
  }
  // Both outcomes occur: the first kills come before the report is written, the last after.
  EXPECT_GT(earlier, 0);
  EXPECT_GT(replaced, 0);

  // The temporary files of the killed runs are ignored by the next run and kept while young;
  // once an hour old they are removed, and nothing else is.
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(slurp(out), whole);
  std::set<std::string> left = leftovers(dir);
  left.erase("report.txt");
  for (const std::string& name : left) EXPECT_EQ(name.rfind(".report.txt.tmp-", 0), 0u) << name;
  put(dir / ".report.txt.tmp-notours!", "x");
  put(dir / ".other.txt.tmp-0123abcd", "x");
  const auto two_hours_ago = fs::file_time_type::clock::now() - std::chrono::hours(2);
  for (const auto& e : fs::directory_iterator(dir)) fs::last_write_time(e.path(), two_hours_ago);
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(leftovers(dir), (std::set<std::string>{".other.txt.tmp-0123abcd",
                                                   ".report.txt.tmp-notours!", "report.txt"}));
}

// The new report is on disk before it replaces the earlier one, and the folder after.
TEST_F(Faults, ReportIsFlushedBeforeAndAfterTheRename) {
#ifdef _WIN32
  GTEST_SKIP() << "the calls are traced with strace, a Linux tool";
#else
  if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
  put(dir / "x.lin", good_lin());
  const fs::path log = dir / "trace.log";
  const std::string command = testing::cat(
      {"strace -f -e trace=openat,fsync,rename,renameat,renameat2 -o '", log.string(), "' '", kCli,
       "' --lin-dir '", dir.string(), "' --player sam --output '", out.string(), "' 2>/dev/null"});
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "strace cannot trace here";
  // The calls on the report, in order, with the descriptors they name.
  std::vector<std::string> steps;
  std::istringstream lines(slurp(log));
  const std::string folder_open = testing::cat({"\"", dir.string(), "\", O_RDONLY"});
  std::string temp_fd, folder_fd;
  const auto has = [](const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
  };
  for (std::string line; std::getline(lines, line);) {
    const std::string result = line.substr(line.rfind("= ") + 2);
    if (has(line, "openat(") && has(line, ".report.txt.tmp-")) {
      temp_fd = result;
      steps.push_back("open temp");
    } else if (has(line, "openat(") && has(line, folder_open) && has(line, "O_DIRECTORY") &&
               !steps.empty() && steps.back() == "rename") {
      folder_fd = result;
      steps.push_back("open folder");
    } else if (has(line, "fsync(")) {
      const std::size_t at = line.find("fsync(") + 6;
      const std::string fd = line.substr(at, line.find(')', at) - at);
      steps.push_back(fd == temp_fd && folder_fd.empty() ? "fsync temp"
                      : fd == folder_fd                  ? "fsync folder"
                                                         : "fsync other");
    } else if (has(line, "rename") && has(line, ".report.txt.tmp-")) {
      steps.push_back("rename");
    }
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"open temp", "fsync temp", "rename", "open folder",
                                             "fsync folder"}));
#endif
}

// A file too large for the memory there is: the run fails naming it instead of aborting.
TEST_F(Faults, FileTooLargeForMemoryIsNamed) {
  class Exhausted : public SystemFileSystem {
    Status read_lin_file(const std::string& folder, const std::string& name,
                         LinText& text) override {
      if (name == "huge.lin") throw std::bad_alloc();
      return SystemFileSystem::read_lin_file(folder, name, text);
    }
    void read_lin_files(const std::string& folder, const std::string* names, std::size_t count,
                        LinText* texts, Status* statuses) override {
      FileSystem::read_lin_files(folder, names, count, texts, statuses);
    }
  } platform;
  put(dir / "a.lin", good_lin());
  put(dir / "huge.lin", good_lin());
  put(out, kEarlierReport);
  const Status status = generate(platform);
  EXPECT_EQ(status.ToString(), (dir / "huge.lin").string() + ": " + kCannotReadLin);
  expect_earlier_report_intact();
}

}  // namespace
}  // namespace dravenor
