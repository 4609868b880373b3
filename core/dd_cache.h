// The cache of double-dummy results: an SQLite database, by default in the user's cache folder,
// holding the table of every deal solved and the leads solved on it, so that each deal is solved
// once for all runs. Several runs may use one cache at the same time; what a run stores is kept
// batch by batch, so that a killed run loses at most the batch it was storing. A file that is not
// a cache of ours, or is damaged, is never read from: it is set aside, with a notice, and a new
// cache is made in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "deal.h"
#include "double_dummy.h"
#include "notifier.h"
#include "status.h"

namespace dravenor {

// The title of the notices the cache raises.
inline constexpr const char* kDdCacheNoticeTitle = "Double-dummy cache";

// Where the cache is kept when no path is given: $XDG_CACHE_HOME/dravenor/dd.sqlite3, or
// ~/.cache/dravenor/dd.sqlite3 when XDG_CACHE_HOME is unset or not an absolute path; on Windows
// %LOCALAPPDATA%\dravenor\dd.sqlite3. Empty when the environment names no such folder.
std::string default_dd_cache_path();

class DdCache {
 public:
  struct TableEntry {
    Deal deal;
    DdTable table;
  };
  struct LeadEntry {
    LeadQuery query;
    std::int8_t tricks = 0;  // declarer's tricks after the lead
  };

  // True when the build has SQLite, without which open always fails.
  static bool available();

  // Opens the cache at `path`, making it, and the folders above it, when missing. A file there
  // that is not a cache of ours (not an SQLite database, another program's, a version of ours
  // this one does not know, or damaged) is renamed to "<path>.damaged-<n>", with the smallest
  // free n and its journal files beside it, `notices` is told so, and a new cache is made in its
  // place. Fails, with kIoError naming the path, when the cache cannot be made or set aside.
  // `notices` must outlive the cache.
  static Status open(const std::string& path, Notifier& notices, std::unique_ptr<DdCache>& cache);

  ~DdCache();
  DdCache(const DdCache&) = delete;
  DdCache& operator=(const DdCache&) = delete;

  const std::string& path() const;

  // Sets tables[i] to the cached table of deals[i] and tricks[i] to the cached result of leads[i]
  // (both resized to match), or to nullopt where there is none. A stored value out of range
  // counts as none. When the file turns out to be damaged, it is set aside as open does, a new
  // cache takes its place and the call fails with kIoError, leaving everything nullopt.
  Status find(std::span<const Deal> deals, std::vector<std::optional<DdTable>>& tables,
              std::span<const LeadQuery> leads, std::vector<std::optional<std::int8_t>>& tricks);

  // Stores the entries in one transaction: afterwards either all of them are in the cache, for
  // this run and any other, or (on failure) none. Entries already present are replaced.
  Status store(std::span<const TableEntry> tables, std::span<const LeadEntry> leads);

 private:
  struct Impl;
  explicit DdCache(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace dravenor
