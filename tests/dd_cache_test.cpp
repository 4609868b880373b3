// The double-dummy cache: what is stored is found again by any later run, files that are not ours
// are set aside and never read, a killed writer leaves every batch it committed, and two runs
// can share one cache.
#include "dd_cache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "dd_cache_entries.h"
#include "test_support.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace dravenor {
namespace {

namespace fs = std::filesystem;
using testing::cache_deal;
using testing::cache_table;
using testing::cat;
using testing::slurp;

// --- Processes: the writer the tests start, stop and wait for ---

#ifdef _WIN32
const std::string kWriter = std::string(DRAVENOR_BINARY_DIR) + "/bin/dd_cache_writer.exe";
using Process = HANDLE;
const Process kNoProcess = nullptr;

Process start_writer(const std::vector<std::string>& args) {
  std::string line = cat({"\"", fs::path(kWriter).make_preferred().string(), "\""});
  for (const std::string& a : args) line += cat({" \"", a, "\""});
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started = {};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &started)) {
    return kNoProcess;
  }
  CloseHandle(started.hThread);
  return started.hProcess;
}

// The exit status of `process` once it has ended; -1 when it cannot be told.
int exit_status(Process process) {
  DWORD code = 0;
  const bool ok =
      WaitForSingleObject(process, INFINITE) == WAIT_OBJECT_0 && GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return ok ? static_cast<int>(code) : -1;
}

void kill_now(Process process) { TerminateProcess(process, 9); }

void set_env(const char* name, const char* value) { _putenv_s(name, value ? value : ""); }
#else
const std::string kWriter = std::string(DRAVENOR_BINARY_DIR) + "/bin/dd_cache_writer";
using Process = pid_t;
const Process kNoProcess = -1;

Process start_writer(const std::vector<std::string>& args) {
  std::vector<std::string> all = {kWriter};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawn(&pid, kWriter.c_str(), nullptr, nullptr, argv.data(), environ) ? kNoProcess
                                                                                    : pid;
}

int exit_status(Process process) {
  int status = 0;
  if (waitpid(process, &status, 0) != process) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void kill_now(Process process) { kill(process, SIGKILL); }

void set_env(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}
#endif

// --- SQLite used directly, to make files that are not ours and to read what the cache wrote ---

// Runs `sql` on the database at `path`; fails the test when it fails.
void run_sql(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
  sqlite3_free(error);
  sqlite3_close(db);
}

// The first column of the first row `sql` gives, as text; "" when there is none.
std::string sql_value(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string value;
  if (sqlite3_open(path.string().c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0) != nullptr) {
      value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return value;
}

class DdCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DdCache::available()) GTEST_SKIP() << "the build has no SQLite";
  }

  // Opens the cache at `p`, expecting success.
  std::unique_ptr<DdCache> open(const fs::path& p) {
    std::unique_ptr<DdCache> cache;
    const Status status = DdCache::open(p.string(), notices, cache);
    EXPECT_TRUE(status.ok()) << status.ToString();
    return cache;
  }

  // The entries first .. first + count - 1 that `cache` holds, each checked against what was
  // stored; nullopt counts as missing.
  std::size_t found(DdCache& cache, std::uint32_t first, std::uint32_t count) {
    std::vector<Deal> deals;
    for (std::uint32_t i = first; i < first + count; ++i) deals.push_back(cache_deal(i));
    std::vector<std::optional<DdTable>> tables;
    std::vector<std::optional<std::int8_t>> tricks;
    const Status status = cache.find(deals, tables, {}, tricks);
    EXPECT_TRUE(status.ok()) << status.ToString();
    std::size_t n = 0;
    for (std::uint32_t i = 0; i < tables.size(); ++i) {
      if (!tables[i]) continue;
      EXPECT_EQ(*tables[i], cache_table(first + i)) << "entry " << first + i;
      ++n;
    }
    return n;
  }

  testing::TempDir dir;
  fs::path path = dir / "dd.sqlite3";
  testing::CollectingNotifier notices;
};

TEST_F(DdCacheTest, TheDefaultPlaceFollowsTheEnvironment) {
#ifdef _WIN32
  const char* saved = std::getenv("LOCALAPPDATA");
  const std::string keep = saved ? saved : "";
  set_env("LOCALAPPDATA", "C:\\Users\\pat\\AppData\\Local");
  EXPECT_EQ(default_dd_cache_path(), "C:\\Users\\pat\\AppData\\Local\\dravenor\\dd.sqlite3");
  set_env("LOCALAPPDATA", nullptr);
  EXPECT_EQ(default_dd_cache_path(), "");
  set_env("LOCALAPPDATA", keep.c_str());
#else
  const char* saved_xdg = std::getenv("XDG_CACHE_HOME");
  const char* saved_home = std::getenv("HOME");
  const std::string xdg = saved_xdg ? saved_xdg : "", home = saved_home ? saved_home : "";
  const struct {
    const char* xdg;
    const char* home;
    const char* path;
  } cases[] = {
      {"/var/cache/pat", "/home/pat", "/var/cache/pat/dravenor/dd.sqlite3"},
      {nullptr, "/home/pat", "/home/pat/.cache/dravenor/dd.sqlite3"},
      {"", "/home/pat", "/home/pat/.cache/dravenor/dd.sqlite3"},
      {"relative/cache", "/home/pat", "/home/pat/.cache/dravenor/dd.sqlite3"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    set_env("XDG_CACHE_HOME", c.xdg);
    set_env("HOME", c.home);
    EXPECT_EQ(default_dd_cache_path(), c.path) << (c.xdg ? c.xdg : "(unset)");
  }
  set_env("XDG_CACHE_HOME", saved_xdg ? xdg.c_str() : nullptr);
  set_env("HOME", saved_home ? home.c_str() : nullptr);
#endif
}

TEST_F(DdCacheTest, WhatIsStoredIsFoundByLaterRuns) {
  const fs::path deep = dir / "a" / "b" / "dd.sqlite3";
  const Deal deal = testing::random_deals(1, 3)[0];
  const LeadQuery lead{deal, Strain::kHearts, kEast, 0};
  const LeadQuery other_card{deal, Strain::kHearts, kEast, 1};
  const LeadQuery other_strain{deal, Strain::kSpades, kEast, 0};
  const LeadQuery other_declarer{deal, Strain::kHearts, kWest, 0};
  {
    std::unique_ptr<DdCache> cache = open(deep);
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->path(), deep.string());
    const std::vector<DdCache::TableEntry> tables = {{cache_deal(1), cache_table(1)},
                                                     {cache_deal(2), cache_table(2)}};
    const std::vector<DdCache::LeadEntry> leads = {{lead, 9}, {other_strain, 13}};
    ASSERT_TRUE(cache->store(tables, leads).ok());
    // Stored again with other values: the later ones count.
    ASSERT_TRUE(cache->store({{{cache_deal(2), cache_table(7)}}}, {{{other_strain, 0}}}).ok());
  }
  std::unique_ptr<DdCache> cache = open(deep);
  ASSERT_TRUE(cache);
  std::vector<std::optional<DdTable>> tables;
  std::vector<std::optional<std::int8_t>> tricks;
  const std::vector<Deal> deals = {cache_deal(2), cache_deal(3), cache_deal(1)};
  const std::vector<LeadQuery> leads = {other_card, lead, other_declarer, other_strain};
  ASSERT_TRUE(cache->find(deals, tables, leads, tricks).ok());
  EXPECT_EQ(tables,
            (std::vector<std::optional<DdTable>>{cache_table(7), std::nullopt, cache_table(1)}));
  EXPECT_EQ(tricks, (std::vector<std::optional<std::int8_t>>{std::nullopt, 9, std::nullopt, 0}));
  EXPECT_TRUE(notices.notices.empty());

  // The file says whose it is and which layout it has, and lets readers in while one writes.
  EXPECT_EQ(sql_value(deep, "PRAGMA application_id"), std::to_string(0x64724444));
  EXPECT_EQ(sql_value(deep, "PRAGMA user_version"), "1");
  EXPECT_EQ(sql_value(deep, "PRAGMA journal_mode"), "wal");
}

TEST_F(DdCacheTest, ValuesOutOfRangeAreNotTrusted) {
  {
    std::unique_ptr<DdCache> cache = open(path);
    ASSERT_TRUE(
        cache->store({{{cache_deal(1), cache_table(1)}, {cache_deal(2), cache_table(2)}}}, {})
            .ok());
  }
  // Another writer (no constraint stops a program that drops them) puts in a trick count of 14
  // and a short table.
  run_sql(path,
          "CREATE TABLE t AS SELECT * FROM dd_tables; DROP TABLE dd_tables; "
          "CREATE TABLE dd_tables (deal BLOB NOT NULL PRIMARY KEY CHECK (length(deal) = 13), "
          "tricks BLOB NOT NULL CHECK (length(tricks) = 20)) WITHOUT ROWID; "
          "PRAGMA ignore_check_constraints = 1; "
          "INSERT INTO dd_tables SELECT deal, CASE WHEN substr(deal, 1, 1) = x'01' THEN "
          "x'0E' || substr(tricks, 2) ELSE substr(tricks, 1, 19) END FROM t; DROP TABLE t;");
  std::unique_ptr<DdCache> cache = open(path);
  EXPECT_EQ(found(*cache, 1, 2), 0u);
}

// Each of these files is set aside whole, beside the cache's name, and a new cache is made.
TEST_F(DdCacheTest, FilesThatAreNotOursAreSetAside) {
  const auto make_db = [](const std::string& sql) {
    return [sql](const fs::path& p) { run_sql(p, sql); };
  };
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* reason;
  } cases[] = {
      {"text", [](const fs::path& p) { std::ofstream(p, std::ios::binary) << "not a database\n"; },
       "not an SQLite database"},
      {"another program's", make_db("CREATE TABLE notes (t TEXT); INSERT INTO notes VALUES ('x')"),
       "another program's"},
      {"another program's, marked",
       make_db("PRAGMA application_id = 42; CREATE TABLE dd_tables (x)"), "another program's"},
      {"a later version of ours",
       make_db("PRAGMA application_id = 1685210180; PRAGMA user_version = 2; CREATE TABLE x (y)"),
       "a version of the cache this program does not know"},
      {"ours, other tables",
       make_db("PRAGMA application_id = 1685210180; PRAGMA user_version = 1; "
               "CREATE TABLE dd_tables (deal BLOB, tricks BLOB)"),
       "its tables are not the cache's"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir here;
    const fs::path p = here / "dd.sqlite3";
    c.make(p);
    const std::string bytes = slurp(p);
    ASSERT_FALSE(bytes.empty());
    notices.notices.clear();
    std::unique_ptr<DdCache> cache = open(p);
    ASSERT_TRUE(cache);
    ASSERT_EQ(notices.notices.size(), 1u);
    const std::string& text = notices.notices[0].first;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_NE(text.find("set aside as " + p.string() + ".damaged-1"), std::string::npos) << text;
    EXPECT_EQ(notices.notices[0].second, kDdCacheNoticeTitle);
    EXPECT_EQ(slurp(here / "dd.sqlite3.damaged-1"), bytes);
    ASSERT_TRUE(cache->store({{{cache_deal(5), cache_table(5)}}}, {}).ok());
    EXPECT_EQ(found(*cache, 5, 1), 1u);
    cache.reset();

    // The next file set aside takes the next free name.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << "damaged again";
    cache = open(p);
    EXPECT_EQ(slurp(here / "dd.sqlite3.damaged-2"), "damaged again");
    EXPECT_EQ(notices.notices.size(), 2u);
  }
}

// Damage inside the file shows only when its pages are read: the cache then sets the file aside,
// reads nothing from it, and goes on with a new one.
TEST_F(DdCacheTest, DamageFoundWhileReadingSetsTheFileAside) {
  std::vector<DdCache::TableEntry> entries;
  for (std::uint32_t i = 0; i < 3000; ++i) entries.push_back({cache_deal(i), cache_table(i)});
  {
    std::unique_ptr<DdCache> cache = open(path);
    ASSERT_TRUE(cache->store(entries, {}).ok());
  }
  const std::uintmax_t size = fs::file_size(path);
  ASSERT_GT(size, 16u * 4096);
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(size / 2));
    f << std::string(4 * 4096, '\xFF');
  }
  std::unique_ptr<DdCache> cache = open(path);
  ASSERT_TRUE(cache);
  EXPECT_TRUE(notices.notices.empty());
  std::vector<Deal> deals;
  for (std::uint32_t i = 0; i < 3000; ++i) deals.push_back(cache_deal(i));
  std::vector<std::optional<DdTable>> tables;
  std::vector<std::optional<std::int8_t>> tricks;
  const Status status = cache->find(deals, tables, {}, tricks);
  EXPECT_EQ(status.code(), Status::Code::kIoError);
  EXPECT_EQ(status.file(), path.string());
  EXPECT_EQ(std::count(tables.begin(), tables.end(), std::nullopt), 3000);
  ASSERT_EQ(notices.notices.size(), 1u);
  EXPECT_NE(notices.notices[0].first.find("damaged"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "dd.sqlite3.damaged-1"));
  // The new cache in its place works.
  ASSERT_TRUE(cache->store({entries.data(), 40}, {}).ok());
  EXPECT_EQ(found(*cache, 0, 3000), 40u);
}

TEST_F(DdCacheTest, APlaceThatCannotHoldTheCacheFailsNamingIt) {
  dir.write("file", "x");
  const fs::path inside_a_file = dir / "file" / "dd.sqlite3";
  std::unique_ptr<DdCache> cache;
  const Status status = DdCache::open(inside_a_file.string(), notices, cache);
  EXPECT_EQ(status.code(), Status::Code::kIoError);
  EXPECT_EQ(status.file(), inside_a_file.string());
  EXPECT_FALSE(cache);
  EXPECT_EQ(DdCache::open("", notices, cache).code(), Status::Code::kIoError);
}

// A writer killed at any moment leaves the batches it committed, whole, and a cache that the
// next run opens as it is.
TEST_F(DdCacheTest, AKilledWriterLeavesEveryBatchItCommitted) {
  constexpr std::uint32_t kBatch = 40;
  const Process writer = start_writer({path.string(), "0", "1000000", std::to_string(kBatch)});
  ASSERT_NE(writer, kNoProcess);
  // Killed once it has committed ten batches, in the middle of its work.
  std::unique_ptr<DdCache> reader;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!reader && fs::exists(path)) reader = open(path);
    if (reader && found(*reader, 10 * kBatch - 1, 1) == 1) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  kill_now(writer);
  EXPECT_NE(exit_status(writer), 0);
  reader.reset();

  const std::uint32_t stored =
      static_cast<std::uint32_t>(std::stoul(sql_value(path, "SELECT count(*) FROM dd_tables")));
  EXPECT_GE(stored, 10 * kBatch);
  EXPECT_LT(stored, 1000000u);
  EXPECT_EQ(stored % kBatch, 0u) << "a batch is stored whole or not at all";
  std::unique_ptr<DdCache> cache = open(path);
  EXPECT_TRUE(notices.notices.empty());
  EXPECT_EQ(found(*cache, 0, stored + kBatch), stored);

  // The next run goes on from there.
  const Process next =
      start_writer({path.string(), std::to_string(stored), "100", std::to_string(kBatch)});
  ASSERT_NE(next, kNoProcess);
  EXPECT_EQ(exit_status(next), 0);
  EXPECT_EQ(found(*cache, 0, stored + 200), stored + 100);
}

// Two runs write to one new cache at once while a third reads it: both finish, each finds the
// other's results, and nothing is set aside.
TEST_F(DdCacheTest, RunsShareOneCache) {
  const Process a = start_writer({path.string(), "0", "3000", "40"});
  const Process b = start_writer({path.string(), "1500", "3000", "25"});
  ASSERT_NE(a, kNoProcess);
  ASSERT_NE(b, kNoProcess);
  std::unique_ptr<DdCache> reader;
  for (int i = 0; i < 50; ++i) {
    if (!reader && fs::exists(path)) reader = open(path);
    if (reader) found(*reader, 0, 4500);  // checks every value it finds
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(exit_status(a), 0);
  EXPECT_EQ(exit_status(b), 0);
  if (!reader) reader = open(path);
  EXPECT_EQ(found(*reader, 0, 4500), 4500u);
  EXPECT_TRUE(notices.notices.empty());
  for (const auto& e : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos);
  }
}

}  // namespace
}  // namespace dravenor
