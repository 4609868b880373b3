#include "folder_run.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "ascii.h"
#include "lin_file.h"
#include "processors.h"
#include "team_match.h"

namespace dravenor {

Status read_lin(std::string_view text, const std::string& file_name, const Players& players,
                LinFile& file, const ReadOptions& options) {
  TeamMatchBoards match;
  if (options.teams && is_team_match(text, match)) {
    return read_team_match(text, file_name, players, match, options, file);
  }
  return read_imp_pairs(text, file_name, players, file, options);
}

bool is_skippable(const Status& failure) {
  return failure.code() == Status::Code::kBadInput ||
         (failure.code() == Status::Code::kIoError &&
          (failure.message() == kCannotReadLin || failure.message() == kCannotReadFolderBelow));
}

bool lin_name_less(const std::string& a, const std::string& b) {
  const auto upper = [](char c) { return static_cast<unsigned char>(ascii_upper(c)); };
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = upper(a[i]), y = upper(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

namespace {

// The first eight bytes of `name` as lin_name_less orders them, ASCII letters upper-cased, as one
// number: names whose numbers differ are in the order of their numbers (a name shorter than eight
// bytes ends in zeros, which no name holds, so it comes before the longer names it begins).
std::uint64_t order_key(const std::string& name) {
  std::uint64_t key = 0;
  const std::size_t n = std::min<std::size_t>(name.size(), 8);
  for (std::size_t i = 0; i < 8; ++i) {
    key = (key << 8) | (i < n ? static_cast<unsigned char>(ascii_upper(name[i])) : 0u);
  }
  return key;
}

// Sorts `names` with lin_name_less. Most names differ in their first eight bytes, so they are
// sorted by those as numbers, and only names that agree there are compared whole.
void sort_names(std::vector<std::string>& names) {
  struct Keyed {
    std::uint64_t key;
    std::uint32_t index;
  };
  std::vector<Keyed> keyed(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    keyed[i] = {order_key(names[i]), static_cast<std::uint32_t>(i)};
  }
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return lin_name_less(names[a.index], names[b.index]);
  });
  std::vector<std::string> sorted;
  sorted.reserve(names.size());
  for (const Keyed& k : keyed) sorted.push_back(std::move(names[k.index]));
  names = std::move(sorted);
}

// What a file brings to the run until it is merged: its boards, and the text after_read wrote for
// it. The merge empties it and hands it back for another file, storage and all.
struct FilePart {
  BoardSet boards;
  std::string text;
};

// One file's result, kept small: there is one for every file of the folder, and a
// million boards come in some eighty thousand files.
struct FileResult {
  std::unique_ptr<Status> failure;  // most files have none
  std::unique_ptr<FilePart> part;   // until merged
  std::atomic<bool> ready{false};
};

// Tallies one file read with `read` (its outcome). Nothing here throws but an allocation that
// the file is too large for; the file is then named as unreadable.
Status tally_one(const std::string& folder, const std::string& name, Status read,
                 const Players& players, const ReadOptions& options, FileSystem& files,
                 LinText& text, LinFile& file, BoardSet& boards) {
  try {
    if (!read.ok()) return read;
    Status status = read_lin(text.view(), name, players, file, options);
    const std::string path = files.lin_path(folder, name);
    if (!status.ok()) return status.WithFile(path);
    boards.add(file, path);
    return Status::Ok();
  } catch (const std::bad_alloc&) {
    file = LinFile();
    text.release();
    return cannot_read_lin(files.lin_path(folder, name));
  }
}

// How many consecutive files a reader takes at a time: read together, they cost the kernel one
// call or two instead of four or five a file (SystemFileSystem::read_lin_files). A small folder
// is shared out in smaller batches, so that every reader has some of it.
std::size_t batch_size(std::size_t files, unsigned threads) {
  constexpr std::size_t kMostInBatch = 16;
  return std::clamp<std::size_t>(files / (4 * std::max(1u, threads)), 1, kMostInBatch);
}

// Reads the files on `threads` threads. The results join `all` in name order as soon as every
// earlier file is done, so the report does not depend on which thread read which file and the
// per-file results do not pile up.
Status read_all(const std::string& folder, const std::vector<std::string>& names,
                const Players& players, const FolderOptions& options, FileSystem& files,
                RunObserver& observer, unsigned threads, BoardSet& all) {
  const std::size_t n = names.size();
  std::vector<FileResult> results(n);
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> first_failure{n};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable progressed;  // files are done, or a reader waits or has stopped
  std::condition_variable room;        // files have been merged
  std::size_t workers_left = threads;
  std::size_t readers_waiting = 0;  // for room
  std::atomic<std::size_t> merged_count{0};
  // The readers keep at most this many files ahead of the merge, so that the files waiting for
  // it stay few however slow the merge (the board export is written there).
  constexpr std::size_t kMostAhead = 256;
  // The merge is woken for this many files at a time, not for each: waking a thread costs more
  // than merging a file.
  constexpr std::size_t kWakeEvery = 32;
  // The parts the merge has emptied, for the readers to fill again: a run allocates no part per
  // file, and no memory goes from one thread's allocator to another's.
  std::vector<std::unique_ptr<FilePart>> spare_parts;
  std::mutex spare_mutex;

  const auto wake_merge = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    progressed.notify_one();
  };

  // Tallies the file `i`, read into `text` with the outcome `read_status`, and hands it to the
  // merge.
  const auto tally = [&](std::size_t i, LinText& text, Status read_status, LinFile& file) {
    FileResult& r = results[i];
    {
      std::lock_guard<std::mutex> lock(spare_mutex);
      if (!spare_parts.empty()) {
        r.part = std::move(spare_parts.back());
        spare_parts.pop_back();
      }
    }
    if (!r.part) r.part = std::make_unique<FilePart>();
    BoardSet& boards = r.part->boards;
    Status status = tally_one(folder, names[i], std::move(read_status), players, options.reading,
                              files, text, file, boards);
    if (!status.ok() && options.skip_bad && status.code() != Status::Code::kCancelled) {
      // The file is left out whole: nothing it brought is kept, and it is not counted.
      boards.clear();
      boards.skipped.push_back({status.file(), status.message()});
      if (options.list_files) boards.listed.push_back({names[i], kSkippedKind, 0});
      status = Status::Ok();
    } else if (status.ok() && options.list_files) {
      boards.listed.push_back({names[i], file_kind(file), file.visited_boards()});
    }
    if (status.ok() && options.after_read) options.after_read(boards, r.part->text);
    if (!status.ok()) {
      r.failure = std::make_unique<Status>(std::move(status));
      std::size_t seen = first_failure.load();
      while (i < seen && !first_failure.compare_exchange_weak(seen, i)) {
      }
    }
    r.ready.store(true, std::memory_order_release);
    done.fetch_add(1);
    if ((i + 1) % kWakeEvery == 0 || r.failure) wake_merge();
  };

  const std::size_t batch = batch_size(n, threads);
  auto work = [&] {
    std::vector<LinText> texts(batch);
    std::vector<Status> read(batch);
    LinFile file;
    for (;;) {
      const std::size_t first = next.fetch_add(batch);
      if (first >= n || stop.load() || first > first_failure.load()) break;
      const std::size_t count = std::min(batch, n - first);
      const std::size_t last = first + count - 1;
      if (last >= merged_count.load() + kMostAhead) {
        std::unique_lock<std::mutex> lock(mutex);
        ++readers_waiting;
        progressed.notify_one();
        room.wait(lock, [&] {
          return last < merged_count.load() + kMostAhead || stop.load() ||
                 first > first_failure.load();
        });
        --readers_waiting;
        if (stop.load() || first > first_failure.load()) break;
      }
      files.read_lin_files(folder, &names[first], count, texts.data(), read.data());
      std::size_t i = first;
      for (; i <= last && !stop.load() && i <= first_failure.load(); ++i) {
        tally(i, texts[i - first], std::move(read[i - first]), file);
      }
      if (i <= last) break;  // stopped, or a file before these failed
    }
    std::lock_guard<std::mutex> lock(mutex);
    --workers_left;
    progressed.notify_one();
  };

  std::size_t merged = 0;
  // Once the first files are in, the rest is judged by them, so that nothing grows by doubling.
  const std::size_t judge_after = std::min<std::size_t>(n, 16);
  const auto merge_ready = [&] {
    std::vector<std::unique_ptr<FilePart>> emptied;
    for (; merged < n && results[merged].ready.load(std::memory_order_acquire); ++merged) {
      if (results[merged].failure) break;
      FilePart& part = *results[merged].part;
      if (options.before_merge) options.before_merge(part.boards, part.text);
      all.append(std::move(part.boards));
      emptied.push_back(std::move(results[merged].part));
      if (merged + 1 == judge_after) all.expect_files(n);
      if ((merged + 1) % 64 == 0) {
        std::lock_guard<std::mutex> lock(mutex);
        merged_count.store(merged + 1);
        room.notify_all();
      }
    }
    if (options.merged && !emptied.empty()) options.merged();
    for (auto& part : emptied) part->text.clear();
    {
      std::lock_guard<std::mutex> lock(spare_mutex);
      for (auto& part : emptied) spare_parts.push_back(std::move(part));
    }
    std::lock_guard<std::mutex> lock(mutex);
    merged_count.store(merged);
    room.notify_all();
  };

  // One light thread asks the kernel for the files the readers come to next, up to this many
  // ahead of them, so that a folder not in the page cache is read with many requests in flight
  // however few the readers (the page cache is not the run's own memory). A cold million-board
  // folder took 5.3 to 5.6 s with two readers alone and 1.8 to 2.8 s with the files asked for
  // 512 to 2048 ahead, as fast as eight threads reading whole files.
  constexpr std::size_t kLookAhead = 1024;
  // Where a file is in memory already the files after it most likely are too: this many are
  // passed over instead of opening each, so that a warm run pays for a few opens only.
  constexpr std::size_t kSkipInMemory = 64;
  std::atomic<bool> reading_done{false};
  const auto look_ahead = [&] {
    LinText handle;
    std::size_t j = 0;
    while (!reading_done.load() && !stop.load()) {
      const std::size_t at = std::min(n, next.load());
      if (at >= n || at > first_failure.load()) break;
      j = std::max(j, at);
      if (j >= std::min(n, at + kLookAhead)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      j += files.read_ahead(folder, names[j], handle) ? 1 : kSkipInMemory;
    }
  };

  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  std::thread ahead;
  if (n > threads) ahead = std::thread(look_ahead);
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (workers_left > 0) {
      progressed.wait_for(lock, std::chrono::milliseconds(25), [&] {
        const std::size_t m = merged_count.load();
        if (workers_left == 0) return true;
        if (m >= n || !results[m].ready.load(std::memory_order_acquire)) return false;
        const std::size_t last = std::min(n, m + kWakeEvery) - 1;
        return readers_waiting > 0 || results[last].ready.load(std::memory_order_acquire);
      });
      lock.unlock();
      merge_ready();
      observer.progress(done.load(), n);
      if (observer.cancelled()) {
        stop.store(true);
        std::lock_guard<std::mutex> stopping(mutex);
        room.notify_all();
      }
      lock.lock();
    }
  }
  for (std::thread& t : pool) t.join();
  reading_done.store(true);
  if (ahead.joinable()) ahead.join();
  if (stop.load() || observer.cancelled()) {
    return Status::Error(Status::Code::kCancelled, "", "The report was cancelled.");
  }
  observer.progress(n, n);

  if (first_failure.load() < n) return *results[first_failure.load()].failure;
  merge_ready();
  return Status::Ok();
}

}  // namespace

Status read_folder(const std::string& lin_directory, const Players& players, FileSystem& files,
                   RunObserver& observer, BoardSet& g_files, const FolderOptions& options) {
  g_files = BoardSet();
  std::vector<std::string> names;
  std::vector<Status> unreadable;
  Status status = options.recursive ? files.list_lin_files_below(lin_directory, names, unreadable)
                                    : files.list_lin_files(lin_directory, names);
  if (!status.ok()) return status;
  sort_names(names);
  std::sort(unreadable.begin(), unreadable.end(),
            [](const Status& a, const Status& b) { return lin_name_less(a.file(), b.file()); });
  if (!unreadable.empty() && !options.skip_bad) return unreadable.front();
  for (const Status& folder : unreadable)
    g_files.skipped.push_back({folder.file(), folder.message()});
  unsigned threads = options.threads;
  if (threads == 0) threads = static_cast<unsigned>(available_cores());
  threads =
      static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(1, names.size())));
  status = read_all(lin_directory, names, players, options, files, observer, threads, g_files);
  if (!status.ok()) g_files = BoardSet();
  return status;
}

}  // namespace dravenor
