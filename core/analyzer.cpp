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
#include "text_encoding.h"
#include "text_report.h"

namespace dravenor {

namespace {

FolderOptions folder_options(const ReportOptions& options) {
  FolderOptions folder;
  folder.threads = options.threads;
  folder.reading = reading_for(options);
  folder.skip_bad = options.skip_bad;
  folder.recursive = options.recursive;
  return folder;
}

// Gives each board counted against par the IMPs of its score against par, for the player's side,
// in its record and in the statistics' board; the number of such boards.
std::size_t score_against_par(BoardSet& g_files) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < g_files.records.boards.size() && i < g_files.dd.boards.size() &&
                          i < g_files.boards.size();
       ++i) {
    BoardRecord& r = g_files.records.boards[i];
    if (!(r.flags & BoardRecord::kAgainstPar)) continue;
    ++n;
    const std::optional<int> imps = board_dd_figures(r, g_files.dd.boards[i]).score_imps;
    r.imps = static_cast<float>(imps.value_or(0));
    g_files.boards[i].imps = r.imps;
  }
  return n;
}

}  // namespace

bool wants_double_dummy(const ReportOptions& options) {
  return options.double_dummy != nullptr && (options.format != ReportFormat::kText ||
                                             !options.boards_path.empty() || options.score_vs_par);
}

ReadOptions reading_for(const ReportOptions& options) {
  ReadOptions reading;
  reading.teams = options.teams;
  const bool exporting = !options.boards_path.empty();
  reading.score_vs_par = options.score_vs_par && options.double_dummy != nullptr;
  reading.keep_records = options.format != ReportFormat::kText || exporting || reading.score_vs_par;
  reading.keep_play =
      exporting && export_format_for_path(options.boards_path) == ExportFormat::kPbn;
  return reading;
}

std::unique_ptr<FigureSink> make_renderer(ReportFormat format, const ReportHeading& heading,
                                          const BoardSet& g_files, ReportOutput& out) {
  switch (format) {
    case ReportFormat::kText: return std::make_unique<TextReport>(out);
    case ReportFormat::kHtml: return std::make_unique<HtmlReport>(heading, g_files, out);
    case ReportFormat::kJson: return std::make_unique<JsonReport>(heading, g_files, out);
  }
  return nullptr;
}

void write_report(const BoardSet& g_files, const ReportHeading& heading, ReportFormat format,
                  Notifier& notices, const TextSink& sink) {
  ReportOutput out(sink);
  const std::unique_ptr<FigureSink> renderer = make_renderer(format, heading, g_files, out);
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
  const bool double_dummy = wants_double_dummy(options);
  // The board export is written as the files join the run, so that their records need not be
  // kept for it (only the HTML and JSON reports keep them), and replaces its target after the
  // report; a run that fails leaves it as it was.
  std::unique_ptr<OutputFile> export_file;
  std::unique_ptr<BoardExport> board_export;
  std::vector<std::string_view> waiting;  // the texts of the files merged, until written
  if (!options.boards_path.empty()) {
    Status opened = files.open_output(options.boards_path, WriteMode::kBytes, export_file);
    if (!opened.ok()) return opened;
    board_export = std::make_unique<BoardExport>(export_format_for_path(options.boards_path),
                                                 *export_file, double_dummy);
    const bool keep = options.format != ReportFormat::kText;
    // With double-dummy analysis the export waits for it, and the records are kept.
    if (!double_dummy) {
      const ExportFormat format = board_export->format();
      // Each file's text is made on the thread that read it; the merge only writes it.
      folder.after_read = [format, keep](BoardSet& part, std::string& text) {
        append_export(format, part.records, text);
        if (!keep) {
          part.records.clear();
        } else {
          part.records.play.clear();
          part.records.played.clear();
        }
      };
      // The files' texts are written some at a time, straight from where they were made.
      folder.before_merge = [&waiting](BoardSet&, std::string_view text) {
        if (!text.empty()) waiting.push_back(text);
      };
      folder.merged = [&board_export, &waiting] {
        board_export->write_all(waiting);
        waiting.clear();
      };
    }
  }
  // Every file is read before the report file is touched.
  BoardSet g_files;
  Status status = read_folder(lin_directory, players, files, observer, g_files, folder);
  if (!status.ok()) return status;
  if (summary) *summary = g_files.summary();
  if (double_dummy) {
    status = options.double_dummy->analyse(g_files.records, observer, g_files.dd);
    if (!status.ok()) return status;
    const std::size_t against_par = score_against_par(g_files);
    if (summary) summary->boards_against_par = against_par;
    if (board_export) {
      board_export->add(g_files.records, &g_files.dd);
      if (options.format == ReportFormat::kText) {
        g_files.records = BoardRecords();
        g_files.dd = DdResults();
      }
    }
  }

  ReportHeading heading;
  heading.players = players;
  heading.lin_dir = files.absolute_path(lin_directory);
  heading.files = g_files.files;
  heading.boards_counted = g_files.boards.size();
  heading.made_at = options.made_at.empty() ? current_time_text() : options.made_at;
  heading.min_boards = options.min_boards;
  heading.skipped = g_files.skipped;
  heading.not_counted = g_files.not_counted;
  heading.against_par = options.score_vs_par && double_dummy;
  if (heading.against_par) {
    for (const BoardRecord& r : g_files.records.boards) {
      if (r.flags & BoardRecord::kAgainstPar) ++heading.boards_against_par;
    }
  }
  const WriteMode mode =
      options.format == ReportFormat::kText ? WriteMode::kText : WriteMode::kBytes;
  try {
    status = files.write_file(output_path, mode, [&](const TextSink& sink) {
      write_report(g_files, heading, options.format, observer, sink);
    });
  } catch (const TreeTextLost&) {
    // The report was left unfinished, and the file it was written to discarded.
    return Status::Error(Status::Code::kIoError, output_path, kCannotWriteOutput);
  }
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

namespace {

// The number of single-character insertions, deletions and replacements that make `a` into `b`.
std::size_t edit_distance(const std::u32string& a, const std::u32string& b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

void append_names(std::string& out, const std::vector<const NameCount*>& names, Screen screen) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += for_screen(names[i]->name, screen);
    out += " (";
    out += std::to_string(names[i]->tables);
    out += ")";
  }
}

}  // namespace

Status list_files(const std::string& lin_directory, FileSystem& files, RunObserver& observer,
                  const ReportOptions& options, std::vector<FileOutcome>& listed,
                  RunSummary* summary) {
  listed.clear();
  FolderOptions folder = folder_options(options);
  folder.list_files = true;
  BoardSet g_files;
  const Status status = read_folder(lin_directory, Players{}, files, observer, g_files, folder);
  if (!status.ok()) return status;
  if (summary) *summary = g_files.summary();
  listed = std::move(g_files.listed);
  return Status::Ok();
}

std::string no_board_warning(const std::string& player, const std::vector<NameCount>& names,
                             Screen screen) {
  std::string warning = "no board found for " + for_screen(player, screen);
  if (names.empty()) return warning;
  constexpr std::size_t kShown = 3;
  // A name is close when at most a third of the characters of the longer of the two must change:
  // a letter left out or doubled, another case, an accent typed or not.
  const std::u32string typed = folded_for_matching(player);
  struct Close {
    std::size_t distance;
    const NameCount* name;
  };
  std::vector<Close> close;
  for (const NameCount& n : names) {
    const std::u32string seen = folded_for_matching(n.name);
    const std::size_t longer = std::max(typed.size(), seen.size());
    const std::size_t shorter = std::min(typed.size(), seen.size());
    if (3 * (longer - shorter) > longer) continue;  // too far apart in length alone
    const std::size_t distance = edit_distance(typed, seen);
    if (3 * distance <= longer) close.push_back({distance, &n});
  }
  // The nearest first, then the most tables; names keeps its order (most tables, then bytes)
  // among the rest.
  std::stable_sort(close.begin(), close.end(), [](const Close& a, const Close& b) {
    return a.distance < b.distance || (a.distance == b.distance && a.name->tables > b.name->tables);
  });
  std::vector<const NameCount*> closest, most;
  for (std::size_t i = 0; i < close.size() && closest.size() < kShown; ++i) {
    closest.push_back(close[i].name);
  }
  for (const NameCount& n : names) {
    if (closest.size() + most.size() == kShown) break;
    if (std::find(closest.begin(), closest.end(), &n) == closest.end()) most.push_back(&n);
  }
  if (!closest.empty()) {
    warning += "; closest names: ";
    append_names(warning, closest, screen);
  }
  if (!most.empty()) {
    warning += "; most tables: ";
    append_names(warning, most, screen);
  }
  return warning;
}

}  // namespace dravenor
