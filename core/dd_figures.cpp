/*
 * Turns each board's record and double-dummy analysis into optional figures, then sums them by the
 * declarer's role. A figure that cannot be worked out stays empty and the tally skips it, keeping
 * a board count for each kind of sum so that an average can divide by the right number. IMPs are
 * turned to the player's side before they are summed.
 */
#include "dd_figures.h"

#include "board_set.h"
#include "scoring.h"

namespace dravenor {

int dd_strain_index(char strain) {
  switch (strain) {
    case 'S':
    case 's': return 0;
    case 'H':
    case 'h': return 1;
    case 'D':
    case 'd': return 2;
    case 'C':
    case 'c': return 3;
    case 'N':
    case 'n': return 4;
    default: return -1;
  }
}

BoardDdFigures board_dd_figures(const BoardRecord& record, const BoardDd& dd) {
  BoardDdFigures f;
  const TableResult& result = record.result;
  // North-South's side is the player's when the player sits North or South.
  const int sign = record.player_seat % 2 == 0 ? 1 : -1;
  const Vulnerability v = vulnerability_of(record.vulnerable);
  if (result.kind == TableResult::Kind::kPassedOut) {
    // The score is 0, so the difference is minus par: with par_ns 420 North-South are 420 short,
    // which the sign turns into a gain for a player sitting East or West.
    if (dd.has_par) f.contract_imps = f.score_imps = sign * imps_for_difference(-dd.par_ns);
    return f;
  }
  if (!result.is_contract() || dd.tricks < 0) return f;
  if (dd.after_lead >= 0) f.lead_cost = dd.after_lead - dd.tricks;
  // With 9 tricks before the lead, 10 after it and 9 taken, lead_cost is 1 and play is -1.
  const int reference = dd.after_lead >= 0 ? dd.after_lead : dd.tricks;
  if (result.tricks >= 0) f.play = result.tricks - reference;
  if (dd.has_par) {
    TableResult double_dummy = result;
    double_dummy.tricks = dd.tricks;
    f.contract_imps = sign * imps_for_difference(*double_dummy.score_ns(v) - dd.par_ns);
    if (const auto score = result.score_ns(v)) {
      f.score_imps = sign * imps_for_difference(*score - dd.par_ns);
    }
  }
  return f;
}

void DdRoleTally::add(const BoardDdFigures& f, bool contract) {
  if (contract) ++boards;
  if (f.play) {
    ++play_boards;
    play_tricks += *f.play;
  }
  if (f.lead_cost) {
    ++lead_boards;
    lead_tricks += *f.lead_cost;
    if (*f.lead_cost > 0) ++costly_leads;
  }
  if (f.contract_imps) {
    // A passed-out board was not counted at the top, so it counts here, once it has par.
    if (!contract) ++boards;
    ++par_boards;
    contract_imps += *f.contract_imps;
  }
  if (f.score_imps) {
    ++score_boards;
    score_imps += *f.score_imps;
  }
}

DdSummary compute_dd_summary(const BoardSet& g_files) {
  DdSummary summary;
  const BoardRecords& records = g_files.records;
  const std::vector<BoardDd>& dd = g_files.dd.boards;
  if (!g_files.has_records() || dd.size() != records.boards.size()) return summary;
  for (std::size_t i = 0; i < dd.size(); ++i) {
    const BoardRecord& r = records.boards[i];
    const BoardDdFigures f = board_dd_figures(r, dd[i]);
    // The role the summary counts the board under.
    const int role = g_files.boards[i].declarer_role;
    // The range test guards the index into role[4]; a contract with a negative role matches
    // neither branch and is left out.
    if (role >= 0 && role < 4 && r.result.is_contract() && dd[i].tricks >= 0) {
      summary.role[role].add(f, true);
    } else if (role < 0 && r.result.kind == TableResult::Kind::kPassedOut) {
      summary.passed_out.add(f, false);
    }
  }
  return summary;
}

}  // namespace dravenor
