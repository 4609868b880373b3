#include "dd_cache.h"

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <utility>

#ifdef DRAVENOR_HAVE_SQLITE
#include <sqlite3.h>
#endif

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#endif

namespace dravenor {

std::string default_dd_cache_path() {
#ifdef _WIN32
  const char* local = std::getenv("LOCALAPPDATA");
  if (local != nullptr && *local != '\0') return std::string(local) + "\\dravenor\\dd.sqlite3";
#else
  // The XDG base directories are absolute paths; a relative one is to be ignored.
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/dravenor/dd.sqlite3";
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return std::string(home) + "/.cache/dravenor/dd.sqlite3";
#endif
  return {};
}

#ifndef DRAVENOR_HAVE_SQLITE

struct DdCache::Impl {
  std::string path;
};

DdCache::DdCache(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DdCache::~DdCache() = default;
bool DdCache::available() { return false; }
const std::string& DdCache::path() const { return impl_->path; }

Status DdCache::open(const std::string& path, Notifier&, std::unique_ptr<DdCache>& cache) {
  cache.reset();
  return Status::Error(Status::Code::kIoError, path,
                       "the double-dummy cache is not available in this build");
}

Status DdCache::find(std::span<const Deal> deals, std::vector<std::optional<DdTable>>& tables,
                     std::span<const LeadQuery> leads,
                     std::vector<std::optional<std::int8_t>>& tricks) {
  tables.assign(deals.size(), std::nullopt);
  tricks.assign(leads.size(), std::nullopt);
  return Status::Error(Status::Code::kIoError, impl_->path,
                       "the double-dummy cache is not available in this build");
}

Status DdCache::store(std::span<const TableEntry>, std::span<const LeadEntry>) {
  return Status::Error(Status::Code::kIoError, impl_->path,
                       "the double-dummy cache is not available in this build");
}

#else  // DRAVENOR_HAVE_SQLITE

namespace {

// The file's marks: SQLite's application id ("drDD") says the database is a dravenor double-dummy
// cache, its user version which layout it has. A new layout takes the next version; a file of a
// version this program does not know is set aside.
constexpr int kApplicationId = 0x64724444;
constexpr int kSchemaVersion = 1;

// The layout of version 1. A deal is its 13 bytes (Deal::packed); a table is 20 bytes, one a
// result, tricks[strain][declarer] row by row in DdTable's order (strains S H D C N, declarers
// N E S W); a lead is keyed by the deal, the strain and declarer of DdTable's order and the card
// (0..51, deal.h's numbering).
constexpr const char* kCreateTables =
    "CREATE TABLE dd_tables (deal BLOB NOT NULL PRIMARY KEY CHECK (length(deal) = 13), "
    "tricks BLOB NOT NULL CHECK (length(tricks) = 20)) WITHOUT ROWID";
constexpr const char* kCreateLeads =
    "CREATE TABLE dd_leads (deal BLOB NOT NULL CHECK (length(deal) = 13), "
    "strain INTEGER NOT NULL CHECK (strain BETWEEN 0 AND 4), "
    "declarer INTEGER NOT NULL CHECK (declarer BETWEEN 0 AND 3), "
    "lead INTEGER NOT NULL CHECK (lead BETWEEN 0 AND 51), "
    "tricks INTEGER NOT NULL CHECK (tricks BETWEEN 0 AND 13), "
    "PRIMARY KEY (deal, strain, declarer, lead)) WITHOUT ROWID";

// How long a run waits for another run's write to end before it gives up on the cache.
constexpr int kBusyTimeoutMs = 10000;

// --- The file system, for the folders above the cache and for setting a file aside ---

#ifdef _WIN32
bool is_separator(char c) { return c == '\\' || c == '/'; }
bool exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}
bool make_folder(const std::string& folder) {
  return CreateDirectoryA(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}
bool rename_file(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), 0) != 0;
}
// SQLite takes file names in UTF-8; ours are texts of the ANSI code page.
std::string sqlite_name(const std::string& path) {
  if (path.empty()) return path;
  const int wide_size =
      MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(),
                      wide_size);
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), wide_size, utf8.data(), size, nullptr, nullptr);
  return utf8;
}
#else
bool is_separator(char c) { return c == '/'; }
bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}
// Folders made for the cache are the user's alone, as the XDG base directories ask.
bool make_folder(const std::string& folder) {
  return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}
bool rename_file(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}
std::string sqlite_name(const std::string& path) { return path; }
#endif

// Makes the folders above `path` that are missing.
bool make_parent_folders(const std::string& path) {
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (!is_separator(path[i]) || is_separator(path[i - 1])) continue;
    const std::string folder = path.substr(0, i);
    if (folder.size() == 2 && folder[1] == ':') continue;  // a drive letter
    if (!exists(folder) && !make_folder(folder)) return false;
  }
  return true;
}

// A statement, finalized when it goes.
class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int prepare(sqlite3* db, const char* sql) {
    finalize();
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  }
  void finalize() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
  }
  sqlite3_stmt* get() const { return stmt_; }
  void reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool is_damage(int code) {
  const int primary = code & 0xFF;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// What a file at the cache's path is.
enum class Verdict { kOurs, kFresh, kForeign };

}  // namespace

struct DdCache::Impl {
  std::string path;
  Notifier* notices = nullptr;
  sqlite3* db = nullptr;
  Statement find_table, find_lead, put_table, put_lead;

  ~Impl() { close(); }

  void close() {
    find_table.finalize();
    find_lead.finalize();
    put_table.finalize();
    put_lead.finalize();
    sqlite3_close_v2(db);
    db = nullptr;
  }

  std::string error_text() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  Status io_error(const std::string& what) const {
    return Status::Error(Status::Code::kIoError, path, what + ": " + error_text());
  }

  // The failure of a call after a damaged file could not be replaced.
  Status closed() const {
    return Status::Error(Status::Code::kIoError, path,
                         "the double-dummy cache is closed after an earlier failure");
  }

  // Runs `sql`, ignoring any rows it gives.
  int exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

  // The integer `sql` returns in its first row, into `value`.
  int query_int(const char* sql, int& value) {
    Statement s;
    int code = s.prepare(db, sql);
    if (code != SQLITE_OK) return code;
    code = sqlite3_step(s.get());
    if (code != SQLITE_ROW) return code == SQLITE_DONE ? SQLITE_CORRUPT : code;
    value = sqlite3_column_int(s.get(), 0);
    return SQLITE_OK;
  }

  // Reads the file's marks and tables into `verdict` (with the reason when it is foreign).
  int judge(Verdict& verdict, std::string& reason) {
    int application_id = 0, version = 0, objects = 0, ours = 0;
    int code = query_int("PRAGMA application_id", application_id);
    if (code == SQLITE_OK) code = query_int("PRAGMA user_version", version);
    if (code == SQLITE_OK) code = query_int("SELECT count(*) FROM sqlite_schema", objects);
    if (code != SQLITE_OK) return code;
    Statement s;
    code = s.prepare(db,
                     "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND "
                     "((name = 'dd_tables' AND sql = ?1) OR (name = 'dd_leads' AND sql = ?2))");
    if (code != SQLITE_OK) return code;
    sqlite3_bind_text(s.get(), 1, kCreateTables, -1, SQLITE_STATIC);
    sqlite3_bind_text(s.get(), 2, kCreateLeads, -1, SQLITE_STATIC);
    code = sqlite3_step(s.get());
    if (code != SQLITE_ROW) return code;
    ours = sqlite3_column_int(s.get(), 0);

    if (application_id == 0 && version == 0 && objects == 0) {
      verdict = Verdict::kFresh;
    } else if (application_id != kApplicationId) {
      verdict = Verdict::kForeign;
      reason = "it is another program's database";
    } else if (version != kSchemaVersion) {
      verdict = Verdict::kForeign;
      reason = "it is a version of the cache this program does not know";
    } else if (objects != 2 || ours != 2) {
      verdict = Verdict::kForeign;
      reason = "it is damaged: its tables are not the cache's";
    } else {
      verdict = Verdict::kOurs;
    }
    return SQLITE_OK;
  }

  // Opens the connection, makes a fresh file a cache and prepares the statements. `foreign` is
  // set, with the reason, when the file is not a cache of ours; `busy` when another run held the
  // file too long for the busy handler (as when both make the cache at once).
  Status connect(bool& foreign, bool& busy, std::string& reason) {
    foreign = busy = false;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    int code = sqlite3_open_v2(sqlite_name(path).c_str(), &db, flags, nullptr);
    if (code == SQLITE_OK) {
      sqlite3_extended_result_codes(db, 1);
      sqlite3_busy_timeout(db, kBusyTimeoutMs);
    }
    // The marks and the tables are read in one transaction, so that a run making the cache
    // meanwhile is seen before or after, never half way.
    Verdict verdict = Verdict::kFresh;
    if (code == SQLITE_OK) code = exec("BEGIN");
    if (code == SQLITE_OK) code = judge(verdict, reason);
    if (code == SQLITE_OK) code = exec("COMMIT");
    if (code == SQLITE_OK && verdict == Verdict::kFresh) {
      // The layout is made in one write transaction: a run that opens the file meanwhile waits
      // for it and then finds the cache whole.
      code = exec("BEGIN IMMEDIATE");
      if (code == SQLITE_OK) code = judge(verdict, reason);
      if (code == SQLITE_OK && verdict == Verdict::kFresh) {
        code = exec(kCreateTables);
        if (code == SQLITE_OK) code = exec(kCreateLeads);
        const std::string marks = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                                  "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
        if (code == SQLITE_OK) code = exec(marks.c_str());
        if (code == SQLITE_OK) verdict = Verdict::kOurs;
      }
      if (code == SQLITE_OK) code = exec(verdict == Verdict::kOurs ? "COMMIT" : "ROLLBACK");
    }
    // WAL lets runs read while another writes. The mode is kept in the file, so this changes
    // it once, outside any transaction (so that the lock it needs can be waited for).
    if (code == SQLITE_OK && verdict == Verdict::kOurs) code = exec("PRAGMA journal_mode = WAL");
    // A killed run keeps every transaction it committed; only a crash of the whole system may
    // lose the last ones, which the next run solves again.
    if (code == SQLITE_OK && verdict == Verdict::kOurs) code = exec("PRAGMA synchronous = NORMAL");
    if (code == SQLITE_OK && verdict == Verdict::kOurs) {
      code = find_table.prepare(db, "SELECT tricks FROM dd_tables WHERE deal = ?1");
    }
    if (code == SQLITE_OK && verdict == Verdict::kOurs) {
      code = find_lead.prepare(db,
                               "SELECT tricks FROM dd_leads WHERE deal = ?1 AND strain = ?2 AND "
                               "declarer = ?3 AND lead = ?4");
    }
    if (code == SQLITE_OK && verdict == Verdict::kOurs) {
      code =
          put_table.prepare(db, "INSERT OR REPLACE INTO dd_tables (deal, tricks) VALUES (?1, ?2)");
    }
    if (code == SQLITE_OK && verdict == Verdict::kOurs) {
      code = put_lead.prepare(db,
                              "INSERT OR REPLACE INTO dd_leads (deal, strain, declarer, lead, "
                              "tricks) VALUES (?1, ?2, ?3, ?4, ?5)");
    }
    if (code == SQLITE_OK && verdict == Verdict::kOurs) return Status::Ok();

    Status s;  // ok when the file is foreign
    if (is_damage(code)) {
      foreign = true;
      reason = "it is damaged or not an SQLite database (" + error_text() + ")";
    } else if (code == SQLITE_OK) {
      foreign = true;
    } else {
      busy = (code & 0xFF) == SQLITE_BUSY || (code & 0xFF) == SQLITE_LOCKED;
      s = io_error("could not open the double-dummy cache");
    }
    close();  // which ends a transaction left open
    return s;
  }

  // Renames the file, with its journal files, to the first free "<path>.damaged-<n>" and tells
  // the notifier why. The connection must be closed.
  Status set_aside(const std::string& reason) {
    std::string target;
    for (int n = 1;; ++n) {
      target = path + ".damaged-" + std::to_string(n);
      if (!exists(target) && !exists(target + "-wal") && !exists(target + "-shm")) break;
    }
    if (!rename_file(path, target)) {
      return Status::Error(Status::Code::kIoError, path,
                           "the double-dummy cache is not usable (" + reason +
                               ") and could not be set aside as " + target);
    }
    for (const char* journal : {"-wal", "-shm", "-journal"}) {
      if (exists(path + journal)) rename_file(path + journal, target + journal);
    }
    notices->notice(path + ": not a usable double-dummy cache (" + reason + "); set aside as " +
                        target + " and a new cache made",
                    kDdCacheNoticeTitle);
    return Status::Ok();
  }

  // Connects, setting aside a file that is not ours; at most twice, in case another program
  // puts a foreign file there meanwhile.
  Status connect_or_replace() {
    const auto give_up =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (int set_aside_files = 0; set_aside_files < 2;) {
      bool foreign = false, busy = false;
      std::string reason;
      Status s = connect(foreign, busy, reason);
      if (busy && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        continue;
      }
      if (!foreign) return s;
      s = set_aside(reason);
      if (!s.ok()) return s;
      ++set_aside_files;
    }
    return Status::Error(Status::Code::kIoError, path,
                         "could not open the double-dummy cache: its file was replaced again");
  }

  // The status of a failed read or write; a damaged file is set aside and a new cache made.
  Status failure(int code, const std::string& what) {
    Status s = io_error(what);
    if (!is_damage(code)) return s;
    const std::string reason = "it is damaged (" + error_text() + ")";
    close();
    Status aside = set_aside(reason);
    if (!aside.ok()) return aside;
    Status again = connect_or_replace();
    if (!again.ok()) return again;
    return s;
  }
};

DdCache::DdCache(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DdCache::~DdCache() = default;
bool DdCache::available() { return true; }
const std::string& DdCache::path() const { return impl_->path; }

Status DdCache::open(const std::string& path, Notifier& notices, std::unique_ptr<DdCache>& cache) {
  cache.reset();
  if (path.empty()) {
    return Status::Error(Status::Code::kIoError, path,
                         "no folder for the double-dummy cache: name one");
  }
  if (!make_parent_folders(path)) {
    return Status::Error(Status::Code::kIoError, path,
                         "could not make the folder of the double-dummy cache");
  }
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  impl->notices = &notices;
  Status s = impl->connect_or_replace();
  if (!s.ok()) return s;
  cache.reset(new DdCache(std::move(impl)));
  return Status::Ok();
}

Status DdCache::find(std::span<const Deal> deals, std::vector<std::optional<DdTable>>& tables,
                     std::span<const LeadQuery> leads,
                     std::vector<std::optional<std::int8_t>>& tricks) {
  tables.assign(deals.size(), std::nullopt);
  tricks.assign(leads.size(), std::nullopt);
  Impl& c = *impl_;
  if (c.db == nullptr) return c.closed();
  // One read transaction for all: a consistent view, and the file's locks taken once.
  int code = c.exec("BEGIN");
  for (std::size_t i = 0; code == SQLITE_OK && i < deals.size(); ++i) {
    sqlite3_stmt* s = c.find_table.get();
    sqlite3_bind_blob(s, 1, deals[i].packed.data(), 13, SQLITE_STATIC);
    code = sqlite3_step(s);
    if (code == SQLITE_ROW) {
      const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, 0));
      if (sqlite3_column_bytes(s, 0) == 20 && bytes != nullptr) {
        DdTable table;
        bool in_range = true;
        for (int k = 0; k < 20; ++k) {
          in_range = in_range && bytes[k] <= 13;
          table.tricks[k / 4][k % 4] = static_cast<std::int8_t>(bytes[k]);
        }
        if (in_range) tables[i] = table;
      }
      code = SQLITE_DONE;
    }
    c.find_table.reset();
    code = code == SQLITE_DONE ? SQLITE_OK : code;
  }
  for (std::size_t i = 0; code == SQLITE_OK && i < leads.size(); ++i) {
    const LeadQuery& q = leads[i];
    sqlite3_stmt* s = c.find_lead.get();
    sqlite3_bind_blob(s, 1, q.deal.packed.data(), 13, SQLITE_STATIC);
    sqlite3_bind_int(s, 2, static_cast<int>(q.strain));
    sqlite3_bind_int(s, 3, q.declarer);
    sqlite3_bind_int(s, 4, q.lead);
    code = sqlite3_step(s);
    if (code == SQLITE_ROW) {
      const sqlite3_int64 t = sqlite3_column_int64(s, 0);
      if (sqlite3_column_type(s, 0) == SQLITE_INTEGER && t >= 0 && t <= 13) {
        tricks[i] = static_cast<std::int8_t>(t);
      }
      code = SQLITE_DONE;
    }
    c.find_lead.reset();
    code = code == SQLITE_DONE ? SQLITE_OK : code;
  }
  if (code == SQLITE_OK) code = c.exec("COMMIT");
  if (code == SQLITE_OK) return Status::Ok();
  tables.assign(deals.size(), std::nullopt);
  tricks.assign(leads.size(), std::nullopt);
  const Status s = c.failure(code, "could not read the double-dummy cache");
  if (c.db != nullptr) c.exec("ROLLBACK");
  return s;
}

Status DdCache::store(std::span<const TableEntry> tables, std::span<const LeadEntry> leads) {
  Impl& c = *impl_;
  if (c.db == nullptr) return c.closed();
  int code = c.exec("BEGIN IMMEDIATE");
  for (std::size_t i = 0; code == SQLITE_OK && i < tables.size(); ++i) {
    unsigned char bytes[20];
    for (int k = 0; k < 20; ++k) {
      bytes[k] = static_cast<unsigned char>(tables[i].table.tricks[k / 4][k % 4]);
    }
    sqlite3_stmt* s = c.put_table.get();
    sqlite3_bind_blob(s, 1, tables[i].deal.packed.data(), 13, SQLITE_STATIC);
    sqlite3_bind_blob(s, 2, bytes, 20, SQLITE_TRANSIENT);
    code = sqlite3_step(s);
    c.put_table.reset();
    code = code == SQLITE_DONE ? SQLITE_OK : code;
  }
  for (std::size_t i = 0; code == SQLITE_OK && i < leads.size(); ++i) {
    const LeadQuery& q = leads[i].query;
    sqlite3_stmt* s = c.put_lead.get();
    sqlite3_bind_blob(s, 1, q.deal.packed.data(), 13, SQLITE_STATIC);
    sqlite3_bind_int(s, 2, static_cast<int>(q.strain));
    sqlite3_bind_int(s, 3, q.declarer);
    sqlite3_bind_int(s, 4, q.lead);
    sqlite3_bind_int(s, 5, leads[i].tricks);
    code = sqlite3_step(s);
    c.put_lead.reset();
    code = code == SQLITE_DONE ? SQLITE_OK : code;
  }
  if (code == SQLITE_OK) code = c.exec("COMMIT");
  if (code == SQLITE_OK) return Status::Ok();
  const Status s = c.failure(code, "could not store in the double-dummy cache");
  if (c.db != nullptr) c.exec("ROLLBACK");
  return s;
}

#endif  // DRAVENOR_HAVE_SQLITE

}  // namespace dravenor
