#include "file_system.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#ifdef DRAVENOR_HAVE_URING
#include <liburing.h>
#endif
#endif

#include "ascii.h"

namespace dravenor {

namespace fs = std::filesystem;

Status cannot_read_lin(const std::string& path) {
  return Status::Error(Status::Code::kIoError, path, kCannotReadLin,
                       std::string(kCannotReadLin) + "\n\n" + path, "ERROR");
}

namespace {

#ifdef _WIN32
// `name` in `folder`, as Windows joins them; the texts stay in the ANSI code page.
std::string join_path(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  if (last == '\\' || last == '/' || last == ':') return folder + name;
  std::string path = folder;
  path += '\\';
  path += name;
  return path;
}
#else
// True when the entry `name` of the folder open as `folder_fd`, of the listing's type `type` (a
// d_type; DT_UNKNOWN is looked up and replaced), is a folder and not a link to one.
bool entry_is_folder(int folder_fd, const char* name, unsigned char& type) {
  if (type == DT_UNKNOWN) {
    // Some file systems leave the type out of the listing: it is looked up.
    struct stat info;
    if (fstatat(folder_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
    type = S_ISDIR(info.st_mode)   ? DT_DIR
           : S_ISREG(info.st_mode) ? DT_REG
           : S_ISLNK(info.st_mode) ? DT_LNK
                                   : DT_FIFO;
  }
  return type == DT_DIR;
}

// True when the entry may be a LIN file: a file, a link to one, or a link that leads nowhere
// (kept, so that reading it fails with a message naming it instead of the file silently dropping
// out of the report).
bool is_candidate(int folder_fd, const char* name, unsigned char type) {
  // The entry's type comes with the listing; only links need a look at what they name.
  if (type != DT_LNK) return type == DT_REG;
  struct stat target;
  if (fstatat(folder_fd, name, &target, 0) != 0) return true;
  return S_ISREG(target.st_mode);
}
#endif

// The temporary files of a report are named ".<report name>.tmp-" and eight hexadecimal digits.
constexpr std::string_view kTempInfix = ".tmp-";
constexpr std::size_t kTempSuffixLength = 8;

#ifndef _WIN32
std::string temp_prefix(const fs::path& target) {
  std::string prefix = ".";
  prefix += target.filename().string();
  prefix += kTempInfix;
  return prefix;
}
#endif

std::string unique_suffix() {
  static std::atomic<unsigned> counter{0};
  static const unsigned seed = std::random_device{}();
  std::mt19937 gen(seed + counter.fetch_add(1));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(gen()));
  return buf;
}

}  // namespace

namespace {

// What an entry of a folder is to the listings.
enum class EntryKind { kLinFile, kFolder, kOther };

Status cannot_read_folder(const std::string& folder, const char* text = kCannotReadFolder) {
  return Status::Error(Status::Code::kIoError, folder, text, std::string(text) + "\n\n" + folder,
                       "ERROR");
}

// Calls `visit` with the name of every entry of `folder` and what it is: a possible LIN file (a
// name ending in ".lin" in any letter case, not a folder, socket or device), a folder to enter
// (not one reached through a link), or something else. Fails when `folder` cannot be read.
template <typename Visit>
Status for_each_entry(const std::string& folder, Visit visit) {
#ifdef _WIN32
  // The ANSI calls: std::filesystem turns narrow names into UTF-8 here, not the code page's
  // texts that the rest of the program passes. Every entry is listed and the suffix checked
  // here, since a "*.lin" pattern would also match the short 8.3 name of "x.linx".
  WIN32_FIND_DATAA entry;
  const HANDLE find = FindFirstFileA(join_path(folder.empty() ? "." : folder, "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return cannot_read_folder(folder);
  do {
    const std::string name = entry.cFileName;
    if (name == "." || name == "..") continue;
    EntryKind kind = EntryKind::kOther;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      // A link or a junction to a folder is a reparse point: not entered.
      if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) kind = EntryKind::kFolder;
    } else if (has_lin_suffix(name)) {
      kind = EntryKind::kLinFile;
    }
    visit(name, kind);
  } while (FindNextFileA(find, &entry));
  const bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  FindClose(find);
  if (!complete) return cannot_read_folder(folder);
#else
  // readdir rather than std::filesystem: the type of each entry comes with the listing, and no
  // path object is made of each name.
  DIR* const dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return cannot_read_folder(folder);
  const int fd = dirfd(dir);
  std::string name;
  for (;;) {
    errno = 0;
    const dirent* const entry = readdir(dir);
    if (!entry) break;
    const char* const raw = entry->d_name;
    if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
    name.assign(raw);
    unsigned char type = entry->d_type;
    EntryKind kind = EntryKind::kOther;
    if (entry_is_folder(fd, raw, type)) {
      kind = EntryKind::kFolder;
    } else if (has_lin_suffix(name) && is_candidate(fd, raw, type)) {
      kind = EntryKind::kLinFile;
    }
    visit(name, kind);
  }
  const bool complete = errno == 0;
  closedir(dir);
  if (!complete) return cannot_read_folder(folder);
#endif
  return Status::Ok();
}

}  // namespace

Status SystemFileSystem::list_lin_files(const std::string& folder,
                                        std::vector<std::string>& names) {
  return for_each_entry(folder, [&](const std::string& name, EntryKind kind) {
    if (kind == EntryKind::kLinFile) names.push_back(name);
  });
}

Status SystemFileSystem::list_lin_files_below(const std::string& folder,
                                              std::vector<std::string>& names,
                                              std::vector<Status>& unreadable) {
  // The folders still to list, by their paths below `folder` ("" for `folder` itself): a list
  // rather than a recursion, however deep the folders go.
  std::vector<std::string> pending{""};
  while (!pending.empty()) {
    const std::string below = std::move(pending.back());
    pending.pop_back();
    const std::string here = below.empty() ? folder : lin_path(folder, below);
    const Status status = for_each_entry(here, [&](const std::string& name, EntryKind kind) {
      if (kind == EntryKind::kOther) return;
      std::string path = below.empty() ? name : below + "/" + name;
      (kind == EntryKind::kLinFile ? names : pending).push_back(std::move(path));
    });
    if (status.ok()) continue;
    if (below.empty()) return status;
    unreadable.push_back(cannot_read_folder(here, kCannotReadFolderBelow));
  }
  return Status::Ok();
}

std::string SystemFileSystem::lin_path(const std::string& folder, const std::string& name) {
#ifdef _WIN32
  std::string native = name;
  std::replace(native.begin(), native.end(), '/', '\\');
  return join_path(folder, native);
#else
  // As std::filesystem joins them, without making a path object of each file's name.
  if (!name.empty() && name[0] == '/') return name;
  std::string path;
  path.reserve(folder.size() + 1 + name.size());
  path = folder;
  if (!folder.empty() && folder.back() != '/') path += '/';
  path += name;
  return path;
#endif
}

std::string SystemFileSystem::absolute_path(const std::string& path) {
#ifdef _WIN32
  char buffer[MAX_PATH * 4];
  const DWORD length = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  return length == 0 || length >= sizeof buffer ? path : std::string(buffer, length);
#else
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
#endif
}

void FileSystem::read_lin_files(const std::string& folder, const std::string* names,
                                std::size_t count, LinText* texts, Status* statuses) {
  for (std::size_t i = 0; i < count; ++i) {
    try {
      statuses[i] = read_lin_file(folder, names[i], texts[i]);
    } catch (const std::bad_alloc&) {
      texts[i].release();
      statuses[i] = cannot_read_lin(lin_path(folder, names[i]));
    }
  }
}

void LinText::assign(std::string_view bytes) {
  size_ = 0;
  if (!bytes.empty()) std::memcpy(room(bytes.size()), bytes.data(), bytes.size());
  size_ = bytes.size();
}

char* LinText::room(std::size_t more) {
  if (capacity_ - size_ < more) {
    // A file's bytes are read in one go where the buffer holds them: hand-record files are
    // small, so the first buffer holds almost every one, and a larger one doubles it.
    constexpr std::size_t kFirstBuffer = 64 * 1024;
    std::size_t capacity = std::max(kFirstBuffer, capacity_ * 2);
    if (capacity - size_ < more) capacity = size_ + more;
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
  }
  return data_.get() + size_;
}

void LinText::release() {
  data_.reset();
  size_ = capacity_ = 0;
}

#ifdef _WIN32

Status SystemFileSystem::read_lin_file(const std::string& folder, const std::string& name,
                                       LinText& text) {
  text.clear();
  const std::string path = lin_path(folder, name);
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return cannot_read_lin(path);
  // Unbuffered, so that the bytes go straight into the text's buffer.
  std::setvbuf(f, nullptr, _IONBF, 0);
  bool bad = false;
  try {
    for (;;) {
      char* const to = text.room(1);
      const std::size_t room = text.capacity() - text.size();
      const std::size_t got = std::fread(to, 1, room, f);
      text.grow(got);
      if (got < room) break;
    }
  } catch (const std::bad_alloc&) {
    // A file larger than the memory there is cannot be read; say so rather than abort.
    bad = true;
  }
  bad = std::ferror(f) != 0 || bad;
  std::fclose(f);
  if (bad) {
    text.release();
    return cannot_read_lin(path);
  }
  return Status::Ok();
}

void SystemFileSystem::read_lin_files(const std::string& folder, const std::string* names,
                                      std::size_t count, LinText* texts, Status* statuses) {
  FileSystem::read_lin_files(folder, names, count, texts, statuses);
}

// Windows is not asked for files ahead: the readers' own reads are all there is.
bool SystemFileSystem::read_ahead(const std::string& folder, const std::string& name,
                                  LinText& handle) {
  (void)folder, (void)name, (void)handle;
  return false;
}

#else

namespace {

#ifdef DRAVENOR_HAVE_URING

// A reading thread's io_uring: a batch of files is opened, read and closed with one call into the
// kernel to hand it over and one to wait for it, where plain calls take four or five a file. Each
// file's open, its read, a read of one byte more and its close are linked in turn, the file held
// in a slot of the ring's own table (a direct descriptor), never in the process's. The read of one
// byte more finds the end of the file, as a plain reading loop does: a file is taken as read whole
// only where it gives nothing.
class FileRing {
 public:
  static constexpr unsigned kSlots = 16;

  FileRing() {
    io_uring_params params{};
    // One thread submits and reaps, and the kernel finishes the requests when it waits.
    params.flags =
        IORING_SETUP_SUBMIT_ALL | IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
    int made = io_uring_queue_init_params(kSlots * kSteps, &ring_, &params);
    if (made == -EINVAL) {  // an older kernel
      params = io_uring_params{};
      made = io_uring_queue_init_params(kSlots * kSteps, &ring_, &params);
    }
    if (made < 0) return;  // no io_uring here (a kernel without it, a sandbox that forbids it)
    made_ = true;
    // A read at the file's position (an offset of -1) and the three operations are needed.
    if (!(params.features & IORING_FEAT_RW_CUR_POS)) return;
    io_uring_probe* probe = io_uring_get_probe_ring(&ring_);
    if (!probe) return;
    const bool supported = io_uring_opcode_supported(probe, IORING_OP_OPENAT) &&
                           io_uring_opcode_supported(probe, IORING_OP_READ) &&
                           io_uring_opcode_supported(probe, IORING_OP_CLOSE);
    io_uring_free_probe(probe);
    usable_ = supported && io_uring_register_files_sparse(&ring_, kSlots) == 0;
  }
  ~FileRing() {
    if (made_) io_uring_queue_exit(&ring_);
  }
  FileRing(const FileRing&) = delete;
  FileRing& operator=(const FileRing&) = delete;

  bool usable() const { return usable_; }
  // True once requests of a batch may have been left in flight: the ring must not be freed.
  bool abandoned() const { return abandoned_; }

  // Reads the entries names[0] to names[count - 1] (at most kSlots) of the folder open as
  // `folder_fd` into texts[0] to texts[count - 1]; whole[i] tells whether texts[i] holds the
  // whole file. A file not read whole is left for the plain reading, which says why it fails.
  void read(int folder_fd, const std::string* names, std::size_t count, LinText* texts,
            bool* whole) {
    const unsigned total = static_cast<unsigned>(count) * kSteps;
    for (std::size_t i = 0; i < count; ++i) whole[i] = false;
    if (count > kSlots || io_uring_sq_space_left(&ring_) < total) return;
    // Every buffer first, so that a failure to allocate one leaves nothing queued.
    for (std::size_t i = 0; i < count; ++i) {
      texts[i].clear();
      texts[i].room(1);
    }
    for (std::size_t i = 0; i < count; ++i) {
      char* const to = texts[i].room(1);
      const auto slot = static_cast<unsigned>(i);
      io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
      io_uring_prep_openat_direct(sqe, folder_fd, names[i].c_str(), O_RDONLY, 0, slot);
      sqe->flags |= IOSQE_IO_LINK;  // a file that cannot be opened is neither read nor closed
      sqe->user_data = i * kSteps + kOpen;
      sqe = io_uring_get_sqe(&ring_);
      io_uring_prep_read(
          sqe, static_cast<int>(slot), to,
          static_cast<unsigned>(std::min<std::size_t>(texts[i].capacity(), 1u << 30)),
          static_cast<std::uint64_t>(-1));
      // A hard link: a read of less than was asked for, the usual end, does not cut the chain.
      sqe->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
      sqe->user_data = i * kSteps + kRead;
      sqe = io_uring_get_sqe(&ring_);
      io_uring_prep_read(sqe, static_cast<int>(slot), &more_[i], 1, static_cast<std::uint64_t>(-1));
      sqe->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
      sqe->user_data = i * kSteps + kMore;
      sqe = io_uring_get_sqe(&ring_);
      io_uring_prep_close_direct(sqe, slot);
      sqe->user_data = i * kSteps + kClose;
    }
    // Every request handed over gives one completion, its own result or its cancellation.
    unsigned handed = 0;
    for (int tries = 0; handed < total && tries < 8; ++tries) {
      const int got = io_uring_submit(&ring_);
      if (got > 0) {
        handed += static_cast<unsigned>(got);
      } else if (got != -EINTR && got != -EAGAIN && got != -EBUSY) {
        break;
      }
    }
    // The ring is given up where requests could not be handed over: those left in it would go
    // with the next batch.
    if (handed < total) usable_ = false;
    int results[kSlots * kSteps];
    std::fill(results, results + total, -ECANCELED);
    for (unsigned seen = 0; seen < handed;) {
      io_uring_cqe* cqe = nullptr;
      const int waited = io_uring_wait_cqe_nr(&ring_, &cqe, handed - seen);
      if (waited == -EINTR || waited == -EAGAIN) continue;
      if (waited < 0) {
        // Not seen to happen. Requests may still be in flight: the batch's buffers and the ring
        // are let go of without being freed, so that nothing is written where memory is reused.
        for (std::size_t i = 0; i < count; ++i) texts[i].abandon();
        usable_ = false;
        abandoned_ = true;
        return;
      }
      unsigned head;
      unsigned reaped = 0;
      io_uring_for_each_cqe(&ring_, head, cqe) {
        if (cqe->user_data < total) results[cqe->user_data] = cqe->res;
        ++reaped;
      }
      io_uring_cq_advance(&ring_, reaped);
      seen += reaped;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const int* r = results + i * kSteps;
      // An open refused as invalid is a kernel that has no direct descriptors.
      if (r[kOpen] == -EINVAL) usable_ = false;
      if (r[kOpen] >= 0 && r[kRead] >= 0 && r[kMore] == 0) {
        texts[i].grow(static_cast<std::size_t>(r[kRead]));
        whole[i] = true;
      }
    }
  }

 private:
  enum Step : unsigned { kOpen, kRead, kMore, kClose, kSteps };
  io_uring ring_{};
  char more_[kSlots];  // where each file's read of one byte more goes
  bool made_ = false;
  bool usable_ = false;
  bool abandoned_ = false;
};

#endif

// A reading thread's handle of the folder its files are opened by, and its ring where it has one.
class OpenFolder : public LinText::Kept {
 public:
  OpenFolder(std::string path, int fd) : path(std::move(path)), fd(fd) {}
  ~OpenFolder() override {
    if (fd >= 0) close(fd);
  }
  const std::string path;
  const int fd;  // -1 when the folder could not be opened: each file is then opened by its path
#ifdef DRAVENOR_HAVE_URING
  std::unique_ptr<FileRing> ring;  // made for the first batch
#endif
};

// The handle of `folder` that `text` keeps, opened on first use.
OpenFolder& open_folder_of(const std::string& folder, LinText& text) {
  auto* open_folder = dynamic_cast<OpenFolder*>(text.kept.get());
  if (!open_folder || open_folder->path != folder) {
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    auto kept = std::make_unique<OpenFolder>(folder, fd);
    open_folder = kept.get();
    text.kept = std::move(kept);
  }
  return *open_folder;
}

// Replaces `text` by the bytes of the entry `name` of `folder`, opened by the folder's handle
// `folder_fd` (by its path where that is -1) and read with plain reads.
Status read_plainly(SystemFileSystem& files, int folder_fd, const std::string& folder,
                    const std::string& name, LinText& text) {
  text.clear();
  // A name below the folder is opened by its path from the folder's handle, as the folder's own
  // entries are.
  const int fd = folder_fd >= 0 ? openat(folder_fd, name.c_str(), O_RDONLY | O_CLOEXEC)
                                : open(files.lin_path(folder, name).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return cannot_read_lin(files.lin_path(folder, name));
  bool bad = false;
  try {
    for (;;) {
      char* const to = text.room(1);
      const ssize_t got = read(fd, to, text.capacity() - text.size());
      if (got > 0) {
        text.grow(static_cast<std::size_t>(got));
      } else if (got == 0) {
        break;
      } else if (errno != EINTR) {
        bad = true;
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    // A file larger than the memory there is cannot be read; say so rather than abort.
    bad = true;
  }
  close(fd);
  if (bad) {
    text.release();
    return cannot_read_lin(files.lin_path(folder, name));
  }
  return Status::Ok();
}

}  // namespace

bool SystemFileSystem::read_ahead(const std::string& folder, const std::string& name,
                                  LinText& handle) {
#ifdef __linux__
  const OpenFolder& open_folder = open_folder_of(folder, handle);
  if (open_folder.fd < 0) return false;
  const int fd = openat(open_folder.fd, name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  // A read that must not wait for the disk tells whether the file's first bytes are in memory;
  // a file system that cannot read so fails otherwise than with EAGAIN, and is not asked.
  char first;
  iovec one{&first, 1};
  const bool on_disk = preadv2(fd, &one, 1, 0, RWF_NOWAIT) < 0 && errno == EAGAIN;
  if (on_disk) posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
  close(fd);
  return on_disk;
#else
  (void)folder, (void)name, (void)handle;
  return false;
#endif
}

Status SystemFileSystem::read_lin_file(const std::string& folder, const std::string& name,
                                       LinText& text) {
  return read_plainly(*this, open_folder_of(folder, text).fd, folder, name, text);
}

void SystemFileSystem::read_lin_files(const std::string& folder, const std::string* names,
                                      std::size_t count, LinText* texts, Status* statuses) {
  if (count == 0) return;
  OpenFolder* open_folder;
  try {
    open_folder = &open_folder_of(folder, texts[0]);
  } catch (const std::bad_alloc&) {
    FileSystem::read_lin_files(folder, names, count, texts, statuses);
    return;
  }
  std::size_t done = 0;
#ifdef DRAVENOR_HAVE_URING
  try {
    if (open_folder->fd >= 0 && count > 1 && !open_folder->ring) {
      open_folder->ring = std::make_unique<FileRing>();
    }
    while (done < count && open_folder->ring && open_folder->ring->usable()) {
      const std::size_t part = std::min<std::size_t>(count - done, FileRing::kSlots);
      bool whole[FileRing::kSlots];
      open_folder->ring->read(open_folder->fd, names + done, part, texts + done, whole);
      if (open_folder->ring->abandoned()) (void)open_folder->ring.release();
      for (std::size_t i = 0; i < part; ++i) {
        statuses[done + i] = whole[i] ? Status::Ok()
                                      : read_plainly(*this, open_folder->fd, folder,
                                                     names[done + i], texts[done + i]);
      }
      done += part;
    }
  } catch (const std::bad_alloc&) {
    // The files not yet read are read plainly below, and fail there as unreadable.
  }
#endif
  for (; done < count; ++done) {
    try {
      statuses[done] = read_plainly(*this, open_folder->fd, folder, names[done], texts[done]);
    } catch (const std::bad_alloc&) {
      texts[done].release();
      statuses[done] = cannot_read_lin(lin_path(folder, names[done]));
    }
  }
}

#endif

namespace {

// fwrite of nothing, without handing the C library a null pointer.
bool write_piece(std::FILE* f, std::string_view piece) {
  return piece.empty() || std::fwrite(piece.data(), 1, piece.size(), f) == piece.size();
}

// Flushes and closes `f`, first to the disk itself when `durable`; false when that or any earlier
// write failed.
bool close_written(std::FILE* f, bool durable) {
  bool ok = std::fflush(f) == 0;
  ok = std::ferror(f) == 0 && ok;
#ifdef _WIN32
  if (durable && ok) ok = _commit(_fileno(f)) == 0;
#else
  if (durable && ok) ok = fsync(fileno(f)) == 0;
#endif
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

// A file written through the C library: a new file beside its target, or a device written in
// place. `finish` makes a written new file the target's; `discard` removes it.
class StdioOutput : public OutputFile {
 public:
  StdioOutput(std::FILE* f, std::string path, bool in_place, std::function<Status()> finish,
              std::function<void()> discard)
      : f_(f),
        path_(std::move(path)),
        in_place_(in_place),
        finish_(std::move(finish)),
        discard_(std::move(discard)) {
    // The export comes a file's text at a time, some KiB: with the C library's buffer of a page
    // or so, each file's text cost a system call or two. The C library takes a size only with a
    // buffer of the caller's.
    std::setvbuf(f_, buffer_.get(), _IOFBF, kBufferBytes);
  }

  ~StdioOutput() override {
    if (!f_) return;
    std::fclose(f_);
    if (!in_place_ && discard_) discard_();
  }

  void write(std::string_view piece) override {
    written_ = written_ && write_piece(f_, piece);
    sent(piece.size());
  }

#ifndef _WIN32
  // Many pieces of some KiB (the files' texts of the board export) go to the file together, past
  // the C library's buffer, which the pieces so are not copied into first. The C library's
  // buffer is emptied before: the text it holds comes first. What it writes after goes on at
  // the descriptor's offset, past these.
  void write_all(std::span<const std::string_view> pieces) override {
    std::size_t total = 0;
    for (const std::string_view piece : pieces) total += piece.size();
    if (total < kBufferBytes / 4) {
      for (const std::string_view piece : pieces) write(piece);
      return;
    }
    written_ = written_ && std::fflush(f_) == 0;
    const int fd = fileno(f_);
    std::size_t i = 0;       // the first piece not yet written whole
    std::size_t offset = 0;  // how much of it is
    while (written_ && i < pieces.size()) {
      constexpr int kMostAtOnce = 64;
      iovec at_once[kMostAtOnce];
      int count = 0;
      for (std::size_t j = i; j < pieces.size() && count < kMostAtOnce; ++j) {
        const std::size_t from = j == i ? offset : 0;
        if (pieces[j].size() == from) continue;
        at_once[count].iov_base = const_cast<char*>(pieces[j].data() + from);
        at_once[count].iov_len = pieces[j].size() - from;
        ++count;
      }
      if (count == 0) break;
      const ssize_t n = ::writev(fd, at_once, count);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        written_ = false;
        break;
      }
      auto left = static_cast<std::size_t>(n);
      while (i < pieces.size() && left >= pieces[i].size() - offset) {
        left -= pieces[i].size() - offset;
        offset = 0;
        ++i;
      }
      offset += left;
    }
    sent(total);
  }
#endif

  Status commit() override {
    std::FILE* const f = f_;
    f_ = nullptr;
    const bool closed = close_written(f, !in_place_);
    if (!closed || !written_) {
      if (!in_place_ && discard_) discard_();
      return Status::Error(Status::Code::kIoError, path_, kCannotWriteOutput);
    }
    return in_place_ ? Status::Ok() : finish_();
  }

 private:
  // A new file's text is handed to the disk as it comes, some MiB at a time, so that the flush
  // at the end waits for the last of it only (the writing goes on meanwhile). Only asked for:
  // the flush at the end tells whether it is on the disk.
  void sent(std::size_t bytes) {
#ifdef __linux__
    if (!in_place_ && written_ && (unsent_ += bytes) >= kSendEvery) {
      unsent_ = 0;
      if (std::fflush(f_) == 0) sync_file_range(fileno(f_), 0, 0, SYNC_FILE_RANGE_WRITE);
    }
#else
    (void)bytes;
#endif
  }

  static constexpr std::size_t kBufferBytes = 1 << 18;
#ifdef __linux__
  static constexpr std::size_t kSendEvery = 1 << 20;
  std::size_t unsent_ = 0;  // written since the disk was last asked to take the text
#endif
  // Outlives every use of the file, which is closed before the members go.
  std::unique_ptr<char[]> buffer_{new char[kBufferBytes]};
  std::FILE* f_;
  std::string path_;
  bool in_place_;
  bool written_ = true;
  std::function<Status()> finish_;
  std::function<void()> discard_;
};

#ifdef _WIN32

// The folder part of `path` ("." when there is none), and the name after it.
std::pair<std::string, std::string> split_path(const std::string& path) {
  const std::size_t cut = path.find_last_of("\\/:");
  if (cut == std::string::npos) return {".", path};
  // "C:name" and "C:\name" keep the drive's own current or root folder.
  const std::size_t folder_end =
      path[cut] == ':' || cut == 0 || path[cut - 1] == ':' ? cut + 1 : cut;
  return {path.substr(0, folder_end), path.substr(cut + 1)};
}

// Windows' FILETIME counts 100-nanosecond steps.
constexpr unsigned long long kHourInFileTime = 36000000000ull;

unsigned long long file_time_value(const FILETIME& t) {
  return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

// Removes the temporary files of the report `prefix` names that a killed run left in `folder`:
// of our naming, plain files, untouched for an hour. Windows keeps such files to the user who
// made them through the folder's access rights, so no owner is compared.
void remove_stale_temps(const std::string& folder, const std::string& prefix) {
  WIN32_FIND_DATAA entry;
  const HANDLE find = FindFirstFileA(join_path(folder, prefix + "*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return;
  FILETIME now_time;
  GetSystemTimeAsFileTime(&now_time);
  const unsigned long long now = file_time_value(now_time);
  do {
    const std::string name = entry.cFileName;
    if (name.size() != prefix.size() + kTempSuffixLength ||
        name.compare(0, prefix.size(), prefix)) {
      continue;
    }
    bool ours =
        !(entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    for (std::size_t i = prefix.size(); ours && i < name.size(); ++i) {
      ours = std::isxdigit(static_cast<unsigned char>(name[i])) != 0;
    }
    const unsigned long long modified = file_time_value(entry.ftLastWriteTime);
    if (ours && now > modified && now - modified >= kHourInFileTime) {
      DeleteFileA(join_path(folder, name).c_str());
    }
  } while (FindNextFileA(find, &entry));
  FindClose(find);
}

// True when `path` names a device (NUL, CON) or a pipe rather than a file on a disk.
bool is_device(const std::string& path) {
  const HANDLE h =
      CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(h);
  CloseHandle(h);
  return type == FILE_TYPE_CHAR || type == FILE_TYPE_PIPE;
}

}  // namespace

Status SystemFileSystem::open_output(const std::string& path, WriteMode mode,
                                     std::unique_ptr<OutputFile>& output) {
  // Text mode turns each line feed into a carriage return and a line feed as it is written.
  const int translation = mode == WriteMode::kText ? _O_TEXT : _O_BINARY;
  const auto cannot_open = [&] {
    return Status::Error(Status::Code::kIoError, path, kCannotOpenOutput);
  };
  const auto [folder, name] = split_path(path);
  if (name.empty()) return cannot_open();
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return cannot_open();
  }

  // A device (NUL, say) cannot be replaced: it is written to as it is.
  if (is_device(path)) {
    std::FILE* f = std::fopen(path.c_str(), mode == WriteMode::kText ? "w" : "wb");
    if (!f) return cannot_open();
    output = std::make_unique<StdioOutput>(f, path, true, nullptr, nullptr);
    return Status::Ok();
  }

  // As elsewhere, the text goes to a new file beside the target that replaces it once complete
  // and on disk. msvcrt's fopen knows no "x": the new file is created exclusively by _open.
  std::string prefix = ".";
  prefix += name;
  prefix += kTempInfix;
  std::string temp;
  std::FILE* f = nullptr;
  for (int attempt = 0; attempt < 16 && !f; ++attempt) {
    temp = join_path(folder, prefix + unique_suffix());
    const int fd =
        _open(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | translation, _S_IREAD | _S_IWRITE);
    if (fd >= 0) {
      f = _fdopen(fd, mode == WriteMode::kText ? "w" : "wb");
      if (!f) _close(fd);
    } else if (errno != EEXIST) {
      break;
    }
  }
  if (!f) return cannot_open();
  const auto finish = [path, temp, folder = folder, prefix, cannot_open]() -> Status {
    // The rename that replaces the target, written through to the disk before it returns.
    if (!MoveFileExA(temp.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      DeleteFileA(temp.c_str());
      return cannot_open();
    }
    remove_stale_temps(folder, prefix);
    return Status::Ok();
  };
  output =
      std::make_unique<StdioOutput>(f, path, false, finish, [temp] { DeleteFileA(temp.c_str()); });
  return Status::Ok();
}

bool SystemFileSystem::output_folder_exists(const std::string& path) {
  if (is_device(path)) return true;  // NUL and the like are in no folder
  const DWORD attributes = GetFileAttributesA(split_path(path).first.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

#else

// Flushes the entries of `folder` to disk, so that a rename in it survives a power cut.
bool flush_folder(const fs::path& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = fsync(fd) == 0;
  return close(fd) == 0 && ok;
}

// True when `name` is a temporary file of the report `prefix` names that a killed run of ours
// left: of our naming, a plain file of our user, untouched for an hour.
bool is_stale_temp(const fs::directory_entry& entry, const std::string& prefix) {
  const std::string name = entry.path().filename().string();
  if (name.size() != prefix.size() + kTempSuffixLength || name.compare(0, prefix.size(), prefix)) {
    return false;
  }
  for (std::size_t i = prefix.size(); i < name.size(); ++i) {
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  std::error_code ec;
  if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) return false;
  const auto modified = fs::last_write_time(entry.path(), ec);
  if (ec || fs::file_time_type::clock::now() - modified < std::chrono::hours(1)) return false;
  struct stat info;
  if (lstat(entry.path().c_str(), &info) != 0 || info.st_uid != geteuid()) return false;
  return true;
}

void remove_stale_temps(const fs::path& folder, const std::string& prefix) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (is_stale_temp(*it, prefix)) {
      std::error_code ignored;
      fs::remove(it->path(), ignored);
    }
  }
}

}  // namespace

Status SystemFileSystem::open_output(const std::string& path, WriteMode mode,
                                     std::unique_ptr<OutputFile>& output) {
  // Text and bytes are the same here.
  const char* const create = mode == WriteMode::kText ? "wx" : "wbx";
  const char* const overwrite = mode == WriteMode::kText ? "w" : "wb";
  std::error_code ec;
  const auto cannot_open = [path] {
    return Status::Error(Status::Code::kIoError, path, kCannotOpenOutput);
  };
  const auto cannot_write = [path] {
    return Status::Error(Status::Code::kIoError, path, kCannotWriteOutput);
  };
  if (path.empty()) return cannot_open();
  fs::path target(path);
  // A link is followed, so that the file it names gets the report and the link stays a link.
  if (fs::is_symlink(fs::symlink_status(target, ec))) {
    target = fs::weakly_canonical(target, ec);
    if (ec) return cannot_open();
  }
  const fs::file_status existing = fs::status(target, ec);
  if (fs::is_directory(existing) || !target.has_filename()) return cannot_open();

  // A device or a pipe (/dev/null, say) cannot be replaced: it is written to as it is.
  if (fs::exists(existing) && !fs::is_regular_file(existing)) {
    std::FILE* f = std::fopen(target.string().c_str(), overwrite);
    if (!f) return cannot_open();
    output = std::make_unique<StdioOutput>(f, path, true, nullptr, nullptr);
    return Status::Ok();
  }

  // The text goes to a new file beside the target and replaces it only when it is complete and
  // on disk, so an earlier file survives every failure and a killed run: the rename is the one
  // step that changes the target. A new name never meets a file left by a killed run.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = temp_prefix(target);
  fs::path temp;
  std::FILE* f = nullptr;
  for (int attempt = 0; attempt < 16 && !f; ++attempt) {
    temp = folder / (prefix + unique_suffix());
    f = std::fopen(temp.string().c_str(), create);
    if (!f && !fs::is_directory(folder, ec)) break;
  }
  if (!f) return cannot_open();
  const auto finish = [=]() -> Status {
    std::error_code ec;
    // The new report keeps the access rights of the one it replaces.
    if (fs::is_regular_file(existing)) fs::permissions(temp, existing.permissions(), ec);
    fs::rename(temp, target, ec);
    if (ec) {
      std::error_code ignored;
      fs::remove(temp, ignored);
      return cannot_open();
    }
    // Only now is the new name lasting; a folder that cannot be flushed may lose it in a power
    // cut.
    if (!flush_folder(folder)) return cannot_write();
    remove_stale_temps(folder, prefix);
    return Status::Ok();
  };
  output = std::make_unique<StdioOutput>(f, path, false, finish, [temp] {
    std::error_code ignored;
    fs::remove(temp, ignored);
  });
  return Status::Ok();
}

bool SystemFileSystem::output_folder_exists(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  return fs::is_directory(folder.empty() ? fs::path(".") : folder, ec);
}

#endif

Status SystemFileSystem::write_file(const std::string& path, WriteMode mode,
                                    const TextProducer& produce) {
  std::unique_ptr<OutputFile> output;
  const Status opened = open_output(path, mode, output);
  if (!opened.ok()) return opened;
  produce([&](std::string_view piece) { output->write(piece); });
  return output->commit();
}

// An output that gathers the text and hands it to write_file when committed.
class GatheredOutput : public OutputFile {
 public:
  GatheredOutput(FileSystem& files, std::string path, WriteMode mode)
      : files_(files), path_(std::move(path)), mode_(mode) {}
  void write(std::string_view piece) override { text_ += piece; }
  Status commit() override {
    return files_.write_file(path_, mode_, [&](const TextSink& sink) { sink(text_); });
  }

 private:
  FileSystem& files_;
  std::string path_;
  WriteMode mode_;
  std::string text_;
};

Status FileSystem::open_output(const std::string& path, WriteMode mode,
                               std::unique_ptr<OutputFile>& output) {
  output = std::make_unique<GatheredOutput>(*this, path, mode);
  return Status::Ok();
}

}  // namespace dravenor
