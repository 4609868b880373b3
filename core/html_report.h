// The report as one self-contained HTML page: a heading, the summary and the openings as
// numbers and inline SVG charts, and the four auction trees as nested <details> elements, one per
// node (data-auction, data-boards), roots open. Every text from a file or the command line is
// escaped, and a Content-Security-Policy forbids loading anything; the page works offline with
// scripts off. Below the roots, a node of fewer than heading.min_boards boards is left out with
// its sub-tree. Written as the figures come, so memory stays bounded.
#pragma once

#include <cstddef>

#include "rendering.h"
#include "statistics.h"

namespace dravenor {

class HtmlReport : public FigureSink {
 public:
  HtmlReport(const ReportHeading& heading, ReportOutput& out) : heading_(heading), out_(out) {}

  void begin_report() override;
  void summary(const SummaryTallies& tallies) override;
  void openings(const OpeningTallies& tallies) override;
  void begin_tree(Role dealer_role) override;
  void begin_node(const TreeNode& node) override;
  void end_node(const TreeNode& node) override;
  void end_tree(Role dealer_role) override;
  void end_report() override;

 private:
  const ReportHeading& heading_;
  ReportOutput& out_;
  int hidden_depth_ = 0;      // open nodes left out for having too few boards
  std::size_t left_out_ = 0;  // the current tree's sub-trees left out
};

}  // namespace dravenor
