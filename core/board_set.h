// The boards of one report run, each reduced to what the statistics read from it, in visiting
// order: file by file in name order, board by board.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bridge.h"
#include "lin_file.h"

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
  std::size_t other() const { return read - imp_pairs - team_matches; }
};

// A file a run left out, and why.
struct SkippedFile {
  std::string file;
  std::string message;
};

// What a run read, as the command line's last line tells it.
struct RunSummary {
  FileCounts files;
  std::size_t boards_counted = 0;  // boards at which the player sat, as the filter asks
};

struct BoardSet {
  std::vector<CountedBoard> boards;
  FileCounts files;

  // Appends the boards of `file` that count for the player (seat not 4), records 0 to
  // num_boards - 1 as far as they exist, and counts the file.
  void add(const LinFile& file);
  // Appends the boards and counts of `other`, which is left empty.
  void append(BoardSet&& other);
  RunSummary summary() const { return {files, boards.size()}; }
};

}  // namespace dravenor
