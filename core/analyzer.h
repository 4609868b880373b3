// The report engine's entry: reads the LIN files of a folder, computes the figures for one named
// player once, and writes them as the plain-text report (the summary, the opening tables and the
// four auction trees), as an HTML page or as a JSON document.
#pragma once

#include <cstdint>
#include <string>

#include "board_set.h"
#include "lin_file.h"
#include "platform.h"
#include "rendering.h"
#include "status.h"

namespace dravenor {

struct ReportOptions {
  ReportFormat format = ReportFormat::kText;
  std::uint32_t min_boards = 1;  // the HTML tree leaves out nodes of fewer boards
  unsigned threads = 0;          // readers working at once; 0 picks one per processor core
  std::string made_at;           // when the report was made, as shown; empty: now, in UTC
};

// Renders the figures of `g_files` in `format`, handing the text to `sink` in pieces. The
// odd-strain notice goes to `notices`, once.
void write_report(const BoardSet& g_files, const ReportHeading& heading, ReportFormat format,
                  Notifier& notices, const TextSink& sink);

// Reads the LIN files of `lin_directory` in name order and writes the report to `output_path`
// (taken as the platform takes it: the command line's "-" is standard output) in place of any
// earlier file there. Fails without touching the output on a folder that cannot be read, a LIN
// file that cannot be read or is malformed, or a cancelled run; an earlier report survives every
// failure. `summary`, when given, receives what was read.
Status generate_report(const std::string& lin_directory, const std::string& player,
                       const std::string& partner, const std::string& opponent1,
                       const std::string& opponent2, const std::string& output_path,
                       Platform& platform, const ReportOptions& options = {},
                       RunSummary* summary = nullptr);

// The current time as the heading shows it: "2026-12-16 04:05 UTC".
std::string current_time_text();

}  // namespace dravenor
