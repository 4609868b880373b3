// The command-line front end of dravenor, callable in-process:
//   dravenor-report --lin-dir DIR --player NAME [--partner NAME] [--opponent NAME]...
//                   --output FILE
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace dravenor {

// Runs the command line `args` (without the program name). The report goes to the file named by
// --output, or to `out` for "-"; messages go to `err`. Returns 0 when the report was written,
// 1 when it could not be, 2 for a usage error.
int run_cli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace dravenor
