// The plain-text report: the summary, the Player, Partner and Total opening tables, and the four
// auction trees, line for line as the original tool writes them.
#pragma once

#include <memory>

#include "rendering.h"
#include "statistics.h"

namespace dravenor {

class TextReport : public FigureSink {
 public:
  explicit TextReport(ReportOutput& out) : out_(out) {}

  void summary(const SummaryTallies& tallies) override;
  void openings(const OpeningTallies& tallies) override;
  void begin_node(const TreeNode& node) override;
  void end_report() override { out_.flush(); }
  std::unique_ptr<FigureSink> tree_writer() override;
  void join_tree(FigureSink& writer) override;

 private:
  explicit TextReport(std::unique_ptr<TreeText> apart)
      : apart_(std::move(apart)), out_(apart_->out()) {}

  std::unique_ptr<TreeText> apart_;  // a tree writer's own text
  ReportOutput& out_;
};

}  // namespace dravenor
