// The double-dummy results of a run, worked out once per distinct deal: what the cache holds is
// read from it, the rest is solved on all the threads asked for, in batches, each batch stored in
// the cache as soon as it is solved. A run can be followed (deals solved, of how many) and
// cancelled between batches; what was solved before a cancel is kept, in the answers and in the
// cache.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "dd_cache.h"
#include "deal.h"
#include "double_dummy.h"
#include "notifier.h"
#include "status.h"

namespace dravenor {

// What a run needs. Repeats cost nothing: each distinct deal and lead is looked up and solved once.
struct DdRequest {
  std::vector<Deal> tables;      // the deals whose table is wanted
  std::vector<LeadQuery> leads;  // the leads whose result is wanted
};

// The results of a run, looked up by deal and by lead.
class DdAnswers {
 public:
  // The table of `deal`, or nullptr when it was not asked for, is not a full deal, or was not
  // reached before a cancel or a failure.
  const DdTable* table(const Deal& deal) const;
  // Declarer's tricks after the lead, or nullopt, as for table(); also for a query that is not
  // is_valid_lead.
  std::optional<int> after_lead(const LeadQuery& query) const;

  std::size_t table_count() const { return tables_.size(); }
  std::size_t lead_count() const { return leads_.size(); }

  void add_table(const Deal& deal, const DdTable& table) { tables_[deal.packed] = table; }
  void add_lead(const LeadQuery& query, std::int8_t tricks) { leads_[lead_key(query)] = tricks; }
  void clear() {
    tables_.clear();
    leads_.clear();
  }

  using DealKey = std::array<std::uint8_t, 13>;
  // The deal's 13 bytes, then the strain, the declarer and the card.
  using LeadKey = std::array<std::uint8_t, 16>;
  struct KeyHash {  // FNV-1a
    template <std::size_t N>
    std::size_t operator()(const std::array<std::uint8_t, N>& key) const {
      std::uint64_t h = 14695981039346656037ull;
      for (std::uint8_t b : key) h = (h ^ b) * 1099511628211ull;
      return static_cast<std::size_t>(h);
    }
  };
  static LeadKey lead_key(const LeadQuery& query);

 private:
  std::unordered_map<DealKey, DdTable, KeyHash> tables_;
  std::unordered_map<LeadKey, std::int8_t, KeyHash> leads_;
};

// How a run is followed and stopped; either may be empty. Both are called from the thread that
// called solve_double_dummy.
struct DdRunHooks {
  // Polled before each batch; true ends the run with a kCancelled status.
  std::function<bool()> cancelled;
  // Distinct deals solved so far, of how many need solving (those the cache could not answer in
  // full): once with 0 before the first batch, then after each batch.
  std::function<void(std::size_t solved, std::size_t total)> progress;
};

// What a run did.
struct DdRunCounts {
  std::size_t deals = 0;              // distinct full deals asked about, for a table or a lead
  std::size_t deals_to_solve = 0;     // of those, the deals something had to be solved for
  std::size_t tables_from_cache = 0;  // distinct tables the cache answered
  std::size_t tables_solved = 0;
  std::size_t leads_from_cache = 0;  // distinct leads the cache answered
  std::size_t leads_solved = 0;
  std::size_t invalid = 0;  // distinct deals that are not full and leads not is_valid_lead
};

// Works out `request` into `answers` (emptied first), with `cache` when it is not null. The
// cache's failures are told to `notices` and the run goes on without it: a failed read solves
// everything, a failed store stops storing. Fails when the solver is not available, when it
// fails, and with kCancelled when `hooks` cancel; the answers solved before stay.
Status solve_double_dummy(const DdRequest& request, DdCache* cache, const SolverOptions& options,
                          Notifier& notices, const DdRunHooks& hooks, DdAnswers& answers,
                          DdRunCounts* counts = nullptr);

}  // namespace dravenor
