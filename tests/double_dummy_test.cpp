// The double-dummy solver's wrapper: tables, leads and par on deals checked by hand, the order
// of its results, batches, progress and cancelling.
#include "double_dummy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "test_support.h"

namespace dravenor {
namespace {

using testing::deal_of;

#define SKIP_WITHOUT_SOLVER()                                   \
  do {                                                          \
    const Status available = DoubleDummySolver::availability(); \
    if (!available.ok()) GTEST_SKIP() << available.ToString();  \
  } while (false)

// Each hand holds one whole suit: North the spades, East the hearts, South the diamonds, West
// the clubs. In a suit, the side holding it takes all thirteen tricks (the other side's leads are
// ruffed, then the trumps run); in no trump the opening leader runs his suit.
Deal suits_deal() {
  return deal_of("AKQJT98765432...", ".AKQJT98765432..", "..AKQJT98765432.", "...AKQJT98765432");
}

// North holds every ace, king and queen and the jack of spades: thirteen tricks in no trump for
// North or South, none for East or West (North wins the first trick whoever leads).
Deal top_cards_deal() {
  return deal_of("AKQJ.AKQ.AKQ.AKQ", "T98.JT98.JT9.JT9", "765.765.8765.876", "432.432.432.5432");
}

// South has twelve top tricks in no trump and the club ace-queen over West's king-two: the queen
// wins only when West leads a club, so that any club lead gives South a thirteenth trick. West
// keeps his king guarded on every other lead (nothing else of his is worth keeping).
Deal club_lead_deal() {
  return deal_of("5432.5432.5432.5", ".T987.6.JT987643", "AKQJ.AKQJ.AKQ.AQ", "T9876.6.JT987.K2");
}

// The deal with every card one seat further round (North's cards to East, ...).
Deal rotated(const Deal& deal) {
  Deal r;
  for (Card c = 0; c < 52; ++c) r.set_owner(c, (deal.owner(c) + 1) % 4);
  return r;
}

// The deal with the spades and the hearts exchanged, rank for rank.
Deal majors_swapped(const Deal& deal) {
  Deal r = deal;
  for (int rank = 2; rank <= 14; ++rank) {
    r.set_owner(make_card(kSpades, rank), deal.owner(make_card(kHearts, rank)));
    r.set_owner(make_card(kHearts, rank), deal.owner(make_card(kSpades, rank)));
  }
  return r;
}

std::vector<DdTable> solve(const std::vector<Deal>& deals, SolverOptions options = {}) {
  DoubleDummySolver solver(options);
  std::vector<DdTable> tables(deals.size());
  const Status status = solver.solve_tables(deals, tables);
  EXPECT_TRUE(status.ok()) << status.ToString();
  return tables;
}

TEST(DoubleDummy, StrainLettersAndTheTableByLetter) {
  EXPECT_EQ(strain_of_letter('s'), Strain::kSpades);
  EXPECT_EQ(strain_of_letter('H'), Strain::kHearts);
  EXPECT_EQ(strain_of_letter('d'), Strain::kDiamonds);
  EXPECT_EQ(strain_of_letter('C'), Strain::kClubs);
  EXPECT_EQ(strain_of_letter('n'), Strain::kNoTrump);
  EXPECT_EQ(strain_of_letter('P'), std::nullopt);
  EXPECT_EQ(strain_of_letter('X'), std::nullopt);
  for (int s = 0; s < kNumStrains; ++s) {
    EXPECT_EQ(strain_of_letter(strain_letter(static_cast<Strain>(s))), static_cast<Strain>(s));
  }
  DdTable table;
  table.tricks[static_cast<int>(Strain::kHearts)][kWest] = 9;
  EXPECT_EQ(table.at('H', kWest), 9);
  EXPECT_EQ(table.at('h', kWest), 9);
  EXPECT_EQ(table.at(Strain::kHearts, kWest), 9);
  EXPECT_EQ(table.at('P', kWest), -1);
  EXPECT_EQ(table.at('H', kNotAtTable), -1);
  EXPECT_EQ(table.at('H', -1), -1);
}

TEST(DoubleDummy, ALeadMustBeACardOfTheOpeningLeader) {
  const Deal deal = club_lead_deal();  // South declares, West leads
  Deal short_deal = deal;
  short_deal.set_owner(parse_card("CK"), kNorth);
  const struct {
    LeadQuery query;
    bool valid;
  } cases[] = {
      {{deal, Strain::kNoTrump, kSouth, parse_card("CK")}, true},
      {{deal, Strain::kSpades, kSouth, parse_card("S6")}, true},
      {{deal, Strain::kNoTrump, kSouth, parse_card("CA")}, false},  // declarer's own card
      {{deal, Strain::kNoTrump, kSouth, parse_card("C5")}, false},  // dummy's
      {{deal, Strain::kNoTrump, kSouth, parse_card("H9")}, false},  // the leader's partner's
      {{deal, Strain::kNoTrump, kEast, parse_card("CA")}, true},    // East declares: South leads
      {{deal, Strain::kNoTrump, kNotAtTable, parse_card("CK")}, false},
      {{deal, Strain::kNoTrump, kSouth, kNoCard}, false},
      {{deal, static_cast<Strain>(5), kSouth, parse_card("CK")}, false},
      {{short_deal, Strain::kNoTrump, kSouth, parse_card("C2")}, false},  // West holds 12 cards
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_lead(c.query), c.valid)
        << card_name(c.query.lead) << " against " << c.query.declarer;
  }
  EXPECT_TRUE(is_full_deal(deal));
  EXPECT_FALSE(is_full_deal(short_deal));
  EXPECT_EQ(opening_leader(kWest), kNorth);
}

TEST(DoubleDummy, TablesOfDealsCheckedByHand) {
  SKIP_WITHOUT_SOLVER();
  const std::vector<DdTable> tables = solve({suits_deal(), top_cards_deal(), club_lead_deal()});

  // Suit by suit, the side holding it takes 13 tricks and the other none; no trump none at all.
  DdTable suits;
  const Seat holder[4] = {kNorth, kEast, kSouth, kWest};  // of spades, hearts, diamonds, clubs
  for (int s = 0; s < 4; ++s) {
    for (Seat d = 0; d < 4; ++d) suits.tricks[s][d] = (d - holder[s]) % 2 == 0 ? 13 : 0;
  }
  EXPECT_EQ(tables[0], suits);

  for (const Seat d : {kNorth, kSouth}) EXPECT_EQ(tables[1].at(Strain::kNoTrump, d), 13);
  for (const Seat d : {kEast, kWest}) EXPECT_EQ(tables[1].at(Strain::kNoTrump, d), 0);

  EXPECT_EQ(tables[2].at(Strain::kNoTrump, kSouth), 12);
}

// The results are indexed by seat and strain as the header says: moving every card one seat
// round moves the table's columns, exchanging two suits exchanges its rows.
TEST(DoubleDummy, TablesFollowTheSeatsAndTheSuitsOfTheDeal) {
  SKIP_WITHOUT_SOLVER();
  std::vector<Deal> deals = testing::random_deals(2, 11);
  for (int i = 0; i < 2; ++i) {
    deals.push_back(rotated(deals[i]));
    deals.push_back(majors_swapped(deals[i]));
  }
  const std::vector<DdTable> tables = solve(deals);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(pbn_deal(deals[i]));
    const DdTable& t = tables[i];
    const DdTable& turned = tables[2 + 2 * i];
    const DdTable& swapped = tables[3 + 2 * i];
    for (int s = 0; s < kNumStrains; ++s) {
      for (Seat d = 0; d < 4; ++d) {
        EXPECT_EQ(turned.tricks[s][(d + 1) % 4], t.tricks[s][d]);
        const int other = s == kSpades ? kHearts : s == kHearts ? kSpades : s;
        EXPECT_EQ(swapped.tricks[other][d], t.tricks[s][d]);
      }
    }
  }
}

TEST(DoubleDummy, AClubLeadCostsATrick) {
  SKIP_WITHOUT_SOLVER();
  const Deal deal = club_lead_deal();
  const struct {
    const char* lead;
    int tricks;
  } cases[] = {{"C2", 13}, {"CK", 13}, {"ST", 12}, {"S6", 12}, {"H6", 12}, {"DJ", 12}, {"D7", 12}};
  std::vector<LeadQuery> leads;
  for (const auto& c : cases) leads.push_back({deal, Strain::kNoTrump, kSouth, parse_card(c.lead)});
  DoubleDummySolver solver;
  std::vector<std::int8_t> tricks(leads.size());
  ASSERT_TRUE(solver.solve_leads(leads, tricks).ok());
  for (std::size_t i = 0; i < leads.size(); ++i) {
    EXPECT_EQ(tricks[i], cases[i].tricks) << cases[i].lead;
  }

  // A card of another hand is refused, naming the query, and nothing is solved.
  leads.push_back({deal, Strain::kNoTrump, kSouth, parse_card("CA")});
  tricks.assign(leads.size(), -1);
  const Status refused = solver.solve_leads(leads, tricks);
  EXPECT_EQ(refused.code(), Status::Code::kBadInput);
  EXPECT_NE(refused.message().find("lead 7"), std::string::npos) << refused.message();
  EXPECT_EQ(std::count(tricks.begin(), tricks.end(), -1), 8);
}

// Against best defence declarer takes the table's tricks: the best lead gives exactly those,
// no lead gives fewer.
TEST(DoubleDummy, TheBestLeadHoldsDeclarerToTheTable) {
  SKIP_WITHOUT_SOLVER();
  const std::vector<Deal> deals = testing::random_deals(2, 5);
  const std::vector<DdTable> tables = solve(deals);
  DoubleDummySolver solver;
  for (std::size_t i = 0; i < deals.size(); ++i) {
    for (const Strain strain : {Strain::kNoTrump, Strain::kHearts}) {
      const Seat declarer = static_cast<Seat>(i % 4);
      std::vector<LeadQuery> leads;
      for (Card c = 0; c < 52; ++c) {
        if (deals[i].owner(c) == opening_leader(declarer)) {
          leads.push_back({deals[i], strain, declarer, c});
        }
      }
      ASSERT_EQ(leads.size(), 13u);
      std::vector<std::int8_t> tricks(13);
      ASSERT_TRUE(solver.solve_leads(leads, tricks).ok());
      SCOPED_TRACE(pbn_deal(deals[i]));
      EXPECT_EQ(*std::min_element(tricks.begin(), tricks.end()), tables[i].at(strain, declarer));
    }
  }
}

TEST(DoubleDummy, BatchesAreToldAndCancellingKeepsTheSolvedOnes) {
  SKIP_WITHOUT_SOLVER();
  std::vector<Deal> deals;
  for (const Deal& d : {suits_deal(), top_cards_deal(), club_lead_deal()}) {
    deals.push_back(d);
    deals.push_back(rotated(d));
  }
  const std::vector<DdTable> expected = solve(deals);

  DoubleDummySolver solver({.threads = 2, .table_batch = 2});
  EXPECT_EQ(solver.table_batch(), 2u);
  std::vector<std::pair<std::size_t, std::size_t>> solved, progress;
  int polls = 0;
  SolveHooks hooks;
  hooks.cancelled = [&] { return ++polls > 2; };
  hooks.solved = [&](std::size_t begin, std::size_t end) {
    solved.emplace_back(begin, end);
    return Status::Ok();
  };
  hooks.progress = [&](std::size_t done, std::size_t total) { progress.emplace_back(done, total); };
  std::vector<DdTable> tables(deals.size());
  const Status status = solver.solve_tables(deals, tables, hooks);
  EXPECT_EQ(status.code(), Status::Code::kCancelled);
  using Pairs = std::vector<std::pair<std::size_t, std::size_t>>;
  EXPECT_EQ(solved, (Pairs{{0, 2}, {2, 4}}));
  EXPECT_EQ(progress, (Pairs{{2, 6}, {4, 6}}));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tables[i], expected[i]) << i;
  EXPECT_EQ(tables[4], DdTable());

  // A failing hook stops the solve with its status.
  hooks.cancelled = nullptr;
  hooks.solved = [](std::size_t, std::size_t) {
    return Status::Error(Status::Code::kIoError, "cache", "full");
  };
  EXPECT_EQ(solver.solve_tables(deals, tables, hooks).ToString(), "cache: full");

  // A deal whose hands are not thirteen cards each is refused before anything is solved.
  deals[3].set_owner(parse_card("SA"), kWest);
  const Status refused = solver.solve_tables(deals, tables);
  EXPECT_EQ(refused.code(), Status::Code::kBadInput);
  EXPECT_NE(refused.message().find("deal 3"), std::string::npos) << refused.message();
}

// Par from tables written by hand, and from a solved deal: the score is North-South's, the
// vulnerability counts for the right side.
TEST(DoubleDummy, ParScores) {
  SKIP_WITHOUT_SOLVER();
  const auto table_of = [](std::initializer_list<std::pair<std::pair<Strain, int>, int>> made) {
    DdTable t;
    for (auto& row : t.tricks) row.fill(6);
    for (const auto& [where, tricks] : made) {
      t.tricks[static_cast<int>(where.first)][where.second] = static_cast<std::int8_t>(tricks);
      t.tricks[static_cast<int>(where.first)][(where.second + 2) % 4] =
          static_cast<std::int8_t>(tricks);
    }
    return t;
  };
  const Vulnerability none, ns{true, false}, ew{false, true}, both{true, true};
  const DdTable nobody = table_of({});
  const DdTable hearts_game = table_of({{{Strain::kHearts, kNorth}, 10}});
  // East-West's five diamonds doubled, two down (300), beats North-South's four spades (420).
  const DdTable sacrifice =
      table_of({{{Strain::kSpades, kNorth}, 10}, {{Strain::kDiamonds, kEast}, 9}});
  struct Case {
    DdTable table;
    Seat dealer;
    Vulnerability v;
    int score;
    std::vector<std::string> contracts;
  };
  const auto check = [](const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      ParResult par;
      ASSERT_TRUE(DoubleDummySolver::par(c.table, c.dealer, c.v, par).ok());
      EXPECT_EQ(par.ns_score, c.score) << c.contracts[0];
      EXPECT_EQ(par.contracts, c.contracts) << c.score;
    }
  };
  // Before anything is solved in this process: par needs no set-up of the solver.
  check({
      {nobody, kNorth, none, 0, {"pass"}},
      {hearts_game, kEast, none, 420, {"4H-NS"}},
      {hearts_game, kEast, ns, 620, {"4H-NS"}},
      {hearts_game, kEast, ew, 420, {"4H-NS"}},
      {sacrifice, kNorth, none, 300, {"5D*-EW-2"}},
  });
  const std::vector<DdTable> solved = solve({suits_deal(), rotated(suits_deal())});
  check({
      // The suits deal: North-South's grand slam in spades outranks East-West's in hearts.
      {solved[0], kNorth, none, 1510, {"7S-NS"}},
      {solved[0], kEast, ns, 2210, {"7S-NS"}},
      {solved[0], kWest, ew, 1510, {"7S-NS"}},
      {solved[0], kSouth, both, 2210, {"7S-NS"}},
      // Turned round: the spades are East's, the grand slam East-West's.
      {solved[1], kNorth, ns, -1510, {"7S-EW"}},
      {solved[1], kNorth, ew, -2210, {"7S-EW"}},
  });
  ParResult par;
  EXPECT_EQ(DoubleDummySolver::par(nobody, kNoDealer, none, par).code(), Status::Code::kBadInput);
  DdTable too_many = nobody;
  too_many.tricks[0][0] = 14;
  EXPECT_EQ(DoubleDummySolver::par(too_many, kNorth, none, par).code(), Status::Code::kBadInput);
}

}  // namespace
}  // namespace dravenor
