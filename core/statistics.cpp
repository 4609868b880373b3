#include "statistics.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "processors.h"

namespace dravenor {

namespace {

// Converts the stored calls of board `index` for the report. A call with an odd strain raises
// its notice, naming the board, once for each board where it is met.
class CallConverter {
 public:
  CallConverter(const BoardSet& g_files, Notifier& notices)
      : g_files_(g_files), notices_(notices) {}

  CallIndex operator()(std::uint32_t index, std::uint8_t call) {
    if ((call & CountedBoard::kOddStrain) && noticed_.insert(index).second) {
      const OddStrainOrigin* origin = g_files_.odd_strain_origin(index);
      if (origin) {
        notices_.notice_at(g_files_.odd_files[origin->file], origin->number, kBadStrainText,
                           kBadStrainTitle);
      } else {
        notices_.notice(kBadStrainText, kBadStrainTitle);
      }
    }
    return call & CountedBoard::kIndexMask;
  }

 private:
  const BoardSet& g_files_;
  Notifier& notices_;
  std::unordered_set<std::uint32_t> noticed_;
};

// One board's share of the summary.
void tally_declarer(const CountedBoard& b, SummaryTallies& t) {
  if (b.declarer_role < 0) return;
  t.sum[b.declarer_role] += b.imps;
  t.num[b.declarer_role] += 1;
}

// The facts of the hand that `role` held on board `index`, when its record has a valid deal.
bool role_hand(const BoardSet& g_files, std::uint32_t index, Role role, HandFacts& facts) {
  const BoardRecord& r = g_files.records.boards[index];
  if (!r.deal_valid()) return false;
  facts = hand_facts(r.deal, (r.player_seat + role) % 4);
  return true;
}

// One board's share of the opening tables: the first call of the player's side when it calls
// first or second. A double or redouble there, or no call at all, leaves the board out. With
// `g_files` given, the opener's hand and the board join the row too.
// A board without IMPs against par.
constexpr std::int32_t kNoPar = INT32_MIN;

// The IMPs of each board's score against par, where the boards have a double-dummy analysis;
// empty otherwise.
std::vector<std::int32_t> imps_against_par(const BoardSet& g_files) {
  std::vector<std::int32_t> par;
  const std::vector<BoardDd>& dd = g_files.dd.boards;
  if (!g_files.has_records() || dd.size() != g_files.records.boards.size()) return par;
  par.resize(dd.size());
  for (std::size_t i = 0; i < dd.size(); ++i) {
    const auto imps = board_dd_figures(g_files.records.boards[i], dd[i]).score_imps;
    par[i] = imps ? *imps : kNoPar;
  }
  return par;
}

void tally_opening(std::uint32_t index, const CountedBoard& b, OpeningTallies& t,
                   CallConverter& convert, const BoardSet* g_files,
                   const std::vector<std::int32_t>& par) {
  if (b.num_calls == 0 || b.dealer_role < 0) return;
  bool for_player = false;
  std::uint8_t call = 0;
  switch (b.dealer_role) {
    case kPlayer:
      for_player = true;
      call = b.calls[0];
      break;
    case kPartner: call = b.calls[0]; break;
    case kRightHandOpponent:
    case kLeftHandOpponent:
      if (b.calls[0] != kPassIndex || b.num_calls < 2) return;
      for_player = b.dealer_role == kRightHandOpponent;
      call = b.calls[1];
      break;
    default: return;
  }
  const CallIndex i = convert(index, call);
  if (i >= kOpeningRows) return;
  OpeningTable& table = for_player ? t.player : t.partner;
  table.imps[i] += b.imps;
  table.num[i] += 1;
  if (!par.empty() && par[index] != kNoPar) {
    table.par_imps[i] += par[index];
    table.par_num[i] += 1;
  }
  if (g_files) {
    HandFacts facts;
    if (role_hand(*g_files, index, for_player ? kPlayer : kPartner, facts))
      table.hands[i].add(facts);
    if (table.boards[i].size() < kMostBoardsListed) table.boards[i].push_back(index);
  }
}

// The first boards of both lists, in visiting order.
std::vector<std::uint32_t> first_of_both(const std::vector<std::uint32_t>& a,
                                         const std::vector<std::uint32_t>& b) {
  std::vector<std::uint32_t> both(a.size() + b.size());
  std::merge(a.begin(), a.end(), b.begin(), b.end(), both.begin());
  if (both.size() > kMostBoardsListed) both.resize(kMostBoardsListed);
  return both;
}

// The facts of a hand packed in 24 bits, as the tree walk keeps them for each board and role:
// the points, the four lengths, whether balanced, and whether there is a hand at all (a board
// without a valid deal has none).
std::uint32_t packed_facts(const HandFacts& f) {
  return 1u | (std::uint32_t{f.balanced} << 1) | (std::uint32_t{f.hcp} << 2) |
         (std::uint32_t{f.lengths[0]} << 8) | (std::uint32_t{f.lengths[1]} << 12) |
         (std::uint32_t{f.lengths[2]} << 16) | (std::uint32_t{f.lengths[3]} << 20);
}

// The four trees, node by node. Each tree's boards are copied into compact tables of their own,
// which the walk reads in order: the IMPs and the calls, the boards' indices, and where the sink
// shows the boards, the facts of each role's hand.
class TreeWalk {
 public:
  // With `g_files` given, each node's rows get their boards and hands.
  TreeWalk(const std::vector<CountedBoard>& boards, CallConverter& convert, const BoardSet* g_files,
           const std::vector<std::int32_t>& par)
      : boards_(boards), convert_(convert), g_files_(g_files), par_(par) {
    // Never outgrown, so that a node's rows stay where they are while its children are walked.
    if (g_files_) {
      rows_.resize(kTreeDepth + 1);
      row_sums_.resize(kTreeDepth + 1);
      for (auto& listed : by_row_) listed.resize(kNumCalls * kMostBoardsListed);
    }
  }

  // The tree of `dealer_role`, node by node into `sink`.
  void tree(Role dealer_role, FigureSink& sink) {
    sink_ = &sink;
    prefix_.clear();
    // Never outgrown, so the nodes' views of the prefix stay valid while their children run.
    prefix_.reserve(kTreeDepth);
    compact_.clear();
    global_.clear();
    with_hands_.clear();
    std::vector<std::uint32_t>& members = children_[kTreeDepth];
    members.clear();
    // The tables are made as large as the tree's boards need at once rather than grown by
    // doubling, which leaves more fresh memory behind than the tables take (at a million
    // boards, a quarter of a JSON report's page faults).
    if (tree_boards_.empty()) {
      tree_boards_.assign(4, 0);
      for (const CountedBoard& b : boards_) {
        if (b.dealer_role >= 0 && b.dealer_role < 4) ++tree_boards_[b.dealer_role];
      }
    }
    const std::size_t count =
        dealer_role >= 0 && dealer_role < 4 ? tree_boards_[dealer_role] : boards_.size();
    members.reserve(count);
    global_.reserve(count);
    if (g_files_) {
      with_hands_.reserve(count);
    } else {
      compact_.reserve(count);
    }
    for (std::size_t i = 0; i < boards_.size(); ++i) {
      const CountedBoard& b = boards_[i];
      if (b.dealer_role != dealer_role) continue;
      Compact c;
      c.imps = b.imps;
      for (int k = 0; k < b.num_calls; ++k) c.calls[k] = b.calls[k] | Compact::kPresent;
      members.push_back(static_cast<std::uint32_t>(global_.size()));
      global_.push_back(static_cast<std::uint32_t>(i));
      if (!g_files_) {
        compact_.push_back(c);
        continue;
      }
      CompactHands& h = with_hands_.emplace_back();
      h.board = c;
      const BoardRecord& r = g_files_->records.boards[i];
      if (r.deal_valid()) {
        const std::array<HandFacts, 4> hands = seat_facts(r.deal);
        for (Role role = 0; role < 4; ++role) {
          const std::uint32_t facts = packed_facts(hands[(r.player_seat + role) % 4]);
          for (int byte = 0; byte < kFactBytes; ++byte) {
            h.facts[kFactBytes * role + byte] = static_cast<std::uint8_t>(facts >> (8 * byte));
          }
        }
      }
    }
    sink_->begin_tree(dealer_role);
    if (g_files_) {
      visit(dealer_role, kTreeDepth, members, with_hands_);
    } else {
      visit(dealer_role, kTreeDepth, members, compact_);
    }
    sink_->end_tree(dealer_role);
  }

 private:
  // packed_facts keeps a hand in the low three bytes of its number, and the walk keeps those only.
  static constexpr int kFactBytes = 3;

  // A row's hands as the walk adds them, from their packed facts: the points and the four
  // lengths summed in the lanes of one number (the points in its low 16 bits, each length in 12
  // bits above them), carried into the row's HandTally every kCarryEvery hands, before a lane
  // could overflow (256 hands of 37 points or of 13 cards in a suit at most). The sums so come
  // out exactly as HandTally::add gives them, at an addition a hand rather than six and two
  // branches: the rows' hands, added and written, were a tenth of the JSON report's time.
  struct RowSums {
    static constexpr std::uint32_t kCarryEvery = 256;
    std::uint64_t lanes = 0;
    std::uint32_t boards = 0;
    std::uint32_t balanced = 0;
    std::uint32_t low = 0xFF;  // the fewest points
    std::uint32_t high = 0;    // the most points

    void add(std::uint32_t facts, HandTally& into) {
      const std::uint32_t hcp = (facts >> 2) & 0x3F;
      const std::uint32_t lengths = facts >> 8;  // four nibbles, spades lowest
      lanes += hcp | (std::uint64_t{kLanes[lengths & 0xFF]} << 16) |
               (std::uint64_t{kLanes[lengths >> 8]} << 40);
      balanced += (facts >> 1) & 1;
      low = std::min(low, hcp);
      high = std::max(high, hcp);
      if (++boards % kCarryEvery == 0) carry(into);
    }
    // Into `into` whole, and cleared for the next node.
    void finish(HandTally& into) {
      carry(into);
      into.boards = boards;
      into.balanced = balanced;
      into.hcp_min = low;
      into.hcp_max = high;
      *this = RowSums();
    }

   private:
    void carry(HandTally& into) {
      into.hcp_sum += lanes & 0xFFFF;
      for (int suit = 0; suit < 4; ++suit)
        into.length_sum[suit] += (lanes >> (16 + 12 * suit)) & 0xFFF;
      lanes = 0;
    }
    // Two lengths of a byte's nibbles, each in a lane of 12 bits.
    static constexpr std::array<std::uint32_t, 256> kLanes = [] {
      std::array<std::uint32_t, 256> lanes{};
      for (std::uint32_t b = 0; b < 256; ++b) lanes[b] = (b & 0xF) | ((b >> 4) << 12);
      return lanes;
    }();
  };

  // A board of the tree: its IMPs and its calls, each with kPresent set, so that a zero ends
  // the auction.
  struct Compact {
    static constexpr std::uint8_t kPresent = 0x40;
    float imps = 0;
    std::uint8_t calls[kTreeDepth] = {};
  };
  // The same with packed_facts of each role's hand, kFactBytes bytes each (zeros without a
  // deal), for the rows: a member's board and its caller's hand are read from one place.
  struct CompactHands {
    Compact board;
    std::uint8_t facts[4 * kFactBytes] = {};
  };
  static const Compact& compact_of(const Compact& b) { return b; }
  static const Compact& compact_of(const CompactHands& b) { return b.board; }
  // The packed facts of the hand `role` held on board `b`; 0 without a deal.
  static std::uint32_t facts_of(const CompactHands& b, Role role) {
    const std::uint8_t* f = &b.facts[kFactBytes * static_cast<std::size_t>(role)];
    return f[0] | (std::uint32_t{f[1]} << 8) | (std::uint32_t{f[2]} << 16);
  }
  // How many members ahead a member's board is asked for: below the root a node's members lie
  // apart in the tree's table, and at a million boards the table outgrows the caches, so that
  // each member's board was a miss, twice (the tally and the grouping).
  static constexpr std::size_t kAhead = 16;

  // The node of `prefix_` over `members` (the tree's boards, in visiting order, whose auction
  // begins with the prefix, as indices into `table`: compact_, or with the rows with_hands_),
  // then the sub-tree of every next call seen more than once, depth first in call-index order.
  // Tallying the members in visiting order adds each node's floats exactly as a rescan of all
  // boards would. A node's members are tallied and counted for the children in one pass, and
  // only the members of the children it descends into are grouped.
  template <typename Board>
  void visit(Role dealer_role, int depth, std::span<const std::uint32_t> members,
             const std::vector<Board>& table) {
    constexpr bool kWithHands = std::is_same_v<Board, CompactHands>;
    if (depth == 0) return;
    const std::size_t k = prefix_.size();
    TreeNode node;
    node.prefix = prefix_;
    node.dealer_role = dealer_role;
    node.depth = depth;
    std::uint32_t child_count[kNumCalls] = {};
    std::uint64_t seen = 0;  // a bit for each call tallied, so that the rest looks at those only
    static_assert(kNumCalls <= 64);
    // With the boards' records, the rows' first boards (as many as a row lists), odd strains among
    // them counted as the call they are converted to, and their callers' hands, in the same pass.
    // Each depth has its own, so that a node's rows stay valid while its children are walked.
    RowBoards* const rows = kWithHands ? &rows_[k] : nullptr;
    RowSums* const sums = kWithHands ? row_sums_[k].data() : nullptr;
    std::uint32_t* const listed = kWithHands ? by_row_[k].data() : nullptr;
    std::uint32_t filled[kNumCalls] = {};
    const Role caller = node.next_caller();
    if (rows) {
      // A tally no board was added to is all zeros, so only the others need clearing.
      for (HandTally& hands : rows->hands) {
        if (hands.boards != 0) hands = HandTally();
      }
    }
    for (std::size_t n = 0; n < members.size(); ++n) {
      if (n + kAhead < members.size()) __builtin_prefetch(&table[members[n + kAhead]]);
      const std::uint32_t m = members[n];
      const Board& entry = table[m];
      const Compact& b = compact_of(entry);
      const std::uint8_t call = b.calls[k];
      if (call == 0) continue;
      CallIndex i = call & CountedBoard::kIndexMask;
      if constexpr (kWithHands) {
        if (filled[i] < kMostBoardsListed) listed[i * kMostBoardsListed + filled[i]++] = global_[m];
        const std::uint32_t facts = facts_of(entry, caller);
        if (facts) sums[i].add(facts, rows->hands[i]);
      }
      if (call & CountedBoard::kOddStrain) {
        i = convert_(global_[m], call & ~Compact::kPresent);
      } else {
        ++child_count[i];
      }
      node.call_imps[i] += b.imps;
      node.call_count[i] += 1;
      seen |= std::uint64_t{1} << i;
      // By the board's place among all boards, which the compact tables are not.
      if (!par_.empty() && par_[global_[m]] != kNoPar) {
        node.call_par_imps[i] += par_[global_[m]];
        node.call_par_count[i] += 1;
      }
    }
    node.par = !par_.empty();
    for (std::uint64_t bits = seen; bits != 0; bits &= bits - 1)
      node.total += node.call_count[std::countr_zero(bits)];
    for (CallIndex c : prefix_) {
      if (c < kPassIndex) node.first_row = c + 1;
    }

    if (rows) {
      for (int i = 0; i < kNumCalls; ++i) {
        rows->boards[i] = std::span<const std::uint32_t>(listed + i * kMostBoardsListed, filled[i]);
        if (sums[i].boards != 0) sums[i].finish(rows->hands[i]);
      }
      node.rows = rows;
    }

    sink_->begin_node(node);
    // The calls followed down, in call-index order.
    std::uint64_t descending = 0;
    for (std::uint64_t bits = seen; bits != 0; bits &= bits - 1) {
      const int i = std::countr_zero(bits);
      if (node.descends(i)) descending |= std::uint64_t{1} << i;
    }
    if (descending != 0) {
      // The members of each child followed down, in visiting order; a call with an odd strain
      // matches no child, since the children's calls are canonical.
      std::uint32_t start[kNumCalls];
      std::uint32_t next[kNumCalls];
      std::uint32_t grouped_count = 0;
      for (std::uint64_t bits = descending; bits != 0; bits &= bits - 1) {
        const int i = std::countr_zero(bits);
        start[i] = next[i] = grouped_count;
        grouped_count += child_count[i];
      }
      std::vector<std::uint32_t>& grouped = children_[k];
      grouped.resize(grouped_count);
      for (std::size_t n = 0; n < members.size(); ++n) {
        if (n + kAhead < members.size()) __builtin_prefetch(&table[members[n + kAhead]]);
        const std::uint32_t m = members[n];
        const std::uint8_t call = compact_of(table[m]).calls[k];
        if (call == 0 || (call & CountedBoard::kOddStrain)) continue;
        const int i = call & CountedBoard::kIndexMask;
        if ((descending >> i) & 1) grouped[next[i]++] = m;
      }
      for (std::uint64_t bits = descending; bits != 0; bits &= bits - 1) {
        const int i = std::countr_zero(bits);
        prefix_.push_back(i);
        visit(dealer_role, depth - 1,
              std::span<const std::uint32_t>(grouped).subspan(start[i], child_count[i]), table);
        prefix_.pop_back();
      }
    }
    sink_->end_node(node);
  }

  const std::vector<CountedBoard>& boards_;
  FigureSink* sink_ = nullptr;
  CallConverter& convert_;
  const BoardSet* g_files_;
  const std::vector<std::int32_t>& par_;  // by board, where the rows show IMPs against par
  std::vector<CallIndex> prefix_;
  std::vector<RowBoards> rows_;                           // by depth
  std::vector<std::array<RowSums, kNumCalls>> row_sums_;  // by depth, as rows_
  std::vector<Compact> compact_;                          // without the rows
  std::vector<CompactHands> with_hands_;                  // with them
  std::vector<std::uint32_t> global_;                     // the compact boards' indices in boards_
  std::vector<std::size_t> tree_boards_;                  // by dealer role, once counted
  std::vector<std::uint32_t> children_[kTreeDepth + 1];   // by depth; the root's members last
  // By depth: the rows' boards, kMostBoardsListed places a call.
  std::vector<std::uint32_t> by_row_[kTreeDepth + 1];
};

// The second and the fourth tree (kTreeOrder[1] and [3]), written by tree writers of the sink on
// a thread of their own while the calling thread works out the rest and writes the first and
// the third tree; each joins the sink's report after the tree before it. A call of an odd strain
// raises its notice where the walk meets it, so with any such call nothing is begun apart and
// the notices keep their order. A tree waiting to join is held whole, with the tables of a second
// walk. Both wait in temporary files, so that the fourth is begun as soon as the second is
// written: a run's memory is then that of its boards, and at 100 000 boards a tree's text in
// memory cost more in fresh pages than a file's page cache does. Where no such file can be made
// the second waits in memory (above kMostBoardsTreesApart boards it is then not written apart),
// and so that one tree waits in memory at a time the fourth is begun once the second has
// joined. The HTML and JSON reports so take a tenth less time at 100 000 boards and a sixth less
// at a million; the text report, whose trees are written quickly, was slower so once its files
// were read through io_uring, and has no tree writers.
class TreesApart {
 public:
  // `first` is done on the thread before its trees (and by nobody where none is begun).
  TreesApart(const BoardSet& g_files, FigureSink& sink, CallConverter& convert,
             const BoardSet* shown, const std::vector<std::int32_t>& par,
             std::function<void()> first)
      : sink_(sink) {
    if (!g_files.odd_strains.empty() || available_cores() < 2) return;
    second_ = sink.tree_writer_in_file();
    if (!second_) second_ = sink.tree_writer();
    if (!second_) return;
    fourth_ = sink.tree_writer_in_file();
    const bool straight_on = fourth_ != nullptr;
    if (!fourth_) fourth_ = sink.tree_writer();
    if (!fourth_) return;
    second_done_ = second_written_.get_future();
    may_go_on_ = second_joined_.get_future();
    worker_ = std::async(std::launch::async, [this, &g_files, &convert, shown, &par, straight_on,
                                              first = std::move(first)] {
      first();
      TreeWalk walk(g_files.boards, convert, shown, par);
      try {
        walk.tree(kTreeOrder[1], *second_);
      } catch (...) {
        second_written_.set_exception(std::current_exception());
        return;
      }
      second_written_.set_value();
      if (!straight_on) {
        may_go_on_.wait();
        if (!fourth_wanted_) return;
      }
      walk.tree(kTreeOrder[3], *fourth_);
    });
    make_room_for_new_thread();
  }
  TreesApart(const TreesApart&) = delete;
  TreesApart& operator=(const TreesApart&) = delete;
  // Whatever happened, the thread is let go on, and it has ended before anything it uses goes.
  ~TreesApart() {
    if (worker_.valid()) {
      let_go_on();
      worker_.wait();
    }
  }

  bool begun() const { return worker_.valid(); }
  // The second tree, into the sink's report; then the fourth is begun.
  void join_second() {
    second_done_.get();
    sink_.join_tree(*second_);
    second_.reset();
    fourth_wanted_ = true;
    let_go_on();
  }
  // The fourth tree, into the sink's report.
  void join_fourth() {
    worker_.get();
    sink_.join_tree(*fourth_);
  }

 private:
  void let_go_on() {
    if (let_go_) return;
    let_go_ = true;
    second_joined_.set_value();
  }

  FigureSink& sink_;
  std::unique_ptr<FigureSink> second_;
  std::unique_ptr<FigureSink> fourth_;
  std::promise<void> second_written_;
  std::future<void> second_done_;
  std::promise<void> second_joined_;
  std::future<void> may_go_on_;
  bool fourth_wanted_ = false;  // set before second_joined_: false when the caller failed
  bool let_go_ = false;
  std::future<void> worker_;
};
}  // namespace

std::int32_t OpeningTable::total() const {
  std::int32_t n = 0;
  for (std::int32_t count : num) n += count;
  return n;
}

void compute_figures(const BoardSet& g_files, FigureSink& sink, Notifier& notices,
                     bool partner_named) {
  CallConverter convert(g_files, notices);
  // The boards behind the figures, where the sink shows them and the boards have their records.
  const BoardSet* shown = sink.wants_boards() && g_files.has_records() ? &g_files : nullptr;
  // The IMPs against par of every board, where the sink shows the boards and they were analysed.
  const std::vector<std::int32_t> par =
      shown ? imps_against_par(g_files) : std::vector<std::int32_t>();
  // The breakdowns are worked out on the trees' thread, before its trees, while this one works
  // out the summary, the swings and the openings' tallies: at a million boards they were a
  // third of what this thread did before its first tree.
  std::packaged_task<Breakdowns()> breakdowns_task(
      [&g_files, partner_named] { return compute_breakdowns(g_files, partner_named); });
  std::future<Breakdowns> breakdowns = breakdowns_task.get_future();
  // Begun before anything else, so that the second tree is written while the rest is worked out.
  TreesApart apart(g_files, sink, convert, shown, par, [&breakdowns_task, shown] {
    if (shown) breakdowns_task();
  });
  if (shown && !apart.begun()) breakdowns_task();
  {
    for (const InvalidDeal& d : g_files.invalid_deals) {
      notices.notice_at(g_files.invalid_deal_files[d.file], d.number, kInvalidDealText,
                        kWarningTitle);
    }
  }

  sink.begin_report();
  SummaryTallies summary;
  for (const CountedBoard& b : g_files.boards) tally_declarer(b, summary);
  sink.summary(summary);
  if (shown && !g_files.dd.empty()) sink.double_dummy(compute_dd_summary(g_files));
  if (shown) sink.swings(compute_swings(g_files));

  // The openings are tallied while the breakdowns are worked out.
  OpeningTallies openings;
  openings.par = !par.empty();
  for (std::size_t i = 0; i < g_files.boards.size(); ++i) {
    tally_opening(static_cast<std::uint32_t>(i), g_files.boards[i], openings, convert, shown, par);
  }
  for (int i = 0; i < kOpeningRows; ++i) {
    openings.total.num[i] = openings.partner.num[i] + openings.player.num[i];
    openings.total.imps[i] = openings.partner.imps[i] + openings.player.imps[i];
    openings.total.par_num[i] = openings.partner.par_num[i] + openings.player.par_num[i];
    openings.total.par_imps[i] = openings.partner.par_imps[i] + openings.player.par_imps[i];
    if (shown) {
      openings.total.hands[i] = openings.partner.hands[i];
      openings.total.hands[i].add(openings.player.hands[i]);
      openings.total.boards[i] =
          first_of_both(openings.partner.boards[i], openings.player.boards[i]);
    }
  }
  if (shown) sink.breakdowns(breakdowns.get());
  sink.openings(openings);

  {
    // The walk's tables go before the report ends, which may need memory of its own (the HTML
    // data island).
    TreeWalk walk(g_files.boards, convert, shown, par);
    if (!apart.begun()) {
      for (Role dealer_role : kTreeOrder) walk.tree(dealer_role, sink);
    } else {
      walk.tree(kTreeOrder[0], sink);
      apart.join_second();
      walk.tree(kTreeOrder[2], sink);
      apart.join_fourth();
    }
  }
  sink.end_report();
}

}  // namespace dravenor
