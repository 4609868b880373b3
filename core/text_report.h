// The plain-text report: the summary, the Player, Partner and Total opening tables, and the four
// auction trees, line for line as the original tool writes them.
#pragma once

#include <cstddef>
#include <memory>

#include "rendering.h"
#include "statistics.h"

namespace dravenor {

class TextReport : public FigureSink {
 public:
  // `boards`: how many boards the report is of, which tells whether its trees are written apart.
  TextReport(ReportOutput& out, std::size_t boards) : out_(out), boards_(boards) {}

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
  std::size_t boards_ = 0;
};

}  // namespace dravenor
