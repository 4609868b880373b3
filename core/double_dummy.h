// Double-dummy analysis with the DDS solver library: the tricks each seat takes as declarer in
// each strain (a table of 20 results), declarer's tricks after a given opening lead, and the
// North-South par score of a table. The library is an optional part of the build; without it
// every solve fails with kDoubleDummyUnavailable. Its header (and its INT8 macro) stays in
// double_dummy.cpp.
//
// The library keeps one state per process: solves from any number of DoubleDummySolver objects
// and threads are run one batch call at a time, each spread over the solver's threads by the
// library itself. Debian's library sets itself up for every processor when a program that links
// it starts (some milliseconds and megabytes each): it is linked into the programs that analyse
// only (the dravenor_dd library).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "bridge.h"
#include "deal.h"
#include "processors.h"
#include "scoring.h"
#include "status.h"

namespace dravenor {

inline constexpr const char* kDoubleDummyUnavailable =
    "double-dummy analysis is not available in this build";

// The strains in the solver's order, which is deal.h's order of the suits followed by no trump.
enum class Strain : std::uint8_t {
  kSpades = 0,
  kHearts = 1,
  kDiamonds = 2,
  kClubs = 3,
  kNoTrump = 4
};
inline constexpr int kNumStrains = 5;

// The strain a contract letter names: 'S', 'H', 'D', 'C' or 'N', in either case; nullopt for any
// other character.
std::optional<Strain> strain_of_letter(char letter);
// 'S', 'H', 'D', 'C' or 'N'.
char strain_letter(Strain strain);

// The opening leader against `declarer` (0..3): declarer's left-hand opponent.
constexpr Seat opening_leader(Seat declarer) { return (declarer + 1) % 4; }

// The tricks each seat takes as declarer in each strain when all four hands play best, seeing
// each other's cards.
struct DdTable {
  // tricks[strain][declarer], 0..13: the strain by Strain's value (spades, hearts, diamonds,
  // clubs, no trump), the declarer by Seat (North, East, South, West). This is the solver's own
  // order, so that its results are copied as they come.
  std::array<std::array<std::int8_t, 4>, kNumStrains> tricks{};

  int at(Strain strain, Seat declarer) const {
    return tricks[static_cast<int>(strain)][declarer & 3];
  }
  // By the contract's letters: -1 when `strain` names no strain or `declarer` is not 0..3.
  int at(char strain, Seat declarer) const;

  friend bool operator==(const DdTable&, const DdTable&) = default;
};

// An opening lead to solve: declarer's tricks in `strain` after the opening leader has led
// `lead`, all four hands then playing best.
struct LeadQuery {
  Deal deal;
  Strain strain = Strain::kNoTrump;
  Seat declarer = kNorth;
  Card lead = kNoCard;

  friend bool operator==(const LeadQuery&, const LeadQuery&) = default;
};

// True when each of the four hands holds 13 cards.
bool is_full_deal(const Deal& deal);

// True when `query` can be solved: a full deal, a declarer 0..3, a strain of the five and a lead
// that is a card of the opening leader's hand.
bool is_valid_lead(const LeadQuery& query);

// The par of a deal for one dealer and vulnerability.
struct ParResult {
  // North-South's score: positive when North-South are the side entitled to a plus score.
  std::int32_t ns_score = 0;
  // The par contracts as the solver writes them: "4S-NS" (either of North and South makes
  // exactly four spades), "3N-W+1" (only West, with an overtrick), "5HX-EW-2" (East-West's
  // sacrifice, doubled, two down), or the single "pass".
  std::vector<std::string> contracts;
};

// What a long solve tells its caller, and how the caller stops it. Any of the three may be empty.
// They are called from the solving thread while it holds the library: they must not solve.
struct SolveHooks {
  // Polled before each batch; true stops the solve with a kCancelled status. What the earlier
  // batches solved stays in the results (and `solved` has been told of it).
  std::function<bool()> cancelled;
  // After each batch: its results, items [begin, end) of the output, are in place. A failure
  // stops the solve with that status.
  std::function<Status(std::size_t begin, std::size_t end)> solved;
  // After each batch (and after `solved`): how many of the items are solved, of how many.
  std::function<void(std::size_t done, std::size_t total)> progress;
};

struct SolverOptions {
  // The solver's threads; 0 for available_cores(). The library takes at most one a processor.
  int threads = 0;
  // The memory the library may take for its tables, in MB; 0 for the library's own limit (up to
  // 160 MB a thread, less when the machine has less free).
  int max_memory_mb = 0;
  // Deals per batch of tables (1..kMaxTableBatch); 0 for the default of the thread count.
  std::size_t table_batch = 0;
};

class DoubleDummySolver {
 public:
  // The most the library takes in one call: tables of 40 deals, 200 leads.
  static constexpr std::size_t kMaxTableBatch = 40;
  static constexpr std::size_t kMaxLeadBatch = 200;

  // Cheap: the library is set up for `options` (SetResources) at the first solve.
  explicit DoubleDummySolver(SolverOptions options = {});
  // Gives the library's tables back to the system; the next solve sets it up again.
  ~DoubleDummySolver();
  DoubleDummySolver(const DoubleDummySolver&) = delete;
  DoubleDummySolver& operator=(const DoubleDummySolver&) = delete;

  // Ok when the solver is in the build; otherwise a kBadInput status saying
  // kDoubleDummyUnavailable.
  static Status availability();

  // The threads a solve asks for (the options' count, or available_cores()).
  int threads() const { return threads_; }
  // The deals in one batch of tables.
  std::size_t table_batch() const { return table_batch_; }

  // Solves the table of each of `deals` into the same place of `tables` (of the same size), in
  // batches of table_batch() deals. Fails on a deal that is not full (naming its index), when the
  // library fails, when cancelled and when a hook fails; the tables of the batches before stay.
  Status solve_tables(std::span<const Deal> deals, std::span<DdTable> tables,
                      const SolveHooks& hooks = {});

  // Solves declarer's tricks after each of `leads` into the same place of `tricks` (of the same
  // size), in batches of up to kMaxLeadBatch. Fails on a query that is not is_valid_lead (naming
  // its index), and as solve_tables does.
  Status solve_leads(std::span<const LeadQuery> leads, std::span<std::int8_t> tricks,
                     const SolveHooks& hooks = {});

  // The par of `table` for `dealer` (0..3) and `v` into `par`; microseconds, from any thread.
  // Fails when the solver is not available, `dealer` is not a seat or a count is not 0..13.
  static Status par(const DdTable& table, Seat dealer, Vulnerability v, ParResult& par);

 private:
  int threads_;
  int max_memory_mb_;
  std::size_t table_batch_;
};

}  // namespace dravenor
