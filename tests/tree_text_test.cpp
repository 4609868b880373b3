// A tree written apart waits for its turn in memory or in a temporary file, and joins the report
// as it was written, whatever the file could take.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "rendering.h"

namespace dravenor {
namespace {

// The texts are compared whole (EXPECT_TRUE), since a failure's line by line difference of some
// MiB would take long.

// Some MiB of text, written to `tree` as a renderer writes a tree: small steps, handed on in
// pieces as they fill.
std::string write_some_tree(TreeText& tree) {
  std::string expected;
  for (int node = 0; node < 60000; ++node) {
    const std::string step = "{\"node\": " + std::to_string(node) + ", \"rows\": [1, 2, 3]}\n";
    tree.out() += step;
    tree.out().flush_if_full();
    expected += step;
  }
  return expected;
}

// The text a report gets from `tree`.
std::string joined(TreeText& tree) {
  std::string report;
  const TextSink sink = [&](std::string_view piece) { report += piece; };
  ReportOutput out(sink);
  out += "before ";
  tree.pass_to(out);
  out += " after";
  out.flush();
  return report;
}

TEST(TreeText, JoinsAsWrittenFromMemoryOrATemporaryFile) {
  TreeText in_memory;
  const std::string expected = write_some_tree(in_memory);
  EXPECT_TRUE(joined(in_memory) == "before " + expected + " after");

  std::unique_ptr<TreeSpill> spill = temporary_tree_spill();
#ifdef _WIN32
  EXPECT_FALSE(spill);  // the trees are written in turn there
  if (!spill) return;
#endif
  ASSERT_TRUE(spill);
  TreeText in_file(std::move(spill));
  ASSERT_TRUE(write_some_tree(in_file) == expected);
  EXPECT_TRUE(joined(in_file) == "before " + expected + " after");
}

// A spill that takes `room` bytes and then no more (or, `recovering`, takes all again once it
// has been full), and reads back what it took, or nothing when `readable` is false.
class Cramped : public TreeSpill {
 public:
  Cramped(std::string& held, std::size_t room, bool readable = true, bool recovering = false)
      : held_(held), room_(room), readable_(readable), recovering_(recovering) {}
  std::size_t append(std::string_view bytes) override {
    const std::size_t taken = std::min(bytes.size(), room_ - held_.size());
    held_.append(bytes.substr(0, taken));
    if (taken < bytes.size() && recovering_) room_ = std::numeric_limits<std::size_t>::max();
    return taken;
  }
  bool read(std::uint64_t offset, char* to, std::size_t size) override {
    if (!readable_ || offset + size > held_.size()) return false;
    held_.copy(to, size, static_cast<std::size_t>(offset));
    return true;
  }

 private:
  std::string& held_;
  std::size_t room_;
  bool readable_;
  bool recovering_;
};

TEST(TreeText, WhatTheSpillCannotTakeWaitsInMemoryAfterIt) {
  // Nothing, a part of a piece, some pieces and a part, everything; and a disk that has room
  // again later, which then gets nothing more.
  for (const bool recovering : {false, true}) {
    for (const std::size_t room :
         {std::size_t{0}, std::size_t{1000}, std::size_t{300000}, std::size_t{64} << 20}) {
      SCOPED_TRACE(testing::Message() << room << (recovering ? " recovering" : ""));
      std::string held;
      TreeText tree(std::make_unique<Cramped>(held, room, true, recovering));
      const std::string expected = write_some_tree(tree);
      const std::string report = joined(tree);
      EXPECT_TRUE(report == "before " + expected + " after") << report.size();
      EXPECT_TRUE(held == expected.substr(0, std::min(room, expected.size()))) << held.size();
    }
  }
}

TEST(TreeText, ASpillThatCannotBeReadBackIsAFailure) {
  std::string held;
  TreeText tree(std::make_unique<Cramped>(held, std::size_t{64} << 20, false));
  write_some_tree(tree);
  EXPECT_THROW(joined(tree), TreeTextLost);
}

}  // namespace
}  // namespace dravenor
