// Where a run's files come from and go: the folder listing, reading a LIN file, writing a report
// durably. The command line, the dialogs and the tests each supply one; the real one is
// SystemFileSystem.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "status.h"

namespace dravenor {

// Receives a text in pieces, in order.
using TextSink = std::function<void(std::string_view piece)>;
// Hands a text to the sink it is given, piece by piece, so that it is never held whole.
using TextProducer = std::function<void(const TextSink& sink)>;

// How a report file is written: as the bytes given, or as text, where the platform's line end
// replaces each line feed (carriage return and line feed on Windows, the line feed elsewhere).
enum class WriteMode { kBytes, kText };

// The bytes of one LIN file as a reading thread gets them: a buffer that the thread keeps from
// file to file, so that a run allocates no buffer per file and fills none with zeros, and what the
// file system keeps open for that thread between its reads (the folder, where files are opened by
// their folder's handle).
class LinText {
 public:
  // What a file system keeps for one reading thread; it goes with the LinText.
  class Kept {
   public:
    virtual ~Kept() = default;
  };

  std::string_view view() const { return std::string_view(data_.get(), size_); }
  std::size_t size() const { return size_; }
  // Replaces the bytes by `bytes`.
  void assign(std::string_view bytes);
  // Empties the text, keeping its buffer.
  void clear() { size_ = 0; }
  // Makes room for at least `more` bytes after the text, keeping it, and returns where they go;
  // `capacity() - size()` bytes may be written there. Throws std::bad_alloc when there is no
  // memory for them.
  char* room(std::size_t more);
  std::size_t capacity() const { return capacity_; }
  // Takes `more` bytes written at room() into the text.
  void grow(std::size_t more) { size_ += more; }
  // Gives the buffer back, as for a file too large for the memory there is.
  void release();
  // Lets go of the buffer without freeing it, for one the system may still write into.
  void abandon() {
    (void)data_.release();
    size_ = capacity_ = 0;
  }

  std::unique_ptr<Kept> kept;

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// A file being written: its text replaces the target's only when committed, and one that is
// dropped uncommitted leaves the target as it was.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Appends `piece`. A write that fails is told by commit.
  virtual void write(std::string_view piece) = 0;
  // Appends each of `pieces` in turn, as write does.
  virtual void write_all(std::span<const std::string_view> pieces) {
    for (const std::string_view piece : pieces) write(piece);
  }
  // Makes the text written the target's, on disk; fails as FileSystem::write_file fails.
  virtual Status commit() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Appends to `names` the bare names of the entries of `folder` that may be LIN files: those
  // whose name ends in ".lin" in any letter case and that are not directories, sockets or
  // devices. Fails when the folder does not exist or cannot be read. The order is not defined.
  virtual Status list_lin_files(const std::string& folder, std::vector<std::string>& names) = 0;

  // Appends to `names` the entries that list_lin_files would list in `folder` and in every folder
  // below it, each as its path below `folder` with '/' between the parts ("2024/spring.lin").
  // A link to a folder is not entered, so the walk stays below `folder` and ends. A folder below
  // `folder` that cannot be read is passed over, its failure (kCannotReadFolderBelow, naming it)
  // appended to `unreadable`. Fails as list_lin_files fails when `folder` itself cannot be read.
  // The order is not defined. A file system without folders in its folders (a test's, a
  // fuzzer's) lists `folder` as list_lin_files does.
  virtual Status list_lin_files_below(const std::string& folder, std::vector<std::string>& names,
                                      std::vector<Status>& unreadable) {
    (void)unreadable;
    return list_lin_files(folder, names);
  }

  // The path by which the entry `name` of `folder` (a bare name, or a path below `folder` as
  // list_lin_files_below gives it) is named in messages.
  virtual std::string lin_path(const std::string& folder, const std::string& name) = 0;

  // Replaces `text` by the bytes of the entry `name` of `folder`. Fails, naming
  // lin_path(folder, name), when it cannot be read; `text` is then empty. Called from several
  // threads at once, each with a LinText of its own that it passes from file to file.
  virtual Status read_lin_file(const std::string& folder, const std::string& name,
                               LinText& text) = 0;

  // Reads the entries names[0] to names[count - 1] of `folder` into texts[0] to
  // texts[count - 1], each as read_lin_file reads it, with its outcome in statuses[i]; a file
  // too large for the memory there is fails as unreadable. Called from several threads at once,
  // each with texts of its own that it passes from batch to batch. Unless a file system does
  // better, each file by read_lin_file; one that reads otherwise than SystemFileSystem reads
  // (overriding read_lin_file) reads its batches so too, by FileSystem::read_lin_files.
  virtual void read_lin_files(const std::string& folder, const std::string* names,
                              std::size_t count, LinText* texts, Status* statuses);

  // Tells the system that the entry `name` of `folder` is to be read soon, so that its bytes can
  // be on their way from the disk while earlier files are read; `handle` is a LinText that one
  // thread keeps for this, as the readers keep theirs. Returns false when the bytes were in
  // memory already, or the file system cannot tell, so that the files after it may be passed
  // over; true otherwise, also when the file cannot be opened (its reading will say so). Unless a
  // file system does better, nothing.
  virtual bool read_ahead(const std::string& folder, const std::string& name, LinText& handle) {
    (void)folder, (void)name, (void)handle;
    return false;
  }

  // Writes the text `produce` hands its sink to `path` in `mode`, so that the file either keeps
  // its earlier contents or holds exactly the text, on disk before success is reported. Fails
  // with "Could not open the specified output file." when the target cannot be created, and with
  // "Could not write the specified output file." when the text cannot be stored.
  virtual Status write_file(const std::string& path, WriteMode mode,
                            const TextProducer& produce) = 0;

  // Opens `path` for writing in `mode`, as write_file writes it, for a text that comes in pieces
  // over a while; fails as write_file fails to open. Unless a file system does better, the text
  // is gathered and handed to write_file when committed.
  virtual Status open_output(const std::string& path, WriteMode mode,
                             std::unique_ptr<OutputFile>& output);

  // `path` as the report's heading names it: absolute where the platform can tell.
  virtual std::string absolute_path(const std::string& path) { return path; }

  // False when the folder that a file at `path` would be made in (the current folder for a bare
  // name) does not exist, so that write_file could not create it; true otherwise.
  virtual bool output_folder_exists(const std::string& path) {
    (void)path;
    return true;
  }
};

// The real file system: the standard library and, where it falls short, the platform's own calls.
class SystemFileSystem : public FileSystem {
 public:
  Status list_lin_files(const std::string& folder, std::vector<std::string>& names) override;
  // Links to files are listed as list_lin_files lists them, wherever they point; links to
  // folders (on Windows, folders that are reparse points: links and junctions) are not entered.
  Status list_lin_files_below(const std::string& folder, std::vector<std::string>& names,
                              std::vector<Status>& unreadable) override;
  // On Windows each '/' of a path below the folder becomes a backslash.
  std::string lin_path(const std::string& folder, const std::string& name) override;
  // Elsewhere a thread opens the folder once and each file by the folder's handle (openat), and
  // reads it with plain reads into the text's buffer.
  Status read_lin_file(const std::string& folder, const std::string& name, LinText& text) override;
  // On Linux, where the kernel has io_uring, a batch is opened, read and closed through a ring
  // that the thread keeps (in texts[0]), with one call into the kernel for the whole batch
  // instead of four for each file; a file the ring could not read whole, and every file where
  // there is no ring, is read by read_lin_file's own reading, which tells why it fails.
  void read_lin_files(const std::string& folder, const std::string* names, std::size_t count,
                      LinText* texts, Status* statuses) override;
  // Elsewhere than on Windows the file is opened by the folder's handle and, unless its first
  // bytes are in the page cache, the kernel is asked to read it (POSIX_FADV_WILLNEED).
  bool read_ahead(const std::string& folder, const std::string& name, LinText& handle) override;
  // A file is replaced through a new file beside it, flushed to disk and renamed over it; the
  // folder is flushed after the rename. A device or a pipe is written in place. Temporary files
  // that a killed run of ours left beside the target are removed once they are an hour old.
  Status write_file(const std::string& path, WriteMode mode, const TextProducer& produce) override;
  Status open_output(const std::string& path, WriteMode mode,
                     std::unique_ptr<OutputFile>& output) override;
  std::string absolute_path(const std::string& path) override;
  bool output_folder_exists(const std::string& path) override;
};

// The failure of a LIN file at `path` that cannot be read.
Status cannot_read_lin(const std::string& path);

// Message texts of the file services, shared by every front end.
inline constexpr const char* kCannotOpenOutput = "Could not open the specified output file.";
inline constexpr const char* kCannotWriteOutput = "Could not write the specified output file.";
inline constexpr const char* kCannotReadFolder = "Could not read the LIN file directory.";
inline constexpr const char* kCannotReadFolderBelow =
    "Could not read a folder below the LIN file directory.";
inline constexpr const char* kCannotReadLin = "Could not read the LIN file.";

}  // namespace dravenor
