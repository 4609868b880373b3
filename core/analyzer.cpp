#include "analyzer.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "folder_run.h"
#include "html_report.h"
#include "json_report.h"
#include "statistics.h"
#include "text_report.h"

namespace dravenor {

void write_report(const BoardSet& g_files, const ReportHeading& heading, ReportFormat format,
                  Notifier& notices, const TextSink& sink) {
  ReportOutput out(sink);
  std::unique_ptr<FigureSink> renderer;
  switch (format) {
    case ReportFormat::kText: renderer = std::make_unique<TextReport>(out); break;
    case ReportFormat::kHtml: renderer = std::make_unique<HtmlReport>(heading, out); break;
    case ReportFormat::kJson: renderer = std::make_unique<JsonReport>(heading, out); break;
  }
  compute_figures(g_files, *renderer, notices);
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

Status generate_report(const std::string& lin_directory, const std::string& player,
                       const std::string& partner, const std::string& opponent1,
                       const std::string& opponent2, const std::string& output_path,
                       Platform& platform, const ReportOptions& options, RunSummary* summary) {
  // Every file is read before the report file is touched.
  const Players players{player, partner, opponent1, opponent2};
  BoardSet g_files;
  Status status = read_folder(lin_directory, players, platform, g_files, options.threads);
  if (!status.ok()) return status;

  ReportHeading heading;
  heading.players = players;
  heading.lin_dir = platform.absolute_path(lin_directory);
  heading.files = g_files.files;
  heading.boards_counted = g_files.boards.size();
  heading.made_at = options.made_at.empty() ? current_time_text() : options.made_at;
  heading.min_boards = options.min_boards;
  const WriteMode mode =
      options.format == ReportFormat::kText ? WriteMode::kText : WriteMode::kBytes;
  status = platform.write_file(output_path, mode, [&](const TextSink& sink) {
    write_report(g_files, heading, options.format, platform, sink);
  });
  if (status.ok() && summary) *summary = g_files.summary();
  return status;
}

}  // namespace dravenor
