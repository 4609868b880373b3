#include "report_dialog.h"

#include <algorithm>
#include <filesystem>

#include "ascii.h"
#include "dd_analysis.h"
#include "folder_run.h"
#include "rendering.h"

namespace dravenor {

namespace {

const char* const kErrorTitle = "ERROR";

// A report name without a folder or a drive is taken in the LIN folder; any other path is used
// as typed. Only the texts are looked at, so the names keep their bytes.
std::string report_path(const std::string& lin_directory, const std::string& output_file) {
  const std::filesystem::path output(output_file);
  if (output.has_root_name() || output.has_root_directory()) return output_file;
#ifdef _WIN32
  std::string joined = lin_directory;
  if (!joined.empty() && joined.back() != '\\' && joined.back() != '/' && joined.back() != ':') {
    joined += '\\';
  }
  joined += output_file;
  return joined;
#else
  return (std::filesystem::path(lin_directory) / output_file).string();
#endif
}

}  // namespace

std::string boards_path(const std::string& report_path) {
  // The extension is what follows the last dot of the file's own name.
  const std::size_t name = report_path.find_last_of("/\\:");
  const std::size_t dot = report_path.rfind('.');
  const bool has_extension = dot != std::string::npos && (name == std::string::npos || dot > name);
  std::string path = has_extension ? report_path.substr(0, dot) : report_path;
  path += ".csv";
  // A report that is itself named .csv (in any letter case: the same file on Windows) keeps its
  // name; the boards go beside it.
  if (equal_ignoring_ascii_case(path, report_path)) {
    path = (has_extension ? report_path.substr(0, dot) : report_path) + ".boards.csv";
  }
  return path;
}

std::optional<ReportRequest> check_fields(const DialogFields& fields, DialogView& view) {
  if (fields.lin_directory.empty()) {
    view.show_message(kNoFolderText, kErrorTitle);
    return std::nullopt;
  }
  // Remembered before the other checks, so the folder is kept even when they fail.
  view.remember(fields);
  if (fields.output_file.empty()) {
    view.show_message(kNoOutputText, kErrorTitle);
    return std::nullopt;
  }
  if (fields.player.empty()) {
    view.show_message(kNoPlayerText, kErrorTitle);
    return std::nullopt;
  }
  ReportRequest request;
  request.lin_directory = fields.lin_directory;
  request.output_path =
      SystemFileSystem().absolute_path(report_path(fields.lin_directory, fields.output_file));
  request.players = {fields.player, fields.partner, fields.opponent1, fields.opponent2};
  request.options.format = format_for_path(request.output_path);
  request.options.teams = fields.teams;
  request.options.skip_bad = fields.skip_bad;
  request.options.recursive = fields.recursive;
  if (fields.export_boards) request.options.boards_path = boards_path(request.output_path);
  request.double_dummy = fields.double_dummy;
  return request;
}

std::string skipped_files_text(const std::vector<SkippedFile>& skipped) {
  std::string text = std::to_string(skipped.size());
  text += skipped.size() == 1 ? " file could not be read and was left out:\n"
                              : " files could not be read and were left out:\n";
  for (std::size_t i = 0; i < skipped.size() && i < kMostSkippedListed; ++i) {
    text += '\n';
    text += skipped[i].file;
    text += ": ";
    text += skipped[i].message;
  }
  if (skipped.size() > kMostSkippedListed) {
    text += "\nand ";
    text += std::to_string(skipped.size() - kMostSkippedListed);
    text += " more";
  }
  return text;
}

Status run_report(const ReportRequest& request, FileSystem& files, RunObserver& observer,
                  RunSummary* summary) {
  return generate_report(request.lin_directory, request.players, request.output_path, files,
                         observer, request.options, summary);
}

DialogRun::DialogRun(ReportRequest request, Progress on_progress, Progress on_dd_progress)
    : request_(std::move(request)),
      on_progress_(std::move(on_progress)),
      on_dd_progress_(std::move(on_dd_progress)) {}

DialogRun::~DialogRun() = default;

Status DialogRun::generate() {
  summary_ = RunSummary();
  if (request_.double_dummy) {
    // Said before anything is read.
    const Status available = double_dummy_availability();
    if (!available.ok()) return available;
    analysis_ = std::make_unique<EngineAnalysis>(DdAnalysisOptions{request_.dd_cache_path, {}});
    request_.options.double_dummy = analysis_.get();
  }
  // Refused at once rather than after every file is read.
  if (!files_.output_folder_exists(request_.output_path)) {
    return Status::Error(Status::Code::kIoError, request_.output_path, kCannotOpenOutput);
  }
  const Status status = run_report(request_, files_, *this, &summary_);
  if (status.ok() && summary_.boards_counted == 0) {
    // The names seen, to help find a name typed slightly wrong.
    std::vector<NameCount> names;
    if (list_players(request_.lin_directory, files_, *this, request_.options, names).ok()) {
      no_board_warning_ = no_board_warning(request_.players.player, names, Screen::kWindow);
    }
  }
  return status;
}

void DialogRun::notice(const std::string& text, const std::string& title) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // One box for each kind of notice, however many boards raised it.
  Notice n(text, title);
  if (std::find(notices_.begin(), notices_.end(), n) == notices_.end()) {
    notices_.push_back(std::move(n));
  }
}

void DialogRun::progress(std::size_t files_read, std::size_t files_total) {
  if (on_progress_) on_progress_(files_read, files_total);
}

void DialogRun::dd_progress(std::size_t solved, std::size_t total) {
  if (on_dd_progress_) on_dd_progress_(solved, total);
}

void DialogRun::show_outcome(const Status& result, DialogView& view) {
  if (result.code() == Status::Code::kCancelled) return;
  std::vector<Notice> notices;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    notices.swap(notices_);
  }
  for (const auto& [text, title] : notices) view.show_message(text, title);
  if (!summary_.skipped.empty()) {
    view.show_message(skipped_files_text(summary_.skipped), kSkippedTitle);
  }
  if (!no_board_warning_.empty()) view.show_message(no_board_warning_, kWarningTitle);
  summary_.skipped.clear();
  no_board_warning_.clear();
  if (result.ok()) {
    if (view.show_done(kDoneText, kDoneTitle)) view.open_report(request_.output_path);
    return;
  }
  if (is_skippable(result)) {
    view.show_message(result.ToString() + "\n\n" + kSkipBrokenHint, kErrorTitle);
    return;
  }
  // Every failure of the core carries its box; one that does not still gets a readable one.
  view.show_message(result.box_text().empty() ? result.message() : result.box_text(),
                    result.box_title().empty() ? kErrorTitle : result.box_title());
}

}  // namespace dravenor
