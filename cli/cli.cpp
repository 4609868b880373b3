/*
 * Turns a command line into one of three runs over a folder of LIN files: a list of the files, a
 * list of the players, or a report. Options are parsed first, then checked against each other,
 * then double-dummy analysis is confirmed to be available, and only then does a run start. What
 * was asked for goes to the output stream or the named file, while errors, progress and closing
 * remarks go to the error stream. The runs call back into an observer, which draws the progress
 * bar at once but holds warnings until the report run is over.
 */
#include "cli.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "analyzer.h"
#include "double_dummy.h"
#include "file_system.h"
#include "run_observer.h"
#include "text_encoding.h"
#include "version.h"

namespace dravenor {

namespace {

constexpr const char* kProgram = "dravenor-report";

// A notice's one-line form for a terminal: internal messages whose text is only "Error" are
// described by their title.
std::string describe_notice(const std::string& text, const std::string& title) {
  if (text == "Error") return title;
  // These titles add nothing to a line that is printed after "warning: ". Any other title is kept:
  // the text "Bad call" titled "Auction" becomes "Bad call (Auction)".
  if (title.empty() || title == "ERROR" || title == "Warning") return text;
  return text + " (" + title + ")";
}

// The most warnings printed one by one; a count says how many more there were.
constexpr std::size_t kMostWarnings = 20;

// The real file system, with "-" naming standard output.
class CliFileSystem : public SystemFileSystem {
 public:
  explicit CliFileSystem(std::ostream& out) : out_(out) {}

  // Standard output gets the bytes, whatever the format.
  Status write_file(const std::string& path, WriteMode mode, const TextProducer& produce) override {
    if (path != "-") return SystemFileSystem::write_file(path, mode, produce);
    produce([&](std::string_view piece) { out_ << piece; });
    // Flushing comes before the test, since a full disk or closed pipe may only show once the
    // buffered bytes are really written.
    out_.flush();
    if (!out_) return Status::Error(Status::Code::kIoError, "-", kCannotWriteOutput);
    return Status::Ok();
  }

  // A text that comes in pieces (the board export) goes to standard output as it comes, as a
  // pipe is written in place.
  Status open_output(const std::string& path, WriteMode mode,
                     std::unique_ptr<OutputFile>& output) override {
    if (path != "-") return SystemFileSystem::open_output(path, mode, output);
    output = std::make_unique<StandardOutput>(out_);
    return Status::Ok();
  }

 private:
  // Borrows the stream, which must outlive it. write reports nothing itself: a failed stream stays
  // failed, so commit still finds an error made by an earlier piece.
  class StandardOutput : public OutputFile {
   public:
    explicit StandardOutput(std::ostream& out) : out_(out) {}
    void write(std::string_view piece) override { out_ << piece; }
    Status commit() override {
      out_.flush();
      if (!out_) return Status::Error(Status::Code::kIoError, "-", kCannotWriteOutput);
      return Status::Ok();
    }

   private:
    std::ostream& out_;
  };

  std::ostream& out_;
};

// Set by SIGINT while a double-dummy analysis may run, which then stops between two batches.
std::atomic<bool> g_interrupted{false};

// Only stores to the flag, as little else is allowed inside a signal handler. The run learns of it
// through CliObserver::cancelled.
extern "C" void on_interrupt(int) { g_interrupted = true; }

// SIGINT cancels the run instead of killing it while this lives, so that the solved deals are
// stored and no report is written.
class InterruptGuard {
 public:
  InterruptGuard() {
    // Cleared before the handler is installed: an interrupt left from an earlier run in this
    // process must not cancel this one, and clearing afterwards could lose a Ctrl-C that had just
    // come.
    g_interrupted = false;
    previous_ = std::signal(SIGINT, on_interrupt);
  }
  // If installing the handler failed, previous_ holds SIG_ERR, which is no handler to put back, so
  // the default action is set instead.
  ~InterruptGuard() { std::signal(SIGINT, previous_ == SIG_ERR ? SIG_DFL : previous_); }
  // A copy would put the earlier handler back a second time, perhaps while the first guard is
  // still in use.
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  void (*previous_)(int);
};

// True when `err` is the process's standard error and that is a terminal.
bool is_terminal(const std::ostream& err) {
  // A caller may pass any stream, such as a string stream. Only the address shows that the
  // descriptor tested below belongs to the stream that will be written.
  if (&err != &std::cerr) return false;
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

// The notices kept as the warning lines of standard error, each distinct line once, in the order
// they came.
class CliObserver : public RunObserver {
 public:
  explicit CliObserver(std::ostream& err, bool terminal = false) : err_(err), terminal_(terminal) {}

  bool cancelled() override { return g_interrupted; }

  // On a terminal, a bar: the deals solved, of how many, and the time left at the pace so far.
  void dd_progress(std::size_t solved, std::size_t total) override {
    using Clock = std::chrono::steady_clock;
    // The call with nothing solved starts the clock, so an analysis must begin with one for the
    // time left to be right.
    if (solved == 0) started_ = Clock::now();
    if (!terminal_ || total == 0) return;
    constexpr std::size_t kWidth = 30;
    // Rounds down, so the bar is full only at the end: 50 of 200 deals give 50 * 30 / 200 = 7
    // marks and 23 dots. solved must not exceed total, or the unsigned count of dots would wrap
    // round.
    const std::size_t filled = solved * kWidth / total;
    std::string line = "\r" + std::string(kProgram) + ": double dummy [" +
                       std::string(filled, '#') + std::string(kWidth - filled, '.') + "] " +
                       std::to_string(solved) + "/" + std::to_string(total) + " deals";
    if (solved > 0 && solved < total) {
      const double spent = std::chrono::duration<double>(Clock::now() - started_).count();
      // Time per solved deal times the deals left, rounded to the nearest second. With 50 of 200
      // solved in 20 s it is 20 / 50 * 150 = 60, shown as "1 min 0 s left".
      const auto left = static_cast<long long>(spent / solved * (total - solved) + 0.5);
      line += ", " + std::to_string(left / 60) + " min " + std::to_string(left % 60) + " s left";
    }
    // The carriage return moves back without erasing, so these blanks cover up to four characters
    // left over when the line shrinks, as when 10 s becomes 9 s.
    line += "    ";
    err_ << line << (solved == total ? "\n" : "") << std::flush;
    // The last call has ended its line itself, so end_bar then has nothing to add.
    bar_open_ = solved < total;
  }

  // Ends a bar left open by a cancel or a failure.
  void end_bar() {
    if (bar_open_) err_ << "\n";
    bar_open_ = false;
  }

  void notice(const std::string& text, const std::string& title) override {
    warn(describe_notice(text, title));
  }
  void notice_at(const std::string& file, std::int64_t board, const std::string& text,
                 const std::string& title) override {
    warn(file + ": board " + std::to_string(board) + ": " + describe_notice(text, title));
  }

  // Prints the warnings, the first kMostWarnings of them line by line.
  void print_warnings() {
    for (std::size_t i = 0; i < warnings_.size() && i < kMostWarnings; ++i) {
      err_ << kProgram << ": warning: " << warnings_[i] << "\n";
    }
    // With 25 distinct warnings, 20 are printed and this line counts the other 5.
    if (warnings_.size() > kMostWarnings) {
      err_ << kProgram << ": warning: " << warnings_.size() - kMostWarnings
           << " more warnings not shown\n";
    }
    // seen_ is kept, so a line already printed is not collected again by this observer.
    warnings_.clear();
  }

 private:
  void warn(std::string line) {
    // The set takes a copy and the vector the original. The set finds repeats, while the vector
    // keeps the order of arrival, which a sorted set would lose.
    if (seen_.insert(line).second) warnings_.push_back(std::move(line));
  }

  std::ostream& err_;
  bool terminal_ = false;
  bool bar_open_ = false;
  std::chrono::steady_clock::time_point started_;
  std::vector<std::string> warnings_;
  std::set<std::string> seen_;
};

// `text` as one field of a line of tab-separated fields: each control character (a tab, a line
// end) as '?'.
std::string one_field(std::string text) {
  for (char& c : text) {
    // Where char is signed, the bytes of a UTF-8 letter are negative and would pass for control
    // characters without the cast.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

void print_skipped(const std::vector<SkippedFile>& skipped, std::ostream& err) {
  for (const SkippedFile& s : skipped) {
    err << kProgram << ": skipped " << s.file << ": " << s.message << "\n";
  }
}

// What the run read: "N files read, M not IMP pairs events", with the team matches and the
// files skipped where there can be any.
std::string files_read(const RunSummary& summary, const ReportOptions& options) {
  // For example "12 files read, 1 files skipped, 3 not IMP pairs events".
  std::string text = std::to_string(summary.files.read) + " files read, ";
  if (!summary.skipped.empty()) text += std::to_string(summary.skipped.size()) + " files skipped, ";
  if (options.teams) {
    text += std::to_string(summary.files.team_matches) + " team matches, " +
            std::to_string(summary.files.other()) + " not IMP pairs events or team matches";
  } else {
    text += std::to_string(summary.files.other()) + " not IMP pairs events";
  }
  if (options.score_vs_par) {
    text += ", " + std::to_string(summary.files.against_par) + " counted against par";
  }
  return text;
}

}  // namespace

// Looks at the raw arguments without parsing them, so it also answers true for "--dd=false" or for
// "--dd" given as another option's value. "--dd-cache" alone does not count. run_cli does not rely
// on it and goes by the parsed flags.
bool asks_for_double_dummy(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg == "--dd" || arg.rfind("--dd=", 0) == 0 || arg == "--score-vs-par" ||
        arg.rfind("--score-vs-par=", 0) == 0) {
      return true;
    }
  }
  return false;
}

// Returns 0 on success, which includes help and version, 1 when a run fails or double dummy is
// unavailable, and 2 for a bad command line. double_dummy may be null, in which case a run that
// needs the analysis is refused.
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const CliDoubleDummy* double_dummy) {
  CLI::App app{
      "Writes a statistics report about one player in the IMP pairs events (with --teams, the "
      "team matches too) of a folder of LIN hand-record files: IMPs won declaring and defending, "
      "the opening calls of the player and the partner, and an auction tree per dealer "
      "position.",
      kProgram};
  app.set_version_flag("--version", std::string(kProgram) + " " + kVersion);
  std::string lin_dir, output, format_name;
  Players players;
  std::vector<std::string> opponents;
  ReportOptions options;
  bool list = false, list_files_wanted = false, dd = false;
  std::string dd_cache;
  app.add_option("--lin-dir", lin_dir, "Folder of the LIN files to read")->required();
  // Not marked as required, because the two lists do without it. The pointer is kept so that its
  // count can be checked once the mode is known, as with --output.
  CLI::Option* player_option = app.add_option(
      "--player", players.player, "The player whose statistics are wanted (required for a report)");
  app.add_option("--partner", players.partner, "Count only boards played with this partner");
  // Each --opponent takes one name and the repeats are gathered, so a third one gets through the
  // parser and is refused by the size check after it.
  app.add_option("--opponent", opponents,
                 "Count only boards played against this opponent (at most twice)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  CLI::Option* output_option =
      app.add_option("--output", output,
                     "The report file to write, or - for standard output (required for a report)");
  app.add_option("--format", format_name,
                 "text, html or json; without it, a name ending in .html or .htm gives HTML, "
                 ".json JSON, anything else text")
      ->check(CLI::IsMember({"text", "html", "json"}));
  app.add_option("--min-boards", options.min_boards,
                 "Leave out of the HTML auction trees the nodes of fewer boards (default 1)")
      ->check(CLI::Range(std::uint32_t{1}, UINT32_MAX));
  app.add_option("--boards", options.boards_path,
                 "Write every counted board to this file as well, in the same run: PBN for a name "
                 "ending in .pbn, CSV for any other (- for standard output)");
  app.add_flag(
      "--dd", dd,
      "Analyse every counted board double dummy: the HTML and JSON reports and the --boards "
      "export gain the tricks and par (the text report does not change); results are kept in "
      "a cache, so the next run solves only new deals. Ctrl-C stops it, keeping what was solved");
  app.add_flag("--score-vs-par", options.score_vs_par,
               "Count pairs events scored otherwise than in IMPs (match points) and hand files "
               "too, each board with the IMPs of its score against par (analyses the boards as "
               "--dd does)");
  app.add_option("--dd-cache", dd_cache,
                 "The double-dummy cache file (default $XDG_CACHE_HOME/dravenor/dd.sqlite3, else "
                 "~/.cache/dravenor/dd.sqlite3; on Windows %LOCALAPPDATA%\\dravenor\\dd.sqlite3)");
  app.add_flag("--teams", options.teams,
               "Count team matches (vugraph files of two rooms), their IMPs worked out from "
               "both rooms' results");
  app.add_flag("--skip-bad", options.skip_bad,
               "Leave out, and list, the files that cannot be read or are malformed, instead of "
               "stopping at the first");
  app.add_flag("--recursive", options.recursive,
               "Read the LIN files in the folders below --lin-dir too (links to folders are not "
               "followed); each file is then named by its path below --lin-dir");
  CLI::Option* list_players_option =
      app.add_flag("--list-players", list,
                   "Instead of a report, list every name seen at the tables that count, with the "
                   "number of tables (needs only --lin-dir)");
  app.add_flag("--list-files", list_files_wanted,
               "Instead of a report, list every LIN file read, one line each: its kind (imp-pairs, "
               "team-match, skipped, or why it counts no board: other-scoring:<what its event "
               "line names>, no-event-line, no-results), the board records read from it, and "
               "its path below --lin-dir (needs only --lin-dir)")
      ->excludes(list_players_option);

  // CLI11 takes its arguments from the back of the vector, so they are handed over in reverse.
  // They must not include the program's name, which would be read as a stray argument.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
    // From here list means either kind of list, so the branch for files has to be tested before
    // the one for players.
    list = list || list_files_wanted;
    // The checks below throw CLI11's own errors, so that they are reported and turned into an exit
    // status in the same place as parsing errors.
    if (!list && player_option->count() == 0) throw CLI::RequiredError("--player");
    if (!list && output_option->count() == 0) throw CLI::RequiredError("--output");
    // An option given as an empty string still counts as given, so emptiness needs its own test.
    if (!list && players.player.empty()) {
      throw CLI::ValidationError("--player", "the player's name must not be empty");
    }
    if (opponents.size() > 2)
      throw CLI::ValidationError("--opponent", "may be given at most twice");
    if (!list && output.empty()) {
      throw CLI::ValidationError("--output", "the report file must be named");
    }
    if (app.count("--dd-cache") > 0 && !dd && !options.score_vs_par) {
      throw CLI::ValidationError("--dd-cache", "needs --dd or --score-vs-par");
    }
    if (app.count("--boards") > 0 && options.boards_path.empty()) {
      throw CLI::ValidationError("--boards", "the board file must be named");
    }
    // Compares the names as typed. This also refuses "-" for both, which would mix the report and
    // the boards on standard output.
    if (!options.boards_path.empty() && options.boards_path == output) {
      throw CLI::ValidationError("--boards", "must name another file than --output");
    }
  } catch (const CLI::ParseError& e) {
    // Help and version requests arrive here as exceptions too, with code 0 and their text sent to
    // out. CLI11's various error codes all become 2.
    const int code = app.exit(e, out, err);
    return code == 0 ? 0 : 2;
  }
  if (!opponents.empty()) players.opponent1 = opponents[0];
  if (opponents.size() > 1) players.opponent2 = opponents[1];
  if (format_name.empty() || !parse_report_format(format_name, options.format)) {
    // Standard output has no name ending to judge by, so it gets text unless --format says
    // otherwise.
    options.format = output == "-" ? ReportFormat::kText : format_for_path(output);
  }

  // Scoring against par needs the par, which the analysis gives.
  if (options.score_vs_par) dd = true;
  if (dd) {
    // Said before anything is read.
    const Status available =
        double_dummy ? double_dummy->availability()
                     : Status::Error(Status::Code::kBadInput, "", kDoubleDummyUnavailable);
    if (!available.ok()) {
      err << kProgram << ": " << available.message() << "\n";
      return 1;
    }
  }

  CliFileSystem files(out);
  CliObserver observer(err, dd && is_terminal(err));
  RunSummary summary;
  if (list_files_wanted) {
    std::vector<FileOutcome> listed;
    const Status status = list_files(lin_dir, files, observer, options, listed, &summary);
    // Printed before the status is looked at, so that files skipped ahead of a failure are still
    // named.
    print_skipped(summary.skipped, err);
    if (!status.ok()) {
      err << kProgram << ": " << status.ToString() << "\n";
      return 1;
    }
    for (const FileOutcome& f : listed) {
      // The kind can carry words from a file's event line, so it is made one field and then fitted
      // to the terminal. The path only has its control characters replaced, which keeps each file
      // on one line of three fields.
      out << for_screen(one_field(f.kind), Screen::kTerminal) << '\t' << f.boards << '\t'
          << one_field(f.file) << '\n';
    }
    out.flush();
    return out ? 0 : 1;
  }
  if (list) {
    std::vector<NameCount> names;
    const Status status = list_players(lin_dir, files, observer, options, names, &summary);
    print_skipped(summary.skipped, err);
    if (!status.ok()) {
      err << kProgram << ": " << status.ToString() << "\n";
      return 1;
    }
    for (const NameCount& n : names) {
      out << n.tables << '\t' << for_screen(n.name, Screen::kTerminal) << '\n';
    }
    out.flush();
    return out ? 0 : 1;
  }

  std::unique_ptr<DoubleDummyAnalysis> analysis;
  std::unique_ptr<InterruptGuard> interrupts;
  if (dd) {
    // double_dummy cannot be null here, since the availability check has already returned in that
    // case. options only borrows the analysis, which stays owned here because its summary is read
    // after the report.
    analysis = double_dummy->make(dd_cache);
    options.double_dummy = analysis.get();
    interrupts = std::make_unique<InterruptGuard>();
  }
  const Status status =
      generate_report(lin_dir, players, output, files, observer, options, &summary);
  // Gives Ctrl-C its earlier effect back as soon as the report run ends, so the name listing below
  // can be interrupted in the usual way.
  interrupts.reset();
  // Must come before anything else is written to err, or the next message would continue the line
  // of an unfinished bar.
  observer.end_bar();
  print_skipped(summary.skipped, err);
  observer.print_warnings();
  if (!status.ok()) {
    err << kProgram << ": " << status.ToString() << "\n";
    return 1;
  }
  if (summary.boards_counted == 0) {
    // The names seen, to help find a name typed slightly wrong.
    std::vector<NameCount> names;
    // Reads the folder a second time, only when no board counted. A failure here just drops the
    // hint: the report is already written and the exit status stays 0. Notices raised by this pass
    // are not printed.
    if (list_players(lin_dir, files, observer, options, names).ok()) {
      err << kProgram << ": warning: " << no_board_warning(players.player, names, Screen::kTerminal)
          << "\n";
    }
  }
  const std::string written_to = output == "-" ? "standard output" : files.absolute_path(output);
  // Goes to err so that with "-" standard output holds nothing but the report.
  err << kProgram << ": wrote " << written_to << ": " << files_read(summary, options) << ", "
      << summary.boards_counted << " boards counted for "
      << for_screen(players.player, Screen::kTerminal);
  if (options.score_vs_par)
    err << ", " << summary.boards_against_par << " of them scored against par";
  err << "\n";
  // dd is tested first because analysis is null without it.
  if (dd && wants_double_dummy(options) && !analysis->run_summary().empty()) {
    err << kProgram << ": double dummy: " << analysis->run_summary() << "\n";
  }
  return 0;
}

}  // namespace dravenor
