// The report engine's entry: reads the LIN files of a folder, computes the figures for one named
// player once, and writes them as the plain-text report (the summary, the opening tables and the
// four auction trees), as an HTML page or as a JSON document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board_set.h"
#include "dd_figures.h"
#include "file_system.h"
#include "records.h"
#include "rendering.h"
#include "run_observer.h"
#include "statistics.h"
#include "status.h"
#include "text_encoding.h"

namespace dravenor {

struct ReportOptions {
  ReportFormat format = ReportFormat::kText;
  std::uint32_t min_boards = 1;  // the HTML tree leaves out nodes of fewer boards
  unsigned threads = 0;          // readers working at once; 0 picks one per processor it may use
  std::string made_at;           // when the report was made, as shown; empty: now, in UTC
  bool teams = false;            // team matches in the vugraph layout count (team_match.h)
  bool skip_bad = false;         // broken files are left out and listed instead of failing
  // Where every counted board goes as well, in the same run (".pbn" PBN, anything else CSV);
  // empty: nowhere.
  std::string boards_path;
  bool recursive = false;  // the folders below the LIN folder are read too
  // With an analysis, the HTML and JSON reports and the board export gain the double-dummy
  // figures (the text report never changes): the records are kept, and once the folder is read
  // the analysis solves their deals before anything is written. Not owned.
  DoubleDummyAnalysis* double_dummy = nullptr;
  // With an analysis, pairs events scored otherwise than in IMPs and hand files count too, each
  // board with the IMPs of its score against par (LinFile::against_par), in every format.
  bool score_vs_par = false;
};

// True when `options` ask for a double-dummy analysis that something shows: an HTML or JSON
// report or a board export, or any report scoring boards against par.
bool wants_double_dummy(const ReportOptions& options);

// The renderer of `format`, writing to `out`; the HTML and JSON ones show `g_files`' boards under
// `heading`, which both must outlive it.
std::unique_ptr<FigureSink> make_renderer(ReportFormat format, const ReportHeading& heading,
                                          const BoardSet& g_files, ReportOutput& out);

// Renders the figures of `g_files` in `format`, handing the text to `sink` in pieces. The
// odd-strain notice goes to `notices`, once.
void write_report(const BoardSet& g_files, const ReportHeading& heading, ReportFormat format,
                  Notifier& notices, const TextSink& sink);

// The reading a report in `options` needs: the boards' records for the HTML and JSON formats and
// for the board export, every card played for a PBN export.
ReadOptions reading_for(const ReportOptions& options);

// Reads the LIN files of `lin_directory` in name order and writes the report about `players` to
// `output_path` (taken as `files` takes it: the command line's "-" is standard output) in place
// of any earlier file there; the notices, the progress and the cancelling go through `observer`.
// Fails without touching the output on a folder that cannot be read, a LIN file that cannot be
// read or is malformed (unless options.skip_bad), or a cancelled run; an earlier report survives
// every failure. With options.boards_path, the board export is written the same way, as the files
// are read, and replaces its target after the report; an export that cannot be opened fails the
// run before anything is read, one that cannot be written fails it naming the export (the report
// stays written). `summary`, when
// given, receives what was read once the folder has been read, whether or not the report could then
// be written.
Status generate_report(const std::string& lin_directory, const Players& players,
                       const std::string& output_path, FileSystem& files, RunObserver& observer,
                       const ReportOptions& options = {}, RunSummary* summary = nullptr);

// The current time as the heading shows it: "2026-12-16 04:05 UTC".
std::string current_time_text();

// A name and the number of tables it was seen at.
struct NameCount {
  std::string name;
  std::uint64_t tables = 0;
};

// Every name seen at the tables that count in `lin_directory` (the records the statistics
// visit; with options.teams the team matches' tables too), in its UTF-8 spelling (the Latin-1
// and the UTF-8 spelling of a name are one name), most tables first, ties in the order of the
// names' bytes; each distinct name counts once per table, empty names not at all. Fails as
// generate_report fails to read a folder.
Status list_players(const std::string& lin_directory, FileSystem& files, RunObserver& observer,
                    const ReportOptions& options, std::vector<NameCount>& names,
                    RunSummary* summary = nullptr);

// Every LIN file of `lin_directory` (and of the folders below it with options.recursive), in the
// order they are read: its name, its file_kind ("skipped" for one that options.skip_bad left
// out) and the board records it brought (FileOutcome). Fails as list_players fails.
Status list_files(const std::string& lin_directory, FileSystem& files, RunObserver& observer,
                  const ReportOptions& options, std::vector<FileOutcome>& listed,
                  RunSummary* summary = nullptr);

// The warning for a run in which no board counted for `player`, naming three of `names` (as
// list_players orders them) with their tables: "no board found for <player>; closest names:
// <name> (<n>), ...; most tables: <name> (<n>), ...". The closest are the names that differ from
// `player` in at most a third of their characters once both are folded_for_matching, nearest
// (by edit distance) first, then by tables; the rest are the names of most tables. Either part is
// left out when it names no one, both when no name was seen. The names are put for `screen`.
std::string no_board_warning(const std::string& player, const std::vector<NameCount>& names,
                             Screen screen);

}  // namespace dravenor
