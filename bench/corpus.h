// The benchmark and example corpus: LIN files of IMP pairs sessions, each one 12-board session of
// a named player with a steady partner against changing opponents, or team matches in the
// vugraph layout. Deals are shuffled, auctions
// come from a small natural bidding system (strong 2C, 1NT with Stayman and transfers, overcalls,
// takeout, negative and penalty doubles, alerts), the play is legal card by card and sometimes
// ends in a claim, and each board's result and cross-IMP score agree with its final contract.
// Everything follows from the seed: the same seed gives the same bytes on every platform.
//
// The generator uses the standard library only, so that the corpus does not depend on the code
// it is used to measure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dravenor::corpus {

inline constexpr int kBoardsPerFile = 12;

class Generator {
 public:
  // `player` and `partner` must be different, non-empty and hold no '|', ',' or line end.
  Generator(std::uint64_t seed, std::string player, std::string partner);

  // The text of file `index` (counted from 0). Each file is made from its own random stream, so
  // any file can be made without the ones before it.
  std::string file_text(std::uint64_t index) const;

  // The text of team match `index`: a 12-board segment in the vugraph layout, the player and
  // the partner at one table of their team, team-mates at the other, each board played in both
  // rooms with its own auction and play, and no IMPs in the file (they follow from the results).
  std::string team_file_text(std::uint64_t index) const;

  // The name of file `index` in a corpus of `files` files: T00001.lin, T00002.lin, ..., with
  // more digits when needed, so that the names sort in file order.
  static std::string file_name(std::uint64_t index, std::uint64_t files);

 private:
  std::uint64_t seed_;
  std::string player_;
  std::string partner_;
  std::vector<std::string> opponents_;  // at most eight characters each
};

}  // namespace dravenor::corpus
