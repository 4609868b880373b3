/*
 * Ties the command line's double-dummy hooks to the solver's engine.
 */
#include "cli.h"
#include "dd_analysis.h"

namespace dravenor {

const CliDoubleDummy& engine_double_dummy() {
  // Built on the first call and kept until exit, so its address stays valid throughout run_cli.
  static const CliDoubleDummy engine{
      [] { return double_dummy_availability(); },
      [](const std::string& cache_path) -> std::unique_ptr<DoubleDummyAnalysis> {
        return std::make_unique<EngineAnalysis>(DdAnalysisOptions{cache_path, {}});
      }};
  return engine;
}

}  // namespace dravenor
