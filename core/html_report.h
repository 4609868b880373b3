// The report as one self-contained HTML page: a heading, the summary, the biggest swings and the
// breakdowns, the openings as numbers and inline SVG charts, and the four auction trees as nested
// <details> elements, one per node (data-auction, data-boards), roots open. Every opening and
// tree row shows the hands its call was made with and leads to its boards (data-b, their indexes
// in reading order): the page's script lists them and draws a board's diagram from one data
// island holding the boards shown. Every text from a file or the command line is escaped, and a
// Content-Security-Policy forbids loading anything; the page reads offline with scripts off.
// Below the roots, a node of fewer than heading.min_boards boards is left out with its sub-tree.
// Written as the figures come, so memory stays bounded.
#pragma once

#include <memory>

#include <cstddef>
#include <vector>

#include "rendering.h"
#include "statistics.h"

namespace dravenor {

class HtmlReport : public FigureSink {
 public:
  HtmlReport(const ReportHeading& heading, const BoardSet& g_files, ReportOutput& out)
      : heading_(heading), g_files_(g_files), out_(out), shown_(g_files.records.boards.size()) {}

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
  HtmlReport(const ReportHeading& heading, const BoardSet& g_files, std::unique_ptr<TreeText> apart)
      : heading_(heading),
        g_files_(g_files),
        apart_(std::move(apart)),
        out_(apart_->out()),
        shown_(g_files.records.boards.size()) {}

  void write_island();
  void write_dd_island();

  const ReportHeading& heading_;
  const BoardSet& g_files_;
  std::unique_ptr<TreeText> apart_;  // a tree writer's own text
  ReportOutput& out_;
  std::vector<bool> shown_;   // the boards some row leads to, which the data island holds
  int hidden_depth_ = 0;      // open nodes left out for having too few boards
  std::size_t left_out_ = 0;  // the current tree's sub-trees left out
};

}  // namespace dravenor
