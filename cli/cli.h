// The command-line front end of dravenor, callable in-process:
//   dravenor-report --lin-dir DIR --player NAME [--partner NAME] [--opponent NAME]...
//                   --output FILE
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "dd_figures.h"
#include "status.h"

namespace dravenor {

// Double-dummy analysis for --dd, where the program has it. dravenor-report itself does not link
// the solver, which sets itself up for every processor whenever a program linking it starts:
// with --dd it hands the whole command line to dravenor-report-dd, the same front end with the
// solver (main.cpp).
struct CliDoubleDummy {
  // Ok when the analysis can run; otherwise the failure to tell.
  std::function<Status()> availability;
  // A new analysis keeping its results in the cache at `cache_path` (empty: the default).
  std::function<std::unique_ptr<DoubleDummyAnalysis>(const std::string& cache_path)> make;
};

// The analysis of the solver's engine (dd_analysis.h), for the programs that link it.
const CliDoubleDummy& engine_double_dummy();

// Runs the command line `args` (without the program name). The report goes to the file named by
// --output, or to `out` for "-"; messages go to `err`. Returns 0 when the report was written,
// 1 when it could not be, 2 for a usage error. Without `dd`, --dd fails saying
// kDoubleDummyUnavailable.
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const CliDoubleDummy* dd = nullptr);

// True when `args` ask for double-dummy analysis (--dd, also as --dd=VALUE).
bool asks_for_double_dummy(const std::vector<std::string>& args);

}  // namespace dravenor
