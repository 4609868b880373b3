// The folder run: lists the LIN files of a folder, reads each with the reader its layout asks
// for, on several threads in name order, and merges what each file brings into one BoardSet in
// that order, telling the observer the progress and stopping when it asks.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "board_set.h"
#include "file_system.h"
#include "records.h"
#include "run_observer.h"
#include "status.h"

namespace dravenor {

struct FolderOptions {
  unsigned threads = 0;  // readers at once; 0: one per processor the process may use
  ReadOptions reading;   // team matches, names kept
  // A file that cannot be read or is malformed is left out, with its path and message in
  // BoardSet::skipped, instead of failing the run.
  bool skip_bad = false;
  // Told each file's part of the run on the thread that read it, as soon as it is read, with an
  // empty text of the part's own: work that needs no other file (the board export's text) is
  // done here, on every reading thread at once. It may take from the part what it has used up.
  std::function<void(BoardSet& part, std::string& text)> after_read;
  // Told each file's part of the run, in name order and on the thread that called read_folder,
  // just before it joins the others, with the text after_read wrote for it; it may take from
  // the part what it has used up.
  std::function<void(BoardSet& part, std::string_view text)> before_merge;
  // Told on the same thread once the files handed to before_merge since it was last told have
  // joined the others; the texts it was handed stay as they were until then.
  std::function<void()> merged;
  // The LIN files of the folders below the folder are read too, each known by its path below
  // the folder (FileSystem::list_lin_files_below).
  bool recursive = false;
  // BoardSet::listed gets every file, the files left out as kSkippedKind.
  bool list_files = false;
};

// True when `failure` is one that FolderOptions::skip_bad leaves out instead of failing the run:
// that of a LIN file, malformed or unreadable (as SystemFileSystem reports it), or of a folder
// below the LIN folder that cannot be read.
bool is_skippable(const Status& failure);

// The kind of a file that FolderOptions::skip_bad left out.
inline constexpr const char* kSkippedKind = "skipped";

// Reads the LIN text `text` of the file `file_name` with the reader for its layout: a team match
// in the vugraph layout as one (team_match.h) when `options.teams` asks for them, anything else
// as an IMP pairs event (lin_file.h). The one place where a new input format joins the others.
// Fails as those readers fail.
Status read_lin(std::string_view text, const std::string& file_name, const Players& players,
                LinFile& file, const ReadOptions& options = {});

// Reads the LIN files of `lin_directory` (and of the folders below it when `options.recursive`)
// into `g_files` in name order (lin_name_less, over the paths below the folder). A folder below
// that cannot be read fails the run as a broken file does, the first in name order, and is left
// out like one with `options.skip_bad`, in BoardSet::skipped before the files. Fails on
// a folder that cannot be read, a LIN file that cannot be read or is malformed (the first such
// file in name order, unless `options.skip_bad`), or a run the observer cancelled; `g_files` is
// then empty.
Status read_folder(const std::string& lin_directory, const Players& players, FileSystem& files,
                   RunObserver& observer, BoardSet& g_files, const FolderOptions& options = {});

// The order in which the files of a folder are read: the bytes compared with ASCII letters as
// upper case, a name before the longer names it begins, then the plain bytes. The paths below a
// folder are ordered the same way, '/' and all ("2024.lin" before "2024/a.lin").
bool lin_name_less(const std::string& a, const std::string& b);

}  // namespace dravenor
