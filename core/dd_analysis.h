// The double-dummy analysis of a report run with the engine (dd_engine.h): the distinct valid
// deals of the counted boards and their opening leads, answered from the cache and solved where
// it has nothing, then per board declarer's tricks before and after the lead and the par.
#pragma once

#include <string>
#include <utility>

#include "dd_engine.h"
#include "dd_figures.h"
#include "double_dummy.h"
#include "status.h"

namespace dravenor {

struct DdAnalysisOptions {
  // The cache's file; empty for default_dd_cache_path().
  std::string cache_path;
  SolverOptions solver;
};

// Ok when double-dummy analysis is in this build: the solver and the cache's SQLite. Otherwise a
// failure saying kDoubleDummyUnavailable.
Status double_dummy_availability();

// What the analysis asks of the engine for `records`: the table of each valid deal, and each
// opening lead that is a card of the opening leader's hand.
DdRequest dd_request(const BoardRecords& records);

class EngineAnalysis : public DoubleDummyAnalysis {
 public:
  explicit EngineAnalysis(DdAnalysisOptions options) : options_(std::move(options)) {}

  // Fails when the analysis is not available, the solver fails or the observer cancels; what was
  // solved before a cancel stays in the cache. A cache that cannot be opened is told to the
  // observer and the deals are solved without it.
  Status analyse(const BoardRecords& records, RunObserver& observer, DdResults& results) override;

  // "120 distinct deals, 40 results from the cache, 100 tables and 80 leads solved, cache
  // <path>" (or "(no cache)").
  std::string run_summary() const override;

  // What the last analyse did.
  const DdRunCounts& counts() const { return counts_; }
  // The cache's path the last analyse used; empty when it ran without one.
  const std::string& cache_used() const { return cache_used_; }

 private:
  DdAnalysisOptions options_;
  DdRunCounts counts_;
  std::string cache_used_;
};

}  // namespace dravenor
