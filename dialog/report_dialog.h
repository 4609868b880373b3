// What the dialogs of dravenor share, whatever draws them (Qt on Linux, the Win32 API on
// Windows): the checks of "Generate Report" in their order and with their texts, remembering the
// fields kept between runs, the request handed to the report, the run itself with its notices,
// progress and cancelling, and the boxes shown after it. A view draws the window, reads its
// fields, runs the report on a thread of its own and shows the boxes this unit asks for.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analyzer.h"
#include "file_system.h"
#include "run_observer.h"
#include "status.h"

namespace dravenor {

// The dialog's fields as typed, in the platform's single-byte texts (the paths as the file
// calls take them).
struct DialogFields {
  std::string lin_directory;
  std::string output_file;
  std::string player;
  std::string partner;
  std::string opponent1;
  std::string opponent2;
  bool teams = false;          // "Count team matches"
  bool skip_bad = false;       // "Skip broken files"
  bool recursive = false;      // "Include subfolders"
  bool export_boards = false;  // "Export boards": every counted board beside the report, as CSV
  // "Double-dummy analysis": the HTML and JSON reports and the export gain its figures.
  bool double_dummy = false;
};

// What one "Generate Report" hands the report.
struct ReportRequest {
  std::string lin_directory;
  // Absolute where the platform can tell; a report name without a folder (or with a relative one)
  // already taken in the LIN folder.
  std::string output_path;
  Players players;
  ReportOptions options;      // the format chosen by the report file's extension, the check boxes
  bool double_dummy = false;  // the run analyses double dummy (DialogRun gives the analysis)
  std::string dd_cache_path;  // its cache; empty for default_dd_cache_path()
};

// What a dialog shows and does on this unit's behalf. Every call comes on the window's thread.
class DialogView {
 public:
  virtual ~DialogView() = default;
  // A box with `text`, `title`, no icon and one OK button.
  virtual void show_message(const std::string& text, const std::string& title) = 0;
  // The box of a report written: `text` and `title`, an "Open Report" button beside OK, OK the
  // default. True when "Open Report" was pressed.
  virtual bool show_done(const std::string& text, const std::string& title) = 0;
  // Opens the report at `path` with the desktop's program for it.
  virtual void open_report(const std::string& path) = 0;
  // Keeps the fields that the next start shows again (the LIN folder, the player's and the
  // partner's names, the check boxes) in the view's store; shows the view's own box when they
  // cannot be kept.
  virtual void remember(const DialogFields& fields) = 0;
};

// The texts of the checks; their boxes have the title "ERROR".
inline constexpr const char* kNoFolderText = "You must select the directory your lin files are in.";
inline constexpr const char* kNoOutputText = "You must select the output filename.";
inline constexpr const char* kNoPlayerText =
    "You must specify the player in whose statistics you are interested.";
inline constexpr const char* kDoneText = "Report successfully generated.";
inline constexpr const char* kDoneTitle = "Done!";
inline constexpr const char* kSkippedTitle = "Skipped files";
// Added to the box of a run that a broken LIN file (or a folder that cannot be read) stopped.
inline constexpr const char* kSkipBrokenHint =
    "With \"Skip broken files\" checked, it is left out and the report is written from the "
    "other files.";
// The most skipped files a box lists; a last line says how many more there were.
inline constexpr std::size_t kMostSkippedListed = 20;

// The text of the box listing the files a run left out: a line for each, "<file>: <reason>",
// at most kMostSkippedListed of them, then "and N more".
std::string skipped_files_text(const std::vector<SkippedFile>& skipped);

// Where "Export boards" puts the boards of the report at `report_path`: beside it, with the same
// name and ".csv" ("r.html" gives "r.csv"; a report itself named "r.csv" gives "r.boards.csv").
std::string boards_path(const std::string& report_path);

// The checks of "Generate Report", in order: a folder, then (the fields remembered) a report
// file and a player. Texts are used as typed; a field of blanks counts as filled. Returns the
// request, or nothing after showing the box of the first check that failed. A relative report
// name is taken in the LIN folder and the path made absolute from the working directory of the
// moment, so that it names the same file whether the folder was typed or chosen (choosing one
// makes it the working directory).
std::optional<ReportRequest> check_fields(const DialogFields& fields, DialogView& view);

// The report the request asks for, written through `files` and watched by `observer`; what
// generate_report returns. `summary`, when given, receives what was read.
Status run_report(const ReportRequest& request, FileSystem& files, RunObserver& observer,
                  RunSummary* summary = nullptr);

// One run of the report for a dialog: the real file system, with the notices kept for the boxes
// after the run, the reading progress handed to a callback and a flag that cancels the run.
class DialogRun : public RunObserver {
 public:
  // Told the files read and the files in all, on the thread that runs the report.
  using Progress = std::function<void(std::size_t files_read, std::size_t files_total)>;

  // `on_dd_progress`, where given, is told the deals of a double-dummy analysis solved and the
  // deals to solve, on the same thread.
  explicit DialogRun(ReportRequest request, Progress on_progress = {},
                     Progress on_dd_progress = {});
  ~DialogRun() override;

  const ReportRequest& request() const { return request_; }
  FileSystem& files() { return files_; }

  // Runs the report of the request on the calling thread (the view's worker) and returns its
  // outcome; what was read is kept for the boxes. A report whose folder does not exist fails
  // with "Could not open the specified output file." before any LIN file is read.
  Status generate();

  // Makes the run stop at its next check; it then fails with Status::Code::kCancelled. Any
  // thread may call it.
  void cancel() { cancelled_.store(true); }

  // The boxes after a run that ended with `result`, on the window's thread, in order: none for a
  // cancelled run; each distinct notice once, in the order raised; the files left out, when
  // any were; the warning that no board counted for the player, naming the players seen most;
  // then the "Done!" box, whose "Open Report" opens the report, or the failure's box. The box of
  // a failure that "Skip broken files" would have left out (is_skippable) names the file as the
  // command line does, "<file>: <message>", under the title "ERROR", and adds kSkipBrokenHint.
  void show_outcome(const Status& result, DialogView& view);

  // RunObserver: notices kept (from any thread) once each, progress passed on, the cancel flag.
  void notice(const std::string& text, const std::string& title) override;
  void progress(std::size_t files_read, std::size_t files_total) override;
  void dd_progress(std::size_t solved, std::size_t total) override;
  bool cancelled() override { return cancelled_.load(); }

 private:
  using Notice = std::pair<std::string, std::string>;  // text, title

  ReportRequest request_;
  SystemFileSystem files_;
  Progress on_progress_;
  Progress on_dd_progress_;
  std::unique_ptr<DoubleDummyAnalysis> analysis_;  // where the request asks for one
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;
  std::vector<Notice> notices_;
  RunSummary summary_;
  std::string no_board_warning_;  // set when no board counted for the player
};

}  // namespace dravenor
