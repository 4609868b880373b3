#include <iostream>
#include <string>
#include <vector>

#include "cli.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#elif !defined(DRAVENOR_WITH_DD)
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#endif

#if !defined(_WIN32) && !defined(DRAVENOR_WITH_DD)
namespace {

// dravenor-report-dd, the command line with the solver: beside this program (a build tree), or
// in ../libexec/dravenor below its folder (an installed one). Empty when there is none.
std::string double_dummy_program() {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  for (const std::filesystem::path& candidate :
       {self.parent_path() / "dravenor-report-dd",
        self.parent_path().parent_path() / "libexec" / "dravenor" / "dravenor-report-dd"}) {
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

}  // namespace
#endif

// dravenor-report, and (built with DRAVENOR_WITH_DD) dravenor-report-dd, which has the solver.
// Linking the solver costs every start some milliseconds and megabytes for each processor, so
// that dravenor-report does without it and hands a command line with --dd to
// dravenor-report-dd, which then runs in its place. On Windows the one program has it.
int main(int argc, char** argv) {
#ifdef _WIN32
  // "--output -" writes the report's bytes, as on every platform: no CR LF added.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
#ifdef __GLIBC__
  // The heaps of the reading threads grow by 16 MiB at a time instead of a page or so, which
  // costs the kernel a call each (mprotect): a run of 100 000 boards made some 360 such calls.
  // Pages not yet written to take no memory.
  mallopt(M_TOP_PAD, 16 << 20);
#endif
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + 1, argv + argc);
#if defined(_WIN32) || defined(DRAVENOR_WITH_DD)
  return dravenor::run_cli(args, std::cout, std::cerr, &dravenor::engine_double_dummy());
#else
  if (dravenor::asks_for_double_dummy(args)) {
    const std::string program = double_dummy_program();
    if (!program.empty()) {
      execv(program.c_str(), argv);
      // Only when it could not start: said as a build without the solver says it.
    }
  }
  return dravenor::run_cli(args, std::cout, std::cerr);
#endif
}
