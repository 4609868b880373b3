/*
 * Turns board records into double-dummy results in two passes over the same records. The first
 * gathers deals and leads into one request, which is answered in a single call with the cache when
 * one could be opened. The second looks each board's answers up again and shares tables and pars
 * between boards with the same deal. Both passes build leads through the same helper, so a lead
 * asked for in the first is found under the same query in the second.
 */
#include "dd_analysis.h"

#include <memory>
#include <unordered_map>

#include "dd_cache.h"
#include "run_observer.h"

namespace dravenor {

namespace {

// The lead of record `r` to solve, when its contract, its deal and its lead allow one.
std::optional<LeadQuery> lead_query(const BoardRecord& r) {
  if (!r.deal_valid() || !r.result.is_contract() || r.lead == kNoCard) return std::nullopt;
  const int strain = dd_strain_index(r.result.strain);
  // A negative index marks a strain with no row in the table, so it must be caught before the cast
  // to Strain.
  if (strain < 0) return std::nullopt;
  LeadQuery q;
  q.deal = r.deal;
  q.strain = static_cast<Strain>(strain);
  q.declarer = r.result.declarer;
  q.lead = r.lead;
  if (!is_valid_lead(q)) return std::nullopt;
  return q;
}

}  // namespace

Status double_dummy_availability() {
  Status status = DoubleDummySolver::availability();
  // A build without the cache counts as unavailable even if the solver works, whereas a cache file
  // that fails to open at run time only costs the reuse of results.
  if (status.ok() && !DdCache::available()) {
    status = Status::Error(Status::Code::kBadInput, "", kDoubleDummyUnavailable);
  }
  return status;
}

DdRequest dd_request(const BoardRecords& records) {
  DdRequest request;
  for (const BoardRecord& r : records.boards) {
    if (!r.deal_valid()) continue;
    request.tables.push_back(r.deal);
    // Repeated deals and leads are passed on as they come; nothing is merged here.
    if (const auto q = lead_query(r)) request.leads.push_back(*q);
  }
  return request;
}

std::string EngineAnalysis::run_summary() const {
  const DdRunCounts& c = counts_;
  return std::to_string(c.deals) + " distinct deals, " +
         std::to_string(c.tables_from_cache + c.leads_from_cache) + " results from the cache, " +
         std::to_string(c.tables_solved) + " tables and " + std::to_string(c.leads_solved) +
         " leads solved" +
         (cache_used_.empty() ? std::string(" (no cache)") : ", cache " + cache_used_);
}

Status EngineAnalysis::analyse(const BoardRecords& records, RunObserver& observer,
                               DdResults& results) {
  // Cleared before the first possible return, so a failed run never shows the results, counts or
  // cache path of an earlier one.
  results = DdResults();
  counts_ = DdRunCounts();
  cache_used_.clear();
  Status status = double_dummy_availability();
  if (!status.ok()) return status;

  const std::string path =
      options_.cache_path.empty() ? default_dd_cache_path() : options_.cache_path;
  std::unique_ptr<DdCache> cache;
  if (path.empty()) {
    observer.notice("no folder for the double-dummy cache is known; every deal is solved",
                    kDdCacheNoticeTitle);
  } else {
    status = DdCache::open(path, observer, cache);
    if (!status.ok()) {
      observer.notice(status.ToString() + "; every deal is solved", kDdCacheNoticeTitle);
      // Leaves cache.get() null below, the same state as when no path is known.
      cache.reset();
    } else {
      cache_used_ = path;
    }
  }

  const DdRequest request = dd_request(records);
  DdRunHooks hooks;
  hooks.cancelled = [&observer] { return observer.cancelled(); };
  hooks.progress = [&observer](std::size_t solved, std::size_t total) {
    observer.dd_progress(solved, total);
  };
  DdAnswers answers;
  status =
      solve_double_dummy(request, cache.get(), options_.solver, observer, hooks, answers, &counts_);
  if (!status.ok()) return status;

  // Each distinct deal's table once, in the order first met.
  std::unordered_map<DdAnswers::DealKey, std::uint32_t, DdAnswers::KeyHash> table_of;
  std::unordered_map<std::uint32_t, std::int32_t> par_of;  // by table, dealer, vulnerability
  // One entry per record at the same index; a record skipped below keeps its default entry.
  results.boards.resize(records.boards.size());
  for (std::size_t i = 0; i < records.boards.size(); ++i) {
    const BoardRecord& r = records.boards[i];
    BoardDd& dd = results.boards[i];
    if (!r.deal_valid()) continue;
    const DdTable* table = answers.table(r.deal);
    if (table == nullptr) continue;
    // The size is read before the push, so a new deal gets the index its table is about to take:
    // the third distinct deal gets 2. A repeated deal keeps its first index.
    const auto [at, added] =
        table_of.try_emplace(r.deal.packed, static_cast<std::uint32_t>(results.tables.size()));
    if (added) results.tables.push_back(table->tricks);
    dd.table = at->second;
    if (r.result.is_contract()) {
      dd.tricks = static_cast<std::int8_t>(table->at(r.result.strain, r.result.declarer));
      if (const auto q = lead_query(r)) {
        if (const auto after = answers.after_lead(*q)) {
          dd.after_lead = static_cast<std::int8_t>(*after);
        }
      }
    }
    if (r.dealer >= 0) {  // a record holds -1 or a seat
      // Once per deal, dealer and vulnerability: the rooms of a match, a folder read twice.
      const std::uint32_t key = dd.table * 16 + static_cast<std::uint32_t>(r.dealer) * 4 +
                                static_cast<std::uint32_t>(r.vulnerable);
      // The 0 only holds the place until the par is computed; later boards with this key read the
      // stored score.
      const auto [known, fresh] = par_of.try_emplace(key, 0);
      if (fresh) {
        ParResult par;
        status = DoubleDummySolver::par(*table, r.dealer, vulnerability_of(r.vulnerable), par);
        if (!status.ok()) return status;
        known->second = par.ns_score;
      }
      dd.has_par = true;
      dd.par_ns = known->second;
    }
  }
  return Status::Ok();
}

}  // namespace dravenor
