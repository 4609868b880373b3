// The report engine: finds the LIN files of a folder, reads them, tallies the boards of one named
// player and writes the report: the declaring and defending summary, the opening-call tables of
// the player, the partner and both, and an auction tree for each dealer position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bridge.h"
#include "lin_file.h"
#include "platform.h"
#include "status.h"

namespace dravenor {

// The auction trees start at this depth, so no tally looks past the first kTreeDepth calls.
inline constexpr int kTreeDepth = 8;

// What one board that counts for the player brings to the report, kept small so that a million
// boards fit in little memory.
struct CountedBoard {
  static constexpr std::uint8_t kOddStrain = 0x80;  // a bid whose strain is not C, D, H, S, N

  float imps = 0;                  // IMPs for the player's side: the board's imps x sign
  std::int8_t declarer_role = -1;  // -1 when passed out or the declarer is no seat
  std::int8_t dealer_role = -1;    // -1 when the board gave no dealer
  std::uint8_t num_calls = 0;      // the auction's length, at most kTreeDepth
  std::uint8_t calls[kTreeDepth] = {};  // call index, with kOddStrain where it applies
};

struct RunSummary {
  std::size_t files_read = 0;
  std::size_t files_not_imp_pairs = 0;  // no event line naming "IMP Pairs"
  std::size_t boards_counted = 0;       // boards at which the player sat, as the filter asks
};

// The boards of one report in visiting order: file by file, board by board.
struct BoardSet {
  std::vector<CountedBoard> boards;
  std::size_t files = 0;
  std::size_t files_not_imp_pairs = 0;

  // Appends the boards of `file` that count for the player (seat not 4), records 0 to
  // num_boards - 1 as far as they exist.
  void add(const LinFile& file);
  void append(const BoardSet& other);
  RunSummary summary() const;
};

// The report text for `g_files`. Notices are passed to `notices` once per distinct text and
// title, in the order the report meets them.
std::string write_report(const BoardSet& g_files, Notifier& notices);
// The same text, handed to `sink` in pieces.
void write_report(const BoardSet& g_files, Notifier& notices, const TextSink& sink);

// The three sections, each appended to `report`.
void write_summary(const BoardSet& g_files, std::string& report);
void write_opening_tables(const BoardSet& g_files, std::string& report, Notifier& notices);
void write_auction_trees(const BoardSet& g_files, std::string& report, Notifier& notices);

struct ReportOptions {
  unsigned threads = 0;  // readers working at once; 0 picks one per processor core
};

// Reads the LIN files of `lin_directory` into `g_files` in name order (ASCII letters compared as
// upper case, ties broken by the plain name). Fails on a folder that cannot be read, a LIN file
// that cannot be read or is malformed (the first such file in that order), or a cancelled run.
Status read_folder(const std::string& lin_directory, const Players& players, Platform& platform,
                   BoardSet& g_files, const ReportOptions& options = {});

// Reads the LIN files of `lin_directory` in name order (ASCII letters compared as upper case,
// ties broken by the plain name) and builds the report text. Fails without a report on a folder
// that cannot be read, a LIN file that cannot be read or is malformed, or a cancelled run.
Status build_report(const std::string& lin_directory, const Players& players, Platform& platform,
                    std::string& report, RunSummary* summary = nullptr,
                    const ReportOptions& options = {});

// build_report, then the report written to `output_path` (relative paths are taken in the LIN
// folder) in place of any earlier file there. An earlier report survives every failure.
Status generate_report(const std::string& lin_directory, const std::string& player,
                       const std::string& partner, const std::string& opponent1,
                       const std::string& opponent2, const std::string& output_path,
                       Platform& platform, RunSummary* summary = nullptr,
                       const ReportOptions& options = {});

// The order in which the files of a folder are read.
bool lin_name_less(const std::string& a, const std::string& b);

}  // namespace dravenor
