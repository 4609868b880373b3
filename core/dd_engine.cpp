/*
 * Reduces a request to its distinct deals and leads, answers what it can from the cache and solves
 * the rest. The deduplicated lists and the cache's replies are paired by index, and whatever has
 * no reply is regrouped into one work item per deal, so a deal's table and leads are solved in the
 * same batch. Solved results reach the answers before they are offered to the cache, so a failed
 * store costs this run nothing.
 */
#include "dd_engine.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace dravenor {

DdAnswers::LeadKey DdAnswers::lead_key(const LeadQuery& query) {
  // The deal fills bytes 0 to 12, so the three single-byte fields start at 13. Queries with equal
  // keys share one answer, so whatever can change a lead's result has to be in the key.
  LeadKey key{};
  std::copy(query.deal.packed.begin(), query.deal.packed.end(), key.begin());
  key[13] = static_cast<std::uint8_t>(query.strain);
  key[14] = static_cast<std::uint8_t>(query.declarer);
  key[15] = query.lead;
  return key;
}

const DdTable* DdAnswers::table(const Deal& deal) const {
  const auto found = tables_.find(deal.packed);
  // The pointer leads into the map itself: adding other deals leaves it valid, since an
  // unordered_map does not move its elements, but clear() ends it.
  return found == tables_.end() ? nullptr : &found->second;
}

std::optional<int> DdAnswers::after_lead(const LeadQuery& query) const {
  const auto found = leads_.find(lead_key(query));
  if (found == leads_.end()) return std::nullopt;
  return found->second;
}

namespace {

// One distinct deal something must be solved for: its table, its leads, or both.
struct Work {
  Deal deal;
  bool table = false;
  std::vector<LeadQuery> leads;
};

// A batch costs about as much as `table_batch` tables: a table counts ten, a lead one (a lead
// takes some 5 to 30 ms, a table's twenty results 150 to 300 ms, on one core).
constexpr std::size_t kTableCost = 10;

}  // namespace

Status solve_double_dummy(const DdRequest& request, DdCache* cache, const SolverOptions& options,
                          Notifier& notices, const DdRunHooks& hooks, DdAnswers& answers,
                          DdRunCounts* counts) {
  answers.clear();
  DdRunCounts local;
  DdRunCounts& count = counts ? *counts : local;
  count = DdRunCounts();

  Status status = DoubleDummySolver::availability();
  if (!status.ok()) return status;

  // The distinct deals and leads, in the order first asked for.
  std::vector<Deal> deals;
  std::vector<LeadQuery> leads;
  {
    std::unordered_set<DdAnswers::DealKey, DdAnswers::KeyHash> seen_deals, invalid_deals;
    std::unordered_set<DdAnswers::LeadKey, DdAnswers::KeyHash> seen_leads;
    std::unordered_set<DdAnswers::DealKey, DdAnswers::KeyHash> all_deals;
    for (const Deal& d : request.tables) {
      if (!is_full_deal(d)) {
        if (invalid_deals.insert(d.packed).second) ++count.invalid;
      } else if (seen_deals.insert(d.packed).second) {
        deals.push_back(d);
        all_deals.insert(d.packed);
      }
    }
    for (const LeadQuery& q : request.leads) {
      // Duplicates are dropped before validity is tested, so an invalid lead asked for twice
      // counts once.
      if (!seen_leads.insert(DdAnswers::lead_key(q)).second) continue;
      if (!is_valid_lead(q)) {
        ++count.invalid;
        continue;
      }
      leads.push_back(q);
      all_deals.insert(q.deal.packed);
    }
    // The set spans both lists: a deal wanted for its table and for two leads counts as one.
    count.deals = all_deals.size();
  }

  std::vector<std::optional<DdTable>> cached_tables;
  std::vector<std::optional<std::int8_t>> cached_leads;
  if (cache != nullptr) {
    status = cache->find(deals, cached_tables, leads, cached_leads);
    if (!status.ok()) {
      notices.notice(status.ToString() + "; every deal is solved", kDdCacheNoticeTitle);
    }
  }
  // Without a cache both lists are still empty here; resizing gives every deal and lead an empty
  // optional, which the loops below read as not cached.
  cached_tables.resize(deals.size());
  cached_leads.resize(leads.size());

  // What is left, grouped by deal.
  std::vector<Work> work;
  std::unordered_map<DdAnswers::DealKey, std::size_t, DdAnswers::KeyHash> work_of;
  const auto work_for = [&](const Deal& d) -> Work& {
    // An index is kept because push_back may move the items; for the same reason the returned
    // reference is good only until the next call.
    const auto [it, added] = work_of.try_emplace(d.packed, work.size());
    if (added) work.push_back(Work{d, false, {}});
    return work[it->second];
  };
  for (std::size_t i = 0; i < deals.size(); ++i) {
    if (cached_tables[i]) {
      answers.add_table(deals[i], *cached_tables[i]);
      ++count.tables_from_cache;
    } else {
      work_for(deals[i]).table = true;
    }
  }
  for (std::size_t i = 0; i < leads.size(); ++i) {
    if (cached_leads[i]) {
      answers.add_lead(leads[i], *cached_leads[i]);
      ++count.leads_from_cache;
    } else {
      work_for(leads[i].deal).leads.push_back(leads[i]);
    }
  }
  count.deals_to_solve = work.size();

  DoubleDummySolver solver(options);
  const std::size_t budget = kTableCost * solver.table_batch();
  std::size_t done = 0;
  if (hooks.progress) hooks.progress(0, work.size());
  std::vector<Deal> batch_deals;
  std::vector<DdTable> batch_tables;
  std::vector<LeadQuery> batch_leads;
  std::vector<std::int8_t> batch_tricks;
  std::vector<DdCache::TableEntry> table_entries;
  std::vector<DdCache::LeadEntry> lead_entries;
  while (done < work.size()) {
    if (hooks.cancelled && hooks.cancelled()) {
      return Status::Error(Status::Code::kCancelled, "",
                           "The double-dummy analysis was cancelled.");
    }
    // The next deals, as many as the budget allows, at least one.
    batch_deals.clear();
    batch_leads.clear();
    std::size_t end = done, cost = 0;
    while (end < work.size()) {
      const Work& w = work[end];
      const std::size_t more = (w.table ? kTableCost : 0) + w.leads.size();
      // With a table_batch of 4 the budget is 40: three deals with a table and three leads each
      // cost 39, and a fourth would make 52, so it waits. The test on end lets the first deal in
      // whatever its cost; otherwise a deal above the budget would leave the batch empty and the
      // loop would never advance.
      if (end > done && cost + more > budget) break;
      cost += more;
      if (w.table) batch_deals.push_back(w.deal);
      batch_leads.insert(batch_leads.end(), w.leads.begin(), w.leads.end());
      ++end;
    }
    batch_tables.assign(batch_deals.size(), DdTable());
    batch_tricks.assign(batch_leads.size(), 0);
    status = solver.solve_tables(batch_deals, batch_tables);
    if (status.ok()) status = solver.solve_leads(batch_leads, batch_tricks);
    // Nothing of this batch has been recorded yet, so when the leads fail its solved tables are
    // dropped too.
    if (!status.ok()) return status;

    table_entries.clear();
    lead_entries.clear();
    for (std::size_t i = 0; i < batch_deals.size(); ++i) {
      answers.add_table(batch_deals[i], batch_tables[i]);
      table_entries.push_back({batch_deals[i], batch_tables[i]});
    }
    for (std::size_t i = 0; i < batch_leads.size(); ++i) {
      answers.add_lead(batch_leads[i], batch_tricks[i]);
      lead_entries.push_back({batch_leads[i], batch_tricks[i]});
    }
    count.tables_solved += batch_deals.size();
    count.leads_solved += batch_leads.size();
    if (cache != nullptr) {
      status = cache->store(table_entries, lead_entries);
      if (!status.ok()) {
        notices.notice(status.ToString() + "; the results of this run are not kept",
                       kDdCacheNoticeTitle);
        // Clears only this function's copy of the pointer: later batches skip the store, and the
        // notice is given once.
        cache = nullptr;
      }
    }
    done = end;
    if (hooks.progress) hooks.progress(done, work.size());
  }
  return Status::Ok();
}

}  // namespace dravenor
