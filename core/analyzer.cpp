#include "analyzer.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "ascii.h"
#include "board_export.h"
#include "folder_run.h"
#include "html_report.h"
#include "json_report.h"
#include "statistics.h"
#include "text_report.h"

namespace dravenor {

namespace {

FolderOptions folder_options(const ReportOptions& options) {
  FolderOptions folder;
  folder.threads = options.threads;
  folder.reading = reading_for(options);
  folder.skip_bad = options.skip_bad;
  return folder;
}

}  // namespace

ReadOptions reading_for(const ReportOptions& options) {
  ReadOptions reading;
  reading.teams = options.teams;
  const bool exporting = !options.boards_path.empty();
  reading.keep_records = options.format != ReportFormat::kText || exporting;
  reading.keep_play =
      exporting && export_format_for_path(options.boards_path) == ExportFormat::kPbn;
  return reading;
}

void write_report(const BoardSet& g_files, const ReportHeading& heading, ReportFormat format,
                  Notifier& notices, const TextSink& sink) {
  ReportOutput out(sink);
  std::unique_ptr<FigureSink> renderer;
  switch (format) {
    case ReportFormat::kText: renderer = std::make_unique<TextReport>(out); break;
    case ReportFormat::kHtml: renderer = std::make_unique<HtmlReport>(heading, g_files, out); break;
    case ReportFormat::kJson: renderer = std::make_unique<JsonReport>(heading, g_files, out); break;
  }
  compute_figures(g_files, *renderer, notices, !heading.players.partner.empty());
}

std::string current_time_text() {
  using namespace std::chrono;
  const auto now = floor<minutes>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date(day);
  const hh_mm_ss<minutes> time(now - day);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d UTC", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()));
  return text;
}

Status generate_report(const std::string& lin_directory, const Players& players,
                       const std::string& output_path, FileSystem& files, RunObserver& observer,
                       const ReportOptions& options, RunSummary* summary) {
  FolderOptions folder = folder_options(options);
  // The board export is written as the files join the run, so that their records need not be
  // kept for it (only the HTML and JSON reports keep them), and replaces its target after the
  // report; a run that fails leaves it as it was.
  std::unique_ptr<OutputFile> export_file;
  std::unique_ptr<BoardExport> board_export;
  if (!options.boards_path.empty()) {
    Status opened = files.open_output(options.boards_path, WriteMode::kBytes, export_file);
    if (!opened.ok()) return opened;
    board_export =
        std::make_unique<BoardExport>(export_format_for_path(options.boards_path), *export_file);
    const bool keep = options.format != ReportFormat::kText;
    folder.before_merge = [&board_export, keep](BoardSet& part) {
      board_export->add(part.records);
      if (!keep) {
        part.records = BoardRecords();
      } else {
        part.records.play.clear();
        part.records.played.clear();
      }
    };
  }
  // Every file is read before the report file is touched.
  BoardSet g_files;
  Status status = read_folder(lin_directory, players, files, observer, g_files, folder);
  if (!status.ok()) return status;
  if (summary) *summary = g_files.summary();

  ReportHeading heading;
  heading.players = players;
  heading.lin_dir = files.absolute_path(lin_directory);
  heading.files = g_files.files;
  heading.boards_counted = g_files.boards.size();
  heading.made_at = options.made_at.empty() ? current_time_text() : options.made_at;
  heading.min_boards = options.min_boards;
  heading.skipped = g_files.skipped;
  const WriteMode mode =
      options.format == ReportFormat::kText ? WriteMode::kText : WriteMode::kBytes;
  status = files.write_file(output_path, mode, [&](const TextSink& sink) {
    write_report(g_files, heading, options.format, observer, sink);
  });
  if (!status.ok() || !export_file) return status;
  return export_file->commit();
}

Status list_players(const std::string& lin_directory, FileSystem& files, RunObserver& observer,
                    const ReportOptions& options, std::vector<NameCount>& names,
                    RunSummary* summary) {
  names.clear();
  FolderOptions folder = folder_options(options);
  folder.reading.keep_names = true;
  folder.reading.keep_records = folder.reading.keep_play = false;
  BoardSet g_files;
  // No one is looked for: the names are all that is wanted.
  const Status status = read_folder(lin_directory, Players{}, files, observer, g_files, folder);
  if (!status.ok()) return status;
  if (summary) *summary = g_files.summary();
  for (auto& [name, tables] : g_files.names) names.push_back({name, tables});
  // The tally is in byte order, so a stable sort by count keeps that order among ties.
  std::stable_sort(names.begin(), names.end(),
                   [](const NameCount& a, const NameCount& b) { return a.tables > b.tables; });
  return Status::Ok();
}

std::string no_board_warning(const std::string& player, const std::vector<NameCount>& names) {
  std::string warning = "no board found for " + player;
  if (names.empty()) return warning;
  const auto same_letters = [&](const std::string& name) {
    return equal_ignoring_ascii_case(name, player);
  };
  std::vector<const NameCount*> shown;
  for (const NameCount& n : names) {
    if (shown.size() < 3 && same_letters(n.name)) shown.push_back(&n);
  }
  for (const NameCount& n : names) {
    if (shown.size() < 3 && !same_letters(n.name)) shown.push_back(&n);
  }
  warning += "; most tables: ";
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (i > 0) warning += ", ";
    warning += shown[i]->name;
    warning += " (";
    warning += std::to_string(shown[i]->tables);
    warning += ")";
  }
  return warning;
}

}  // namespace dravenor
