// The double-dummy engine: one solve per distinct deal and lead, the cache asked first and
// filled batch by batch, progress, cancelling, and a cache that fails.
#include "dd_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>

#include "dd_cache_entries.h"
#include "test_support.h"

namespace dravenor {
namespace {

namespace fs = std::filesystem;

// The deal in which seat holder[s] holds every card of suit s. The side holding a suit takes all
// thirteen tricks in it, the other none; in no trump the opening leader runs his suit.
Deal whole_suits(const std::array<Seat, 4>& holder) {
  Deal deal;
  for (Card c = 0; c < 52; ++c) deal.set_owner(c, holder[suit_of(c)]);
  return deal;
}

DdTable whole_suits_table(const std::array<Seat, 4>& holder) {
  DdTable t;
  for (int s = 0; s < 4; ++s) {
    for (Seat d = 0; d < 4; ++d) t.tricks[s][d] = (d - holder[s]) % 2 == 0 ? 13 : 0;
  }
  return t;
}

// The 24 ways to give each seat one whole suit.
std::vector<std::array<Seat, 4>> all_holders() {
  std::vector<std::array<Seat, 4>> all;
  std::array<Seat, 4> h = {0, 1, 2, 3};
  do {
    all.push_back(h);
  } while (std::next_permutation(h.begin(), h.end()));
  return all;
}

class DdEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const Status available = DoubleDummySolver::availability();
    if (!available.ok()) GTEST_SKIP() << available.ToString();
  }

  // Runs the engine, expecting `expected`; the progress reports are kept.
  Status run(const DdRequest& request, DdCache* cache, DdAnswers& answers,
             SolverOptions options = {}, std::function<bool()> cancelled = nullptr) {
    progress.clear();
    DdRunHooks hooks;
    hooks.cancelled = std::move(cancelled);
    hooks.progress = [this](std::size_t done, std::size_t total) {
      progress.emplace_back(done, total);
    };
    return solve_double_dummy(request, cache, options, notices, hooks, answers, &counts);
  }

  std::unique_ptr<DdCache> open_cache() {
    std::unique_ptr<DdCache> cache;
    if (DdCache::available()) {
      const Status status = DdCache::open((dir / "dd.sqlite3").string(), notices, cache);
      EXPECT_TRUE(status.ok()) << status.ToString();
    }
    return cache;
  }

  testing::TempDir dir;
  testing::CollectingNotifier notices;
  DdRunCounts counts;
  std::vector<std::pair<std::size_t, std::size_t>> progress;
};

TEST_F(DdEngineTest, EachDistinctDealAndLeadIsSolvedOnceAndThenComesFromTheCache) {
  const std::vector<std::array<Seat, 4>> holders = all_holders();
  const std::vector<Deal> random = testing::random_deals(2, 21);
  std::vector<Deal> suits;
  for (int i = 0; i < 4; ++i) suits.push_back(whole_suits(holders[i]));
  Deal not_full = suits[0];
  not_full.set_owner(0, kEast);

  // West's cards lead against South, South's against East.
  std::vector<Card> west, south, declarers;
  for (Card c = 0; c < 52; ++c) {
    if (random[0].owner(c) == kWest) west.push_back(c);
    if (random[0].owner(c) == kSouth) declarers.push_back(c);
    if (random[1].owner(c) == kSouth) south.push_back(c);
  }
  const LeadQuery lead_a{random[0], Strain::kNoTrump, kSouth, west[0]};
  const LeadQuery lead_b{random[0], Strain::kNoTrump, kSouth, west[5]};
  const LeadQuery lead_c{random[1], Strain::kHearts, kEast, south[3]};
  const LeadQuery not_the_leaders{random[0], Strain::kNoTrump, kSouth, declarers[0]};

  // Both rooms of a match ask for the same deals and often the same lead.
  DdRequest request;
  request.tables = {suits[0], suits[1], suits[0],  suits[2], not_full,
                    suits[3], suits[1], random[0], random[0]};
  request.leads = {lead_a, lead_b, lead_a, not_the_leaders, lead_c, lead_c};

  std::unique_ptr<DdCache> cache = open_cache();
  DdAnswers answers;
  ASSERT_TRUE(run(request, cache.get(), answers).ok());
  EXPECT_EQ(counts.deals, 6u);  // four suits deals and two random ones (one only for its lead)
  EXPECT_EQ(counts.deals_to_solve, 6u);
  EXPECT_EQ(counts.tables_solved, 5u);
  EXPECT_EQ(counts.leads_solved, 3u);
  EXPECT_EQ(counts.invalid, 2u);
  EXPECT_EQ(counts.tables_from_cache + counts.leads_from_cache, 0u);
  EXPECT_EQ(progress.front(), std::make_pair(std::size_t{0}, std::size_t{6}));
  EXPECT_EQ(progress.back(), std::make_pair(std::size_t{6}, std::size_t{6}));

  // The answers are the solver's own.
  DoubleDummySolver solver;
  std::vector<DdTable> direct(1);
  ASSERT_TRUE(solver.solve_tables({&random[0], 1}, direct).ok());
  const std::vector<LeadQuery> leads = {lead_a, lead_b, lead_c};
  std::vector<std::int8_t> tricks(3);
  ASSERT_TRUE(solver.solve_leads(leads, tricks).ok());
  const auto check = [&](const DdAnswers& a) {
    for (int i = 0; i < 4; ++i) {
      ASSERT_NE(a.table(suits[i]), nullptr);
      EXPECT_EQ(*a.table(suits[i]), whole_suits_table(holders[i]));
    }
    ASSERT_NE(a.table(random[0]), nullptr);
    EXPECT_EQ(*a.table(random[0]), direct[0]);
    EXPECT_EQ(a.table(random[1]), nullptr);  // asked for its lead only
    EXPECT_EQ(a.table(not_full), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.after_lead(leads[i]), tricks[i]);
    EXPECT_EQ(a.after_lead(not_the_leaders), std::nullopt);
  };
  check(answers);
  EXPECT_EQ(answers.table_count(), 5u);
  EXPECT_EQ(answers.lead_count(), 3u);

  if (!cache) GTEST_SKIP() << "the build has no SQLite: the second run is not tried";
  // The next run, with the same cache, solves nothing.
  cache.reset();
  cache = open_cache();
  DdAnswers again;
  ASSERT_TRUE(run(request, cache.get(), again).ok());
  EXPECT_EQ(counts.tables_from_cache, 5u);
  EXPECT_EQ(counts.leads_from_cache, 3u);
  EXPECT_EQ(counts.tables_solved + counts.leads_solved + counts.deals_to_solve, 0u);
  EXPECT_EQ(progress, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 0}}));
  check(again);
  EXPECT_TRUE(notices.notices.empty());
}

TEST_F(DdEngineTest, CancellingKeepsWhatWasSolvedForTheNextRun) {
  DdRequest request;
  const std::vector<std::array<Seat, 4>> holders = all_holders();
  for (const auto& h : holders) request.tables.push_back(whole_suits(h));
  std::unique_ptr<DdCache> cache = open_cache();
  DdAnswers answers;
  int polls = 0;
  // Two deals a batch; cancelled before the third batch.
  const Status status = run(request, cache.get(), answers, {.threads = 2, .table_batch = 2},
                            [&] { return ++polls > 2; });
  EXPECT_EQ(status.code(), Status::Code::kCancelled);
  EXPECT_EQ(counts.tables_solved, 4u);
  EXPECT_EQ(answers.table_count(), 4u);
  EXPECT_EQ(progress.back(), std::make_pair(std::size_t{4}, std::size_t{24}));
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(answers.table(request.tables[i]), nullptr) << i;
    EXPECT_EQ(*answers.table(request.tables[i]), whole_suits_table(holders[i]));
  }

  if (!cache) GTEST_SKIP() << "the build has no SQLite: the next run is not tried";
  ASSERT_TRUE(run(request, cache.get(), answers).ok());
  EXPECT_EQ(counts.tables_from_cache, 4u);
  EXPECT_EQ(counts.tables_solved, 20u);
  for (std::size_t i = 0; i < holders.size(); ++i) {
    ASSERT_NE(answers.table(request.tables[i]), nullptr) << i;
    EXPECT_EQ(*answers.table(request.tables[i]), whole_suits_table(holders[i]));
  }
}

// A cache that cannot be read is told of and set aside; the run solves everything and keeps it
// in the new cache.
TEST_F(DdEngineTest, ACacheThatFailsIsToldAndTheRunGoesOn) {
  if (!DdCache::available()) GTEST_SKIP() << "the build has no SQLite";
  const fs::path path = dir / "dd.sqlite3";
  {
    std::unique_ptr<DdCache> cache = open_cache();
    std::vector<DdCache::TableEntry> entries;
    for (std::uint32_t i = 0; i < 3000; ++i) {
      entries.push_back({testing::cache_deal(i), testing::cache_table(i)});
    }
    ASSERT_TRUE(cache->store(entries, {}).ok());
  }
  {
    // The second page is the root of the tables' tree: every lookup passes it.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096);
    f << std::string(4096, '\xFF');
  }
  DdRequest request;
  const std::vector<std::array<Seat, 4>> holders = all_holders();
  for (int i = 0; i < 3; ++i) request.tables.push_back(whole_suits(holders[i]));
  std::unique_ptr<DdCache> cache = open_cache();
  DdAnswers answers;
  ASSERT_TRUE(run(request, cache.get(), answers).ok());
  EXPECT_EQ(counts.tables_solved, 3u);
  ASSERT_EQ(notices.notices.size(), 2u);
  EXPECT_NE(notices.notices[0].first.find("set aside"), std::string::npos);
  EXPECT_NE(notices.notices[1].first.find("every deal is solved"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "dd.sqlite3.damaged-1"));

  ASSERT_TRUE(run(request, cache.get(), answers).ok());
  EXPECT_EQ(counts.tables_from_cache, 3u);
  EXPECT_EQ(counts.tables_solved, 0u);
}

}  // namespace
}  // namespace dravenor
