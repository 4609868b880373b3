#include "double_dummy.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "ascii.h"

#ifdef DRAVENOR_HAVE_DDS
#include <dds/dll.h>
#endif

namespace dravenor {

std::optional<Strain> strain_of_letter(char letter) {
  switch (ascii_upper(letter)) {
    case 'S': return Strain::kSpades;
    case 'H': return Strain::kHearts;
    case 'D': return Strain::kDiamonds;
    case 'C': return Strain::kClubs;
    case 'N': return Strain::kNoTrump;
    default: return std::nullopt;
  }
}

char strain_letter(Strain strain) { return "SHDCN"[static_cast<int>(strain) % kNumStrains]; }

int DdTable::at(char strain, Seat declarer) const {
  const std::optional<Strain> s = strain_of_letter(strain);
  if (!s || declarer < 0 || declarer > 3) return -1;
  return at(*s, declarer);
}

bool is_full_deal(const Deal& deal) {
  int count[4] = {};
  for (Card c = 0; c < 52; ++c) ++count[deal.owner(c)];
  return count[0] == 13 && count[1] == 13 && count[2] == 13 && count[3] == 13;
}

bool is_valid_lead(const LeadQuery& query) {
  return query.declarer >= 0 && query.declarer <= 3 &&
         static_cast<int>(query.strain) < kNumStrains && query.lead < 52 &&
         is_full_deal(query.deal) && query.deal.owner(query.lead) == opening_leader(query.declarer);
}

namespace {

// Deals a batch of tables holds by default: enough (deal, strain) tasks for each thread that the
// last ones of a batch leave the other threads idle only briefly, and few enough that cancelling
// waits for little. See docs/performance.md for the measurements behind it.
std::size_t default_table_batch(int threads) {
  return std::clamp<std::size_t>(4 * static_cast<std::size_t>(threads), 8,
                                 DoubleDummySolver::kMaxTableBatch);
}

Status solver_error(std::string message) {
  return Status::Error(Status::Code::kBadInput, "", "double-dummy solver: " + message);
}

Status cancelled_status() {
  return Status::Error(Status::Code::kCancelled, "", "The double-dummy analysis was cancelled.");
}

}  // namespace

DoubleDummySolver::DoubleDummySolver(SolverOptions options)
    : threads_(options.threads > 0 ? options.threads : available_cores()),
      max_memory_mb_(std::max(0, options.max_memory_mb)),
      table_batch_(options.table_batch > 0 ? std::min(options.table_batch, kMaxTableBatch)
                                           : default_table_batch(threads_)) {}

#ifndef DRAVENOR_HAVE_DDS

DoubleDummySolver::~DoubleDummySolver() = default;

Status DoubleDummySolver::availability() {
  return Status::Error(Status::Code::kBadInput, "", kDoubleDummyUnavailable);
}

Status DoubleDummySolver::solve_tables(std::span<const Deal>, std::span<DdTable>,
                                       const SolveHooks&) {
  return availability();
}

Status DoubleDummySolver::solve_leads(std::span<const LeadQuery>, std::span<std::int8_t>,
                                      const SolveHooks&) {
  return availability();
}

Status DoubleDummySolver::par(const DdTable&, Seat, Vulnerability, ParResult&) {
  return availability();
}

#else  // DRAVENOR_HAVE_DDS

namespace {

std::string error_text(int code) {
  char text[80] = {};
  ErrorMessage(code, text);
  return std::string(text) + " (" + std::to_string(code) + ")";
}

// The library's state is one per process: one batch call at a time, and the threads and memory
// it was last set up for. After FreeMemory it must be set up again before it solves.
std::mutex solver_mutex;
int configured_threads = 0;  // 0: not set up
int configured_memory_mb = 0;

// Sets the library up for `threads` and `memory_mb` unless it already is. Needs solver_mutex.
void configure(int threads, int memory_mb) {
  if (configured_threads == threads && configured_memory_mb == memory_mb) return;
  SetResources(memory_mb, threads);
  configured_threads = threads;
  configured_memory_mb = memory_mb;
}

// The solver's description of the hands: per hand and suit, bit r set for each rank r (2..14)
// held, which is Deal::holding's form.
template <typename Cards>
void fill_hands(const Deal& deal, Cards& cards) {
  for (Seat h = 0; h < 4; ++h) {
    for (int s = 0; s < 4; ++s) cards[h][s] = deal.holding(h, s);
  }
}

}  // namespace

DoubleDummySolver::~DoubleDummySolver() {
  std::lock_guard<std::mutex> lock(solver_mutex);
  if (configured_threads == 0) return;
  FreeMemory();
  configured_threads = 0;
}

Status DoubleDummySolver::availability() { return Status::Ok(); }

Status DoubleDummySolver::solve_tables(std::span<const Deal> deals, std::span<DdTable> tables,
                                       const SolveHooks& hooks) {
  if (tables.size() != deals.size()) return solver_error("one table is needed for each deal");
  for (std::size_t i = 0; i < deals.size(); ++i) {
    if (!is_full_deal(deals[i])) {
      return solver_error("deal " + std::to_string(i) + " does not hold 13 cards in each hand");
    }
  }
  Status status;

  // The library's structures are large (some 40 KB together); they are made once a solve.
  auto in = std::make_unique<ddTableDeals>();
  auto out = std::make_unique<ddTablesRes>();
  auto par = std::make_unique<allParResults>();
  int all_strains[DDS_STRAINS] = {0, 0, 0, 0, 0};  // 0: solve the strain

  std::lock_guard<std::mutex> lock(solver_mutex);
  configure(threads_, max_memory_mb_);
  for (std::size_t begin = 0; begin < deals.size(); begin += table_batch_) {
    if (hooks.cancelled && hooks.cancelled()) return cancelled_status();
    const std::size_t end = std::min(deals.size(), begin + table_batch_);
    in->noOfTables = static_cast<int>(end - begin);
    for (std::size_t i = begin; i < end; ++i) fill_hands(deals[i], in->deals[i - begin].cards);
    // Mode -1: no par, which is worked out from the table on its own when wanted.
    const int code = CalcAllTables(in.get(), -1, all_strains, out.get(), par.get());
    if (code != RETURN_NO_FAULT) return solver_error(error_text(code));
    for (std::size_t i = begin; i < end; ++i) {
      const ddTableResults& result = out->results[i - begin];
      for (int strain = 0; strain < kNumStrains; ++strain) {
        for (int hand = 0; hand < 4; ++hand) {
          const int t = result.resTable[strain][hand];
          if (t < 0 || t > 13) return solver_error("a trick count out of range");
          tables[i].tricks[strain][hand] = static_cast<std::int8_t>(t);
        }
      }
    }
    if (hooks.solved) {
      status = hooks.solved(begin, end);
      if (!status.ok()) return status;
    }
    if (hooks.progress) hooks.progress(end, deals.size());
  }
  return Status::Ok();
}

Status DoubleDummySolver::solve_leads(std::span<const LeadQuery> leads,
                                      std::span<std::int8_t> tricks, const SolveHooks& hooks) {
  if (tricks.size() != leads.size()) return solver_error("one result is needed for each lead");
  for (std::size_t i = 0; i < leads.size(); ++i) {
    if (!is_valid_lead(leads[i])) {
      return solver_error("lead " + std::to_string(i) +
                          " is not a card of the opening leader in a full deal");
    }
  }
  Status status;

  auto in = std::make_unique<boards>();
  auto out = std::make_unique<solvedBoards>();

  std::lock_guard<std::mutex> lock(solver_mutex);
  configure(threads_, max_memory_mb_);
  for (std::size_t begin = 0; begin < leads.size(); begin += kMaxLeadBatch) {
    if (hooks.cancelled && hooks.cancelled()) return cancelled_status();
    const std::size_t end = std::min(leads.size(), begin + kMaxLeadBatch);
    in->noOfBoards = static_cast<int>(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
      const LeadQuery& q = leads[i];
      deal& position = in->deals[i - begin];
      // The position after the lead: the led card on the table, out of the leader's hand, and
      // dummy (declarer's side) to play. The solver's score is then the tricks of the side to
      // play, the one in progress included: declarer's tricks.
      position.trump = static_cast<int>(q.strain);
      position.first = opening_leader(q.declarer);
      for (int k = 0; k < 3; ++k) position.currentTrickSuit[k] = position.currentTrickRank[k] = 0;
      position.currentTrickSuit[0] = suit_of(q.lead);
      position.currentTrickRank[0] = rank_of(q.lead);
      fill_hands(q.deal, position.remainCards);
      position.remainCards[position.first][suit_of(q.lead)] &= ~(1u << rank_of(q.lead));
      in->target[i - begin] = -1;    // the most tricks, not whether some number can be made
      in->solutions[i - begin] = 1;  // one best card is enough for its score
      in->mode[i - begin] = 1;       // search even when dummy has a single card to play
    }
    const int code = SolveAllChunksBin(in.get(), out.get(), 1);
    if (code != RETURN_NO_FAULT) return solver_error(error_text(code));
    for (std::size_t i = begin; i < end; ++i) {
      const int t = out->solvedBoard[i - begin].score[0];
      if (t < 0 || t > 13) return solver_error("a trick count out of range");
      tricks[i] = static_cast<std::int8_t>(t);
    }
    if (hooks.solved) {
      status = hooks.solved(begin, end);
      if (!status.ok()) return status;
    }
    if (hooks.progress) hooks.progress(end, leads.size());
  }
  return Status::Ok();
}

Status DoubleDummySolver::par(const DdTable& table, Seat dealer, Vulnerability v, ParResult& par) {
  if (dealer < 0 || dealer > 3) return solver_error("par needs a dealer");
  ddTableResults results;
  for (int strain = 0; strain < kNumStrains; ++strain) {
    for (int hand = 0; hand < 4; ++hand) {
      // The library indexes its score tables by these counts.
      const int t = table.tricks[strain][hand];
      if (t < 0 || t > 13) return solver_error("a trick count out of range");
      results.resTable[strain][hand] = t;
    }
  }
  // The solver's vulnerability: 0 none, 1 both, 2 North-South, 3 East-West.
  const int vulnerable = v.north_south ? (v.east_west ? 1 : 2) : (v.east_west ? 3 : 0);
  // The library leaves the score alone when the par is a pass.
  parResultsDealer result{};
  const int code = DealerPar(&results, &result, dealer, vulnerable);
  if (code != RETURN_NO_FAULT) return solver_error(error_text(code));
  par.ns_score = result.score;
  par.contracts.clear();
  for (int k = 0; k < std::clamp(result.number, 0, 10); ++k) {
    par.contracts.emplace_back(result.contracts[k], strnlen(result.contracts[k], 10));
  }
  return Status::Ok();
}

#endif  // DRAVENOR_HAVE_DDS

}  // namespace dravenor
