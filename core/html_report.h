// The report as one self-contained HTML page: a heading, the summary and the openings as
// numbers and inline SVG charts, and the four auction trees as nested <details> elements.
#pragma once

#include <vector>

#include "rendering.h"
#include "statistics.h"

namespace dravenor {

class HtmlReport : public FigureSink {
 public:
  HtmlReport(const ReportHeading& heading, ReportOutput& out) : heading_(heading), out_(out) {}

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
  int hidden_depth_ = 0;  // open nodes left out for having too few boards
};

}  // namespace dravenor
