// The list a run's board records are kept in: every record where it was added, across the
// chunks it grows by, after clearing and copying too.
#include "records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace dravenor {
namespace {

BoardRecord numbered(std::size_t i) {
  BoardRecord r;
  r.board = static_cast<std::uint32_t>(i);
  r.imps = static_cast<float>(i % 1000) / 4;
  r.deal.packed[12] = static_cast<std::uint8_t>(i);
  return r;
}

void expect_numbered(const RecordList& list, std::size_t n) {
  ASSERT_EQ(list.size(), n);
  std::size_t i = 0;
  for (const BoardRecord& r : list) {
    ASSERT_EQ(r.board, i) << i;
    ASSERT_EQ(&r, &list[i]) << i;
    ASSERT_EQ(r.imps, static_cast<float>(i % 1000) / 4) << i;
    ASSERT_EQ(r.deal.packed[12], static_cast<std::uint8_t>(i)) << i;
    ++i;
  }
  EXPECT_EQ(i, n);
}

TEST(RecordList, KeepsEveryRecordWhereItWasAdded) {
  // Past the growing chunks (16 to 131 072 records, 262 128 in all) into two of the largest.
  constexpr std::size_t kRecords = 400000;
  RecordList list;
  EXPECT_TRUE(list.empty());
  std::vector<const BoardRecord*> where;
  for (std::size_t i = 0; i < kRecords; ++i) {
    list.push_back(numbered(i));
    where.push_back(&list[i]);
  }
  expect_numbered(list, kRecords);
  for (std::size_t i = 0; i < kRecords; ++i) ASSERT_EQ(where[i], &list[i]) << i;  // never moved

  const RecordList copy = list;
  expect_numbered(copy, kRecords);
  RecordList moved = std::move(list);
  expect_numbered(moved, kRecords);
  EXPECT_TRUE(list.empty());

  // Cleared, the list is filled again in the chunks it has.
  moved.clear();
  EXPECT_TRUE(moved.empty());
  for (std::size_t i = 0; i < 300000; ++i) moved.push_back(numbered(i));
  expect_numbered(moved, 300000);
  EXPECT_EQ(&moved[299999], where[299999]);

  moved.resize(262128);
  expect_numbered(moved, 262128);
  moved.resize(262130);
  EXPECT_EQ(moved[262129].board, 0u);
  EXPECT_EQ(moved[262129].room, -1);
}

TEST(RecordList, ReservedChunksLieInOnePieceAndHoldRecordsAsGrownOnesDo) {
  // Reserved from an empty list, from inside a small chunk and from a chunk's first record; up to
  // a growing chunk, and past the growing chunks; filled beyond what was reserved.
  for (const std::size_t before : {std::size_t{0}, std::size_t{5}, std::size_t{240}}) {
    for (const std::size_t reserved : {std::size_t{1}, std::size_t{100008}, std::size_t{400000}}) {
      SCOPED_TRACE(testing::Message() << before << " then " << reserved);
      RecordList list;
      for (std::size_t i = 0; i < before; ++i) list.push_back(numbered(i));
      list.reserve(reserved, reserved * 9 / 10);
      const std::size_t total = std::max(before, reserved) + 70000;
      std::vector<const BoardRecord*> where;
      for (std::size_t i = before; i < total; ++i) {
        list.push_back(numbered(i));
        where.push_back(&list[i]);
      }
      expect_numbered(list, total);
      for (std::size_t i = before; i < total; ++i) ASSERT_EQ(where[i - before], &list[i]) << i;
      // The chunks made by the reserve follow one another in memory, from the first record the
      // list had no chunk for to the last reserved.
      std::size_t from = 0;
      while (from < before) from = 2 * from + 16;
      for (std::size_t i = from; i + 1 < reserved; ++i) ASSERT_EQ(&list[i + 1], &list[i] + 1) << i;
      const RecordList copy = list;
      expect_numbered(copy, total);
    }
  }
}

TEST(RecordList, AppendsAnotherListAcrossTheChunksOfBoth) {
  // Sizes that end and begin runs inside chunks of either list, the largest among them.
  for (const std::size_t before :
       {std::size_t{0}, std::size_t{5}, std::size_t{16}, std::size_t{262120}}) {
    for (const std::size_t added : {std::size_t{0}, std::size_t{12}, std::size_t{40000}}) {
      SCOPED_TRACE(testing::Message() << before << " + " << added);
      RecordList list, other;
      for (std::size_t i = 0; i < before; ++i) list.push_back(numbered(i));
      for (std::size_t i = 0; i < added; ++i) {
        BoardRecord r = numbered(before + i);
        r.board -= 7;  // put right by the append
        other.push_back(r);
      }
      list.append(other, [](BoardRecord& r) { r.board += 7; });
      expect_numbered(list, before + added);
      ASSERT_EQ(other.size(), added);  // left as it was
    }
  }
}

}  // namespace
}  // namespace dravenor
