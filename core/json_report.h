// The report as one JSON document (format "dravenor-report", version 1; docs/report-json.md):
// the names and the folder, the files read, the summary tallies by the declarer's role, the
// biggest swings and the breakdowns, the three opening tables and the four auction trees, each
// node nesting its children, every row with the hands its call was made with. Every IMP figure is
// the 32-bit tally itself; no quotients. Written as the figures come, so memory stays bounded.
#pragma once

#include <memory>

#include <vector>

#include "rendering.h"
#include "statistics.h"

namespace dravenor {

class JsonReport : public FigureSink {
 public:
  JsonReport(const ReportHeading& heading, const BoardSet& g_files, ReportOutput& out)
      : heading_(heading), g_files_(g_files), out_(out) {}

  bool wants_boards() const override { return true; }
  void begin_report() override;
  void summary(const SummaryTallies& tallies) override;
  void double_dummy(const DdSummary& summary) override;
  void swings(const Swings& swings) override;
  void breakdowns(const Breakdowns& breakdowns) override;
  void openings(const OpeningTallies& tallies) override;
  void begin_tree(Role dealer_role) override;
  void begin_node(const TreeNode& node) override;
  void end_node(const TreeNode& node) override;
  void end_tree(Role dealer_role) override;
  void end_report() override;
  std::unique_ptr<FigureSink> tree_writer() override;
  std::unique_ptr<FigureSink> tree_writer_in_file() override;
  void join_tree(FigureSink& writer) override;

 private:
  // A tree writer into `text`; none without one.
  std::unique_ptr<FigureSink> writer_into(std::unique_ptr<TreeText> text) const;
  JsonReport(const ReportHeading& heading, const BoardSet& g_files, std::unique_ptr<TreeText> apart)
      : heading_(heading),
        g_files_(g_files),
        apart_(std::move(apart)),
        out_(apart_->out()),
        first_tree_(false) {}

  const ReportHeading& heading_;
  const BoardSet& g_files_;
  std::unique_ptr<TreeText> apart_;  // a tree writer's own text
  ReportOutput& out_;
  bool first_tree_ = true;
  // One entry per open node: whether it has written a child yet.
  std::vector<bool> has_child_;
};

}  // namespace dravenor
