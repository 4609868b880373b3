// The boards of one report run, each reduced to what the statistics read from it, in visiting
// order: file by file in name order, board by board.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bridge.h"
#include "dd_figures.h"
#include "records.h"

namespace dravenor {

// The auction trees start at this depth, so no tally looks past the first kTreeDepth calls.
inline constexpr int kTreeDepth = 8;

// What one board that counts for the player brings to the report, kept small so that a million
// boards fit in little memory.
struct CountedBoard {
  static constexpr std::uint8_t kOddStrain = 0x80;  // a bid whose strain is not C, D, H, S, N
  static constexpr std::uint8_t kIndexMask = 0x3F;

  float imps = 0;                       // IMPs for the player's side: the board's imps x sign
  std::int8_t declarer_role = -1;       // -1 when passed out or the declarer is no seat
  std::int8_t dealer_role = -1;         // -1 when the board gave no dealer
  std::uint8_t num_calls = 0;           // the auction's length, at most kTreeDepth
  std::uint8_t calls[kTreeDepth] = {};  // call index, with kOddStrain where it applies
};

// How many files of each kind a run read.
struct FileCounts {
  std::size_t read = 0;
  std::size_t imp_pairs = 0;     // an event line naming "IMP Pairs"
  std::size_t team_matches = 0;  // read as a team match
  std::size_t against_par = 0;   // files whose boards count against par (LinFile::against_par)
  std::size_t other() const { return read - imp_pairs - team_matches - against_par; }
};

// A file a run left out, and why.
struct SkippedFile {
  std::string file;
  std::string message;
};

// A file of a run and what it was: its name (its path below the LIN folder), its file_kind (or
// "skipped"), and the board records the statistics visit in it (a team match's tables).
struct FileOutcome {
  std::string file;
  std::string kind;
  std::size_t boards = 0;
};

// What a run read, as the command line's last lines tell it.
struct RunSummary {
  FileCounts files;
  std::size_t boards_counted = 0;  // boards at which the player sat, as the filter asks
  std::vector<SkippedFile> skipped;
  std::size_t boards_against_par = 0;  // of the boards counted, those scored against par
};

// Where a counted board with a call of an odd strain comes from, so that its notice can say so.
struct OddStrainOrigin {
  std::uint32_t board = 0;  // its index in BoardSet::boards
  std::uint32_t file = 0;   // its file's index in BoardSet::odd_files
  std::int32_t number = 0;  // its board number in that file
};

// How many tables each name was seen at, by the name's UTF-8 spelling (as_utf8).
using NameTally = std::map<std::string, std::uint64_t>;

// A counted board whose cards are not 52 different ones, so that its notice can say where.
struct InvalidDeal {
  std::uint32_t record = 0;  // its index in BoardSet::records
  std::uint32_t file = 0;    // its file's index in BoardSet::invalid_deal_files
  std::int32_t number = 0;   // its board number in its file
};

// The notice of a counted board whose cards are not a deal.
inline constexpr const char* kInvalidDealText = "the deal is not 52 different cards";
inline constexpr const char* kWarningTitle = "Warning";

struct BoardSet {
  std::vector<CountedBoard> boards;
  FileCounts files;
  std::vector<SkippedFile> skipped;          // files left out, in name order
  std::vector<FileOutcome> not_counted;      // files read that brought no board, in name order
  std::vector<FileOutcome> listed;           // every file, in name order, where the run lists them
  std::vector<OddStrainOrigin> odd_strains;  // in board order
  std::vector<std::string> odd_files;
  NameTally names;  // the names of the visited records, where the reading kept them
  // The counted boards' records, one for each of `boards`, where the reading kept them.
  BoardRecords records;
  std::vector<InvalidDeal> invalid_deals;       // in record order
  std::vector<std::string> invalid_deal_files;  // as messages name them
  // The double-dummy analysis of the records, where the run asked for one (after the reading).
  DdResults dd;

  // Appends the boards of `file` (known in messages as `path`, or by its own name when that is
  // empty) that count for the player (seat not 4), records 0 to num_boards - 1 as far as they
  // exist, with their BoardRecords where the file kept its extras; counts the file and, where it
  // has them and the records were not asked for, the names at its visited records, each
  // distinct name (same_text) once per table. A file that brings no boards (brings_boards) joins
  // not_counted, with its file_kind as the reason.
  void add(const LinFile& file, const std::string& path = {});
  // Appends everything of `other`, which is left empty (clear).
  void append(BoardSet&& other);
  // Empties the set, keeping the storage of its lists for the next boards (a reading thread's
  // part is emptied so from file to file, allocating nothing). A new member is emptied here too.
  void clear();
  // Makes room for the boards of `files_total` files, judging by the files added so far, so
  // that the boards and their records do not grow by doubling: a doubling holds the old and the
  // new storage for a moment, three times what is kept.
  void expect_files(std::size_t files_total);
  RunSummary summary() const { return {files, boards.size(), skipped}; }
  // The origin of board `index`, which has a call of an odd strain.
  const OddStrainOrigin* odd_strain_origin(std::uint32_t index) const;
  // Whether every board has its record (as when the reading kept them, or there are none).
  bool has_records() const { return records.boards.size() == boards.size(); }

 private:
  void add_record(const LinFile& file, std::size_t h, const std::string& path, float imps);
  std::size_t first_record_ = 0;  // while a file is added: its first counted board
  std::size_t last_record_ = 0;   // while a file is added: the board of its last record
};

}  // namespace dravenor
