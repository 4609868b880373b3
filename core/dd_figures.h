// The double-dummy figures of a run's boards: per board, declarer's tricks double dummy in the
// contract before the lead and after the actual lead, and the deal's par; over the boards, the
// tricks the player's side took against double dummy declaring, defending and on its opening
// leads, and the IMPs of its contracts against par, split by the declarer's role as the summary
// is. The solving itself is DoubleDummyAnalysis's (the dravenor_dd library): the core only reads
// what it found.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge.h"
#include "records.h"
#include "status.h"

namespace dravenor {

struct BoardSet;
class RunObserver;

// The tricks each seat takes as declarer in each strain: [strain][declarer], the strains spades,
// hearts, diamonds, clubs, no trump, the declarers North, East, South, West.
using DdTricks = std::array<std::array<std::int8_t, 4>, 5>;

// The strain's place in a DdTricks: S 0, H 1, D 2, C 3, N 4; -1 for any other letter.
int dd_strain_index(char strain);

// What double-dummy analysis found for one board record.
struct BoardDd {
  static constexpr std::uint32_t kNoTable = UINT32_MAX;
  std::uint32_t table = kNoTable;  // the deal's tricks: index in DdResults::tables
  std::int8_t tricks = -1;         // dd_tricks: declarer's tricks before the lead; -1 none
  std::int8_t after_lead = -1;     // dd_after_lead: after the actual opening lead; -1 none
  bool has_par = false;
  std::int32_t par_ns = 0;  // North-South's par score, where has_par
};

// The analysis of a run: one BoardDd per board record, in the records' order, and the tables of
// the distinct deals. Empty when no analysis was asked for.
struct DdResults {
  std::vector<BoardDd> boards;
  std::vector<DdTricks> tables;
  bool empty() const { return boards.empty(); }
};

// What a board's figures against double dummy are, worked out from its record and its analysis.
// Each is empty where it has no meaning: no valid deal, passed out, no lead, unknown tricks.
struct BoardDdFigures {
  std::optional<int> lead_cost;  // dd_after_lead - dd_tricks: the tricks the lead gave away
  std::optional<int> play;       // tricks - dd_after_lead (or - dd_tricks): declarer's gain
  // The IMPs, for the player's side, of the contract's double-dummy score (with dd_tricks)
  // against par, and of the actual score against par. A board passed out scores 0.
  std::optional<int> contract_imps;
  std::optional<int> score_imps;
};
BoardDdFigures board_dd_figures(const BoardRecord& record, const BoardDd& dd);

// The boards of one declarer role (or passed out), against double dummy. Every figure is a sum;
// the renderings divide.
struct DdRoleTally {
  std::int32_t boards = 0;         // boards with dd_tricks (passed out: with par)
  std::int32_t play_boards = 0;    // of those, the boards whose tricks are known
  std::int32_t play_tricks = 0;    // declarer's tricks against double dummy, summed
  std::int32_t lead_boards = 0;    // boards whose opening lead was analysed
  std::int32_t lead_tricks = 0;    // the leads' costs, summed (0 or more each)
  std::int32_t costly_leads = 0;   // leads that cost a trick or more
  std::int32_t par_boards = 0;     // boards with par
  std::int32_t contract_imps = 0;  // the player's side's IMPs of the contract against par
  std::int32_t score_boards = 0;   // boards with par and a known score
  std::int32_t score_imps = 0;     // the player's side's IMPs of its score against par

  void add(const BoardDdFigures& figures, bool contract);
};

// By the declarer's role seen from the player (Role), as the summary splits the boards, and the
// boards passed out (par against a score of 0).
struct DdSummary {
  DdRoleTally role[4];
  DdRoleTally passed_out;
};

// The summary of the boards of `g_files` that have their records and their analysis.
DdSummary compute_dd_summary(const BoardSet& g_files);

// The double-dummy analysis of a run's counted boards, which the report engine asks for when one
// is given: the tables of the distinct valid deals, the results of their leads and the par, in
// `results` (one BoardDd per record). The notices and the progress go to `observer`, which may
// cancel; a failure or a cancel fails the run.
class DoubleDummyAnalysis {
 public:
  virtual ~DoubleDummyAnalysis() = default;
  virtual Status analyse(const BoardRecords& records, RunObserver& observer,
                         DdResults& results) = 0;
  // What the last analyse did, in a line for the command line; empty when it says nothing.
  virtual std::string run_summary() const { return {}; }
};

}  // namespace dravenor
