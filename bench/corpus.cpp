// The corpus generator; see corpus.h.

#include "corpus.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dravenor::corpus {

namespace {

// ---------------------------------------------------------------------------------------------
// Random numbers. xoshiro256** seeded through splitmix64: unlike the standard distributions, the
// sequence is the same on every standard library.

class Rng {
 public:
  // The seed is taken by value because splitmix advances its argument, so the four state words
  // come from four successive values. The mixing maps distinct inputs to distinct outputs, so at
  // most one word can be zero. That matters because xoshiro would stay at zero forever from an
  // all-zero state.
  explicit Rng(std::uint64_t seed) {
    for (std::uint64_t& s : state_) s = splitmix(seed);
  }

  // Both the result and `t` are taken from `state_[1]` before the xor steps change it, and each
  // xor reads words the earlier ones have already updated. Reordering these lines gives a
  // different sequence, and with it different files for the same seed.
  std::uint64_t next() {
    const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotl(state_[3], 45);
    return result;
  }

  // A number in [0, n) for n > 0; the bias of the multiply-shift is far below what matters here.
  int below(int n) {
    // The upper 32 bits are treated as a fraction of 2^32 and scaled by n: an upper half of
    // 0x80000000 with n = 52 gives 26. One draw is used up whatever n is, even for n = 1.
    return static_cast<int>(((next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
  }
  // Both ends are included: between(5, 11) is 5 + below(7), so 5 to 11.
  int between(int lo, int hi) { return lo + below(hi - lo + 1); }
  bool percent(int p) { return below(100) < p; }

 private:
  // k must lie in 1 to 63, since k = 0 would shift a 64-bit value by 64, which is undefined. The
  // callers use 7 and 45.
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  // Advances `x` in place and returns a scrambled copy, so repeated calls with the same variable
  // walk through a sequence.
  static std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  std::uint64_t state_[4];
};

// ---------------------------------------------------------------------------------------------
// Cards and deals. Seats in calling order: North 0, East 1, South 2, West 3. Suits and strains
// in bidding order: clubs 0, diamonds 1, hearts 2, spades 3, no-trump 4. Ranks 0 (the two) to
// 12 (the ace); a holding in one suit is a 13-bit mask of ranks.

constexpr int kNorth = 0, kEast = 1, kSouth = 2, kWest = 3;
// Suits share their numbers with the strains, so a suit can be used directly as a strain. The
// reverse does not hold: the `[4]` arrays indexed by suit have no slot for kNoTrump, which must be
// ruled out first.
constexpr int kClubs = 0, kDiamonds = 1, kHearts = 2, kSpades = 3, kNoTrump = 4;
constexpr char kStrainLetter[] = "CDHSN";
constexpr char kSeatLetter[] = "NESW";
constexpr char kRankLetter[] = "23456789TJQKA";

bool is_major(int strain) { return strain == kHearts || strain == kSpades; }
int partner_of(int seat) { return (seat + 2) % 4; }
// This also works when a < b, because the remainder of an odd negative difference is -1 and not 0.
bool same_side(int a, int b) { return (a - b) % 2 == 0; }

// The zeros are counted in a 16-bit value: an ace alone is 0x1000, with three leading zeros,
// giving 15 - 3 = 12. An empty suit gives -1, which is lower than any real rank, so comparisons
// with it need no special case.
int top_rank(std::uint16_t mask) { return mask ? 15 - std::countl_zero(mask) : -1; }
int low_rank(std::uint16_t mask) { return mask ? std::countr_zero(mask) : -1; }
int count(std::uint16_t mask) { return std::popcount(mask); }

struct Deal {
  std::uint16_t hold[4][4] = {};  // [seat][suit]
};

// A Fisher-Yates shuffle: each position from the top down swaps with one at or below it. Then
// positions 0 to 12 go to North, 13 to 25 to East and so on. A card is suit * 13 + rank, so 51 is
// the ace of spades and becomes bit 12 of hold[seat][3].
Deal shuffle(Rng& rng) {
  std::array<int, 52> cards;
  for (int i = 0; i < 52; ++i) cards[i] = i;
  for (int i = 51; i > 0; --i) std::swap(cards[i], cards[rng.below(i + 1)]);
  Deal deal;
  for (int i = 0; i < 52; ++i) {
    const int card = cards[i];
    deal.hold[i / 13][card / 13] |= static_cast<std::uint16_t>(1u << (card % 13));
  }
  return deal;
}

// What a player sees in his own hand when he bids.
struct Hand {
  int hcp = 0;
  int len[4] = {};
  bool balanced = false;
  int longest = 0;  // the longest suit; the higher-ranking one of equal length

  // Points for shortness when the hand supports `trump`: a void 3, a singleton 2, a doubleton 1.
  int shortness(int trump) const {
    // The trump suit itself is skipped, so having few trumps earns nothing. A void and a doubleton
    // outside trumps give 3 + 1 = 4.
    int points = 0;
    for (int s = 0; s < 4; ++s) {
      if (s != trump) points += std::max(0, 3 - len[s]);
    }
    return points;
  }
};

// Turns the four suit masks into the figures the bidding rules use. The bidder works from these
// alone and does not look at single cards again.
Hand describe(const std::uint16_t suits[4]) {
  Hand h;
  int doubletons = 0;
  bool short_suit = false;
  for (int s = 0; s < 4; ++s) {
    h.len[s] = count(suits[s]);
    for (int r = 9; r <= 12; ++r) {
      // Ranks 9 to 12 are jack to ace, so r - 8 gives the usual 1, 2, 3 and 4 points.
      if (suits[s] & (1u << r)) h.hcp += r - 8;
    }
    if (h.len[s] <= 1) short_suit = true;
    if (h.len[s] == 2) ++doubletons;
    // Because suits are visited upwards, `>=` lets the higher suit win a tie. At suit 0 the
    // comparison is with itself.
    if (h.len[s] >= h.len[h.longest]) h.longest = s;
  }
  // This leaves the shapes 4-3-3-3, 4-4-3-2 and 5-3-3-2; a 5-4-2-2 hand fails on its second
  // doubleton.
  h.balanced = !short_suit && doubletons <= 1 && h.len[h.longest] <= 5;
  return h;
}

// ---------------------------------------------------------------------------------------------
// Calls and the auction.

struct Call {
  enum Kind : std::uint8_t { kPass, kBid, kDouble, kRedouble };
  Kind kind = kPass;
  int level = 0;
  int strain = 0;
  bool alerted = false;
  const char* explanation = nullptr;  // the `an` text of an alerted call, when one is given

  // Puts the bids in one ascending order: 1C is 0, 1NT is 4, 2C is 5 and 7NT is 34. It is
  // meaningful only for bids.
  int rank() const { return (level - 1) * 5 + strain; }
};

Call pass_call() { return Call{}; }
Call bid(int level, int strain) { return Call{Call::kBid, level, strain}; }
Call double_call() { return Call{Call::kDouble}; }
Call redouble_call() { return Call{Call::kRedouble}; }

// What the calls of a player have told his partner.
struct Shown {
  int min_hcp = 0;
  int max_hcp = 37;
  int min_len[4] = {};

  void hcp(int lo, int hi) {
    min_hcp = std::max(min_hcp, lo);
    // The maximum is never allowed below the minimum. A hand that passed with 0-11 and later shows
    // 13 or more ends as 13-13, not as an empty range.
    max_hcp = std::max(min_hcp, std::min(max_hcp, hi));
  }
  void length(int suit, int n) { min_len[suit] = std::max(min_len[suit], n); }
  void balanced() {
    for (int& n : min_len) n = std::max(n, 2);
  }
};

// The final contract of an auction.
struct Contract {
  bool passed_out = true;
  int level = 0;
  int strain = 0;
  int declarer = 0;
  int doubled = 0;  // 0, 1 doubled, 2 redoubled
};

// A small natural bidding system, played the same way by all four seats. Each rule that chooses
// a call also records in `shown_` what the call tells partner, which is all partner later uses.
class Bidder {
 public:
  Bidder(const Deal& deal, int dealer, Rng& rng) : rng_(rng), dealer_(dealer) {
    for (int s = 0; s < 4; ++s) hand_[s] = describe(deal.hold[s]);
  }

  std::vector<Call> run() {
    int seat = dealer_;
    while (!over()) {
      // record() comes last because choose() and legal() judge the call against the auction as it
      // stood before it.
      record(seat, legal(seat, choose(seat)));
      seat = (seat + 1) % 4;
    }
    return calls_;
  }

  Contract contract() const {
    Contract c;
    // Four passes leave no bid, and the default Contract already says passed out.
    if (last_bid_ < 0) return c;
    const Call& last = calls_[last_bid_];
    c.passed_out = false;
    c.level = last.level;
    c.strain = last.strain;
    c.doubled = doubled_;
    const int side = seat_of(last_bid_) % 2;
    // The declarer is the first of the side to name the final strain.
    for (std::size_t i = 0; i < calls_.size(); ++i) {
      // If North opens 1H and South later bids 4H, North is declarer although South made the last
      // bid. The search cannot fail, since the last bid itself matches.
      if (calls_[i].kind == Call::kBid && calls_[i].strain == last.strain &&
          seat_of(i) % 2 == side) {
        c.declarer = seat_of(i);
        break;
      }
    }
    return c;
  }

 private:
  // Forcing situations: the named seat owes an answer, unless his right-hand opponent bids.
  enum class Ask {
    kNone,
    kSuitOpened,
    kNoTrumpOpened,
    kStayman,
    kTransfer,
    kStrongOpened,
    kWaiting,
    kNewSuit,
    kTakeoutDouble,
    kNegativeDouble
  };

  // From this many calls on choose() only passes, so the auction ends by the three-pass rule after
  // at most 51 calls.
  static constexpr std::size_t kMaxCalls = 48;

  int seat_of(std::size_t call) const { return static_cast<int>((dealer_ + call) % 4); }

  bool over() const {
    const std::size_t n = calls_.size();
    // The case without a bid needs its own test: `last_action_` is still -1 then, and the general
    // formula would end the auction after three passes and rob the fourth player of his turn.
    if (last_bid_ < 0) return n >= 4;
    // Three passes after the last bid, double or redouble.
    return static_cast<int>(n) - 1 - last_action_ >= 3;
  }

  // The pointer goes into `calls_` and is good only until record() appends the next call.
  const Call* last_bid() const { return last_bid_ < 0 ? nullptr : &calls_[last_bid_]; }
  bool bid_legal(int level, int strain) const {
    if (level < 1 || level > 7) return false;
    // Over 1S, which ranks 3, 1H (2) is refused and 2C (5) is allowed.
    return last_bid_ < 0 || (level - 1) * 5 + strain > calls_[last_bid_].rank();
  }
  // The cheapest level at which `strain` can be bid, 8 when none can.
  int cheapest(int strain) const {
    // Over 2H, spades can still be bid at 2 but diamonds need 3. The result 8 fails bid_legal()
    // and the callers' upper limits on the level, so it needs no separate check.
    for (int level = 1; level <= 7; ++level) {
      if (bid_legal(level, strain)) return level;
    }
    return 8;
  }
  bool ours(int seat) const { return last_bid_ >= 0 && same_side(seat_of(last_bid_), seat); }
  // Only an opponent's undoubled bid can be doubled. record() resets `doubled_` at each new bid,
  // which makes doubling possible again.
  bool can_double(int seat) const { return last_bid_ >= 0 && !ours(seat) && doubled_ == 0; }
  bool can_redouble(int seat) const { return last_bid_ >= 0 && ours(seat) && doubled_ == 1; }
  bool bid_by_opponents(int seat, int strain) const {
    for (std::size_t i = 0; i < calls_.size(); ++i) {
      if (calls_[i].kind == Call::kBid && calls_[i].strain == strain &&
          !same_side(seat_of(i), seat))
        return true;
    }
    return false;
  }
  bool bid_by_anyone(int strain) const {
    for (const Call& c : calls_) {
      if (c.kind == Call::kBid && c.strain == strain) return true;
    }
    return false;
  }

  // The second draw happens only for an alerted call, so the number of draws used varies. Since
  // one generator drives the whole file, a changed chance here also changes the deals that follow.
  Call alert(Call call, int chance, const char* explanation) {
    if (rng_.percent(chance)) {
      call.alerted = true;
      // Now and then an alert is left unexplained.
      if (!rng_.percent(6)) call.explanation = explanation;
    }
    return call;
  }

  void ask(Ask what, int seat) {
    ask_ = what;
    ask_seat_ = seat;
  }

  Call legal(int seat, Call call) {
    bool ok = true;
    switch (call.kind) {
      case Call::kPass: break;
      case Call::kBid: ok = bid_legal(call.level, call.strain); break;
      case Call::kDouble: ok = can_double(seat); break;
      case Call::kRedouble: ok = can_redouble(seat); break;
    }
    if (ok) return call;
    // The question put to partner belonged to a call that is now a pass, so it is withdrawn;
    // otherwise partner would answer a bid that was never made.
    if (ask_seat_ == partner_of(seat)) ask_ = Ask::kNone;
    return pass_call();
  }

  void record(int seat, const Call& call) {
    // This stands before `opener_` is set below, so the opening bid itself and the passes before
    // it are not counted as turns.
    if (opener_ >= 0) ++turns_[seat];
    if (call.kind != Call::kPass) {
      ++actions_[seat];
      // The size before push_back is the index this call is about to get; the same holds for
      // `last_bid_`.
      last_action_ = static_cast<int>(calls_.size());
    }
    if (call.kind == Call::kBid) {
      if (opener_ < 0) opener_ = seat;
      last_bid_ = static_cast<int>(calls_.size());
      doubled_ = 0;
    } else if (call.kind == Call::kDouble) {
      doubled_ = 1;
    } else if (call.kind == Call::kRedouble) {
      doubled_ = 2;
    }
    calls_.push_back(call);
  }

  // The order of the tests is the order of priority: the length limit, opening, an open question,
  // the first action of a side that did not open, and captain() for what remains.
  Call choose(int seat) {
    if (calls_.size() >= kMaxCalls) return pass_call();
    if (opener_ < 0) return open(seat);
    const int partner = partner_of(seat);
    if (ask_ != Ask::kNone && ask_seat_ == seat) {
      const Ask what = ask_;
      // Cleared before the answer is chosen, because the answering method may ask a new question
      // of its own.
      ask_ = Ask::kNone;
      const Call::Kind rho = calls_.back().kind;
      // An intervening bid or double normally releases the player from answering. A redouble of a
      // takeout double does not: the doubled contract still stands and partner has to rescue it.
      if (rho == Call::kPass || (what == Ask::kTakeoutDouble && rho == Call::kRedouble)) {
        switch (what) {
          case Ask::kSuitOpened: return respond(seat);
          case Ask::kNoTrumpOpened: return respond_no_trump(seat);
          case Ask::kStayman: return answer_stayman(seat);
          case Ask::kTransfer: return complete_transfer(seat);
          case Ask::kStrongOpened: return respond_strong(seat);
          case Ask::kWaiting: return strong_rebid(seat);
          case Ask::kNewSuit: return opener_rebid(seat);
          case Ask::kTakeoutDouble: return advance_double(seat);
          case Ask::kNegativeDouble: return captain(seat, true);
          case Ask::kNone: break;
        }
      }
      // respond() deals with an intervening double or bid itself, so an opening in a suit is
      // answered even after one. Other questions fall through to the general rules.
      if (what == Ask::kSuitOpened) return respond(seat);
    }
    const bool we_opened = same_side(opener_, seat);
    if (!we_opened && actions_[seat] == 0 && actions_[partner] == 0) {
      // True after two passes following the last bid, when one more pass would end the auction. In
      // 1H, pass, 2H, pass, pass the next player is here, with the bid at index 0 + 2 and five
      // calls made.
      const bool passout = last_bid_ == static_cast<int>(calls_.size()) - 3;
      // The flag is true only for a player who has already had a turn since the opening, so a
      // first turn is judged on the ordinary strength.
      if (turns_[seat] == 0 || passout) return overcall(seat, turns_[seat] > 0);
      return pass_call();
    }
    return captain(seat, false);
  }

  // --- Openings -------------------------------------------------------------------------------

  Call open(int seat) {
    const Hand& h = hand_[seat];
    Shown& s = shown_[seat];
    const int second = second_longest(h);
    // Points plus the lengths of the two longest suits: 11 points with five and four cards make 20
    // and open, while 11 with 5-3-3-2 make 19 and do not.
    const bool rule_of_20 = h.hcp >= 10 && h.hcp + h.len[h.longest] + h.len[second] >= 20;
    if (h.balanced && h.hcp >= 15 && h.hcp <= 17) {
      s.hcp(15, 17);
      s.balanced();
      ask(Ask::kNoTrumpOpened, partner_of(seat));
      return alert(bid(1, kNoTrump), 12, "15-17");
    }
    if (h.balanced && h.hcp >= 20 && h.hcp <= 21) {
      s.hcp(20, 21);
      s.balanced();
      ask(Ask::kNoTrumpOpened, partner_of(seat));
      return bid(2, kNoTrump);
    }
    if (h.hcp >= 22) {
      s.hcp(22, 30);
      ask(Ask::kStrongOpened, partner_of(seat));
      return alert(bid(2, kClubs), 90, "strong");
    }
    if (h.hcp >= 12 || rule_of_20) {
      s.hcp(11, 21);
      ask(Ask::kSuitOpened, partner_of(seat));
      // With five spades and five hearts the opening is 1S; with five spades and six hearts it is
      // 1H.
      if (h.len[kSpades] >= 5 && h.len[kSpades] >= h.len[kHearts]) {
        s.length(kSpades, 5);
        return bid(1, kSpades);
      }
      if (h.len[kHearts] >= 5) {
        s.length(kHearts, 5);
        return bid(1, kHearts);
      }
      if (h.len[kDiamonds] >= 4 && h.len[kDiamonds] >= h.len[kClubs]) {
        s.length(kDiamonds, 4);
        return bid(1, kDiamonds);
      }
      // Two clubs are certain at this point: at most four spades, four hearts and three diamonds
      // leave at least two, and if there are more diamonds the clubs are longer still.
      s.length(kClubs, 2);
      Call c = bid(1, kClubs);
      return h.len[kClubs] <= 2 ? alert(c, 25, "could be short") : c;
    }
    // Weak twos and three-level pre-empts in a long suit, never in clubs at the two level.
    const int suit = h.longest;
    // In fourth seat the three others have passed, so a weak hand passes the board out instead of
    // pre-empting.
    if (h.hcp >= 5 && h.hcp <= 10 && seat != (dealer_ + 3) % 4) {  // not in fourth seat
      // Six clubs fail here because 2C is the strong opening, and such a hand passes; seven clubs
      // open 3C below.
      if (h.len[suit] == 6 && suit != kClubs) {
        s.hcp(5, 10);
        s.length(suit, 6);
        ask(Ask::kSuitOpened, partner_of(seat));
        return alert(bid(2, suit), 35, "weak");
      }
      if (h.len[suit] >= 7) {
        s.hcp(5, 10);
        s.length(suit, 7);
        ask(Ask::kSuitOpened, partner_of(seat));
        return bid(3, suit);
      }
    }
    // A pass tells partner something too: the limit of 11 lowers what estimate() later counts on.
    s.hcp(0, 11);
    return pass_call();
  }

  static int second_longest(const Hand& h) {
    // Starts from a suit that is not the longest, so the comparison below never measures against
    // the longest suit itself.
    int best = h.longest == 0 ? 1 : 0;
    for (int s = 0; s < 4; ++s) {
      if (s != h.longest && h.len[s] >= h.len[best]) best = s;
    }
    return best;
  }

  // --- Responses ------------------------------------------------------------------------------

  Call respond(int seat) {
    const Call& opening = calls_[first_bid()];
    const Hand& h = hand_[seat];
    Shown& s = shown_[seat];
    if (opening.level >= 2) return captain(seat, false);  // weak twos and pre-empts
    const int o = opening.strain;
    const Call& rho = calls_.back();
    // The number of cards that makes a fit depends on what the opening promised: five in a major,
    // four in diamonds and as few as two in clubs.
    const int support = is_major(o) ? 3 : (o == kDiamonds ? 4 : 5);

    if (rho.kind == Call::kDouble && h.hcp >= 10) {
      s.hcp(10, 37);
      return alert(redouble_call(), 15, "10+");
    }
    if (h.len[o] >= support) {
      const int points = h.hcp + h.shortness(o);
      int level = 0;
      // Shortness counts only because a fit exists: 8 points, three hearts and a singleton spade,
      // with no other short suit, make 10 and raise 1H to 3H. A minor with 13 or more keeps level
      // 0 and goes on to look for a new suit or no-trump.
      if (points >= 13 && is_major(o)) level = 4;
      else if (points >= 10 && points <= 12) level = 3;
      else if (points >= 6 && points <= 9) level = 2;
      if (level > 0 && bid_legal(level, o)) {
        s.hcp(level == 4 ? 13 : level == 3 ? 10 : 6, level == 4 ? 37 : level == 3 ? 12 : 9);
        s.length(o, support);
        return bid(level, o);
      }
      // The raise was worth making but an overcall has taken its level, so captain() decides how
      // far to compete.
      if (level > 0) return captain(seat, false);
    }
    if (h.hcp < 6) {
      s.hcp(0, 5);
      return pass_call();
    }
    // The double shows an unbid four-card major, spades being tried first, and obliges opener to
    // speak through kNegativeDouble.
    if (rho.kind == Call::kBid && rho.level <= 2 && h.hcp >= 8 && can_double(seat)) {
      for (int major : {kSpades, kHearts}) {
        if (!bid_by_anyone(major) && h.len[major] >= 4) {
          s.hcp(8, 37);
          s.length(major, 4);
          ask(Ask::kNegativeDouble, partner_of(seat));
          return alert(double_call(), 15, "negative");
        }
      }
    }
    // A new suit: the longest, the cheaper of two four-card suits, the higher of two longer ones.
    int order[4] = {0, 1, 2, 3};
    // Two four-card majors are bid upwards, hearts first, so no fit is missed at the one level;
    // with five of each spades come first, leaving hearts for later.
    std::sort(order, order + 4, [&](int a, int b) {
      if (h.len[a] != h.len[b]) return h.len[a] > h.len[b];
      return h.len[a] <= 4 ? a < b : a > b;
    });
    for (int suit : order) {
      // A suit the opponents have bid is skipped, since naming it would not sound natural.
      if (suit == o || h.len[suit] < 4 || bid_by_opponents(seat, suit)) continue;
      if (bid_legal(1, suit)) {
        s.hcp(6, 37);
        s.length(suit, 4);
        ask(Ask::kNewSuit, partner_of(seat));
        return bid(1, suit);
      }
      // The two level asks for 10 points, and for five cards in a major. A suit that fails this is
      // passed over and the next in order is tried.
      if ((h.len[suit] >= 5 || !is_major(suit)) && h.hcp >= 10 && bid_legal(2, suit)) {
        s.hcp(10, 37);
        s.length(suit, is_major(suit) ? 5 : 4);
        ask(Ask::kNewSuit, partner_of(seat));
        return bid(2, suit);
      }
    }
    // The catch-all for 6-10 points without a biddable suit. It need not be balanced, so no suit
    // lengths are recorded.
    if (h.hcp <= 10 && bid_legal(1, kNoTrump)) {
      s.hcp(6, 10);
      return bid(1, kNoTrump);
    }
    if (h.balanced && h.hcp >= 11 && h.hcp <= 12 && bid_legal(2, kNoTrump)) {
      s.hcp(11, 12);
      s.balanced();
      return bid(2, kNoTrump);
    }
    if (h.hcp >= 13 && h.hcp <= 15 && bid_legal(3, kNoTrump)) {
      s.hcp(13, 15);
      s.balanced();
      return bid(3, kNoTrump);
    }
    if (h.hcp >= 10) return captain(seat, false);
    s.hcp(0, 9);
    return pass_call();
  }

  Call respond_no_trump(int seat) {
    const Call& opening = calls_[first_bid()];
    const Hand& h = hand_[seat];
    Shown& s = shown_[seat];
    const int n = opening.level;
    // The value assumed for opener: the middle of 15-17 or the lower end of 20-21. The tests below
    // compare this plus the own points with game and slam totals, and the ranges shown are the
    // same totals less this value.
    const int opener_points = n == 1 ? 16 : 20;
    // A five-card major is transferred at any strength.
    const int major = h.len[kSpades] >= h.len[kHearts] ? kSpades : kHearts;
    if (h.len[major] >= 5) {
      s.length(major, 5);
      ask(Ask::kTransfer, partner_of(seat));
      // A transfer names the suit just below the major, so over 1NT 2D shows hearts and 2H shows
      // spades. No points are shown yet; the strength comes out on the next turn through
      // captain().
      return alert(bid(n + 1, major - 1), 85, major == kHearts ? "hearts" : "spades");
    }
    // Over 1NT this needs 8 points and over 2NT only 4. A weaker hand with a four-card major does
    // not ask.
    if (h.len[major] == 4 && h.hcp + opener_points >= 24) {
      s.hcp(24 - opener_points, 37);
      s.length(major, 4);
      // `major` is spades when both have four cards, so the hearts must be recorded separately.
      if (h.len[kHearts] == 4) s.length(kHearts, 4);
      ask(Ask::kStayman, partner_of(seat));
      return alert(bid(n + 1, kClubs), 90, "Stayman");
    }
    const int combined = h.hcp + opener_points;
    if (combined >= 33 && bid_legal(6, kNoTrump)) {
      s.hcp(33 - opener_points, 37);
      return bid(6, kNoTrump);
    }
    if (combined >= 25) {
      // Over 1NT this shows 9 to 16 points, as 17 would already have reached the 33 for a slam.
      s.hcp(25 - opener_points, 32 - opener_points);
      return bid(3, kNoTrump);
    }
    if (combined >= 23 && n == 1) {
      s.hcp(23 - opener_points, 24 - opener_points);
      return bid(2, kNoTrump);
    }
    s.hcp(0, 22 - opener_points);
    return pass_call();
  }

  Call answer_stayman(int seat) {
    const Hand& h = hand_[seat];
    const int n = calls_[last_bid_].level;
    // With both majors hearts are bid first. Diamonds, at the same level, denies a four-card
    // major.
    for (int major : {kHearts, kSpades}) {
      if (h.len[major] >= 4) {
        shown_[seat].length(major, 4);
        return bid(n, major);
      }
    }
    return bid(n, kDiamonds);
  }

  Call complete_transfer(int seat) {
    const Call& asked = calls_[last_bid_];
    // Undoes the step of the transfer: the suit asked for is the one above the suit bid.
    const int major = asked.strain + 1;
    // With four trumps and a maximum, jump.
    const Hand& h = hand_[seat];
    // The random draw stands last, so it is used up only when the hand qualifies for the jump.
    if (h.len[major] >= 4 && h.hcp >= 17 && asked.level == 2 && rng_.percent(60)) {
      shown_[seat].length(major, 4);
      return bid(asked.level + 1, major);
    }
    // Two cards are certain because a no-trump opener is balanced.
    shown_[seat].length(major, 2);
    return bid(asked.level, major);
  }

  Call respond_strong(int seat) {
    const Hand& h = hand_[seat];
    const int suit = h.longest;
    // Diamonds are left out because 2D is the artificial waiting bid. A natural answer puts no
    // question, so opener continues through captain(); clubs have to go to the three level, as 2C
    // is the opening.
    if (h.hcp >= 8 && h.len[suit] >= 5 && suit != kDiamonds) {
      shown_[seat].hcp(8, 37);
      shown_[seat].length(suit, 5);
      return bid(suit == kClubs ? 3 : 2, suit);
    }
    ask(Ask::kWaiting, partner_of(seat));
    return alert(bid(2, kDiamonds), 70, "waiting");
  }

  Call strong_rebid(int seat) {
    const Hand& h = hand_[seat];
    Shown& s = shown_[seat];
    if (h.balanced) {
      s.balanced();
      // 22-24 points rebid 2NT and 25 or more 3NT. Unbalanced hands name the longest suit as
      // cheaply as possible.
      if (h.hcp <= 24) return bid(2, kNoTrump);
      return bid(3, kNoTrump);
    }
    const int suit = h.longest;
    s.length(suit, 5);
    return bid(cheapest(suit), suit);
  }

  // The opener's second call after a new suit from partner, which is forcing for one round.
  Call opener_rebid(int seat) {
    const Hand& h = hand_[seat];
    Shown& s = shown_[seat];
    const int o = calls_[first_bid()].strain;
    // The last bid is partner's response, because this method is reached only when the opponent
    // between them passed.
    const Call& response = calls_[last_bid_];
    const int r = response.strain;
    if (h.len[r] >= 4) {
      // Support is revalued with shortness: after 1D-1S, four spades, 14 points and a singleton
      // make 16 and jump to 3S if there is no other short suit outside spades.
      const int points = h.hcp + h.shortness(r);
      int level = response.level + 1;
      if (points >= 19) level = is_major(r) ? 4 : 3;
      else if (points >= 16) level = response.level + 2;
      level = std::min(level, 4);
      if (bid_legal(level, r)) {
        s.length(r, 4);
        s.hcp(level == response.level + 1 ? 12 : 16, level == response.level + 1 ? 15 : 21);
        return bid(level, r);
      }
    }
    // A balanced hand that opened one of a suit has 12-14 or 18-19 points: 15-17 and 20 upwards
    // had other openings, and 11 points with at most eight cards in two suits miss the count of
    // 20.
    if (h.balanced) {
      s.balanced();
      if (h.hcp <= 14 && bid_legal(1, kNoTrump)) {
        s.hcp(12, 14);
        return bid(1, kNoTrump);
      }
      if (h.hcp <= 14 && bid_legal(2, kNoTrump)) {
        s.hcp(12, 14);
        return bid(2, kNoTrump);
      }
      if (h.hcp >= 18 && bid_legal(2, kNoTrump) && response.level == 1) {
        s.hcp(18, 19);
        return bid(2, kNoTrump);
      }
      if (h.hcp >= 18 && bid_legal(3, kNoTrump)) {
        s.hcp(18, 19);
        return bid(3, kNoTrump);
      }
    }
    if (h.len[o] >= 6) {
      s.length(o, 6);
      // With 16 or more points a six-card suit is repeated one level higher than necessary, if
      // that stays within three.
      const int level = cheapest(o) + (h.hcp >= 16 ? 1 : 0);
      if (level <= 3) {
        s.hcp(h.hcp >= 16 ? 16 : 12, h.hcp >= 16 ? 18 : 15);
        return bid(level, o);
      }
    }
    for (int suit = 3; suit >= 0; --suit) {
      if (suit == o || suit == r || h.len[suit] < 4) continue;
      const int level = cheapest(suit);
      // A higher suit at the two level forces partner to the three level to return to the first
      // suit: after 1D-1S, bidding 2H means diamonds can only be had at 3D. That is why it needs
      // 16 points.
      const bool reverse = level == 2 && suit > o;
      if (level <= 2 && (!reverse || h.hcp >= 16)) {
        s.length(suit, 4);
        return bid(level, suit);
      }
    }
    // The call is forced, so with nothing better to say the first suit is repeated.
    const int level = cheapest(o);
    if (level <= 3) {
      s.length(o, 5);
      return bid(level, o);
    }
    return captain(seat, false);
  }

  // --- Competition ----------------------------------------------------------------------------

  // The first action of a side whose opponents opened; `balancing` in the pass-out seat.
  Call overcall(int seat, bool balancing) {
    const Hand& h = hand_[seat];
    Shown& s = shown_[seat];
    const Call& last = calls_[last_bid_];
    // In the balancing position three points are borrowed from partner, who is likely to hold
    // some. The ranges shown for a suit bid or a double take them off again, so partner does not
    // count them twice.
    const int points = h.hcp + (balancing ? 3 : 0);
    const bool their_suit = last.strain != kNoTrump;

    // This branch returns in each case, so the code below can use `last.strain` as an index into
    // `h.len`.
    if (last.strain == kNoTrump) {
      const int suit = h.longest;
      if (last.level == 1 && h.len[suit] >= 6 && points >= 9 && bid_legal(2, suit)) {
        s.hcp(9, 16);
        s.length(suit, 6);
        return bid(2, suit);
      }
      return pass_call();
    }
    if (last.level == 1 && h.balanced && points >= 15 && points <= 18 && h.len[last.strain] >= 2 &&
        bid_legal(1, kNoTrump)) {
      s.hcp(15, 18);
      s.balanced();
      return bid(1, kNoTrump);
    }
    int best = -1;
    // Going downwards with a strict comparison keeps the higher of two equally long suits.
    for (int suit = 3; suit >= 0; --suit) {
      if (bid_by_opponents(seat, suit) || h.len[suit] < 5) continue;
      if (best < 0 || h.len[suit] > h.len[best]) best = suit;
    }
    if (best >= 0) {
      const int level = cheapest(best);
      int need = 8;
      if (level == 2) need = h.len[best] >= 6 ? 10 : 11;
      // 40 is out of reach next to the upper limit of 17, so a five-card suit is never overcalled
      // at the three level or above.
      if (level >= 3) need = h.len[best] >= 6 ? 13 : 40;
      // More than 17 points are too many for a simple overcall; such a hand doubles below.
      if (level <= 3 && points >= need && points <= 17) {
        s.hcp(need - (balancing ? 3 : 0), 17);
        s.length(best, 5);
        return bid(level, best);
      }
    }
    if (their_suit && last.level <= 3 && can_double(seat) &&
        ((points >= 12 + last.level - 1 && h.len[last.strain] <= 1) || points >= 17)) {
      s.hcp(12 - (balancing ? 3 : 0), 37);
      for (int suit = 0; suit < 4; ++suit) {
        if (!bid_by_opponents(seat, suit)) s.length(suit, 3);
      }
      ask(Ask::kTakeoutDouble, partner_of(seat));
      return double_call();
    }
    return pass_call();
  }

  // The answer to partner's takeout double: the best unbid suit, jumping with values.
  Call advance_double(int seat) {
    const Hand& h = hand_[seat];
    Shown& s = shown_[seat];
    int best = -1;
    for (int suit = 3; suit >= 0; --suit) {
      if (bid_by_opponents(seat, suit)) continue;
      const int bonus = is_major(suit) ? 1 : 0;  // a four-card major before a five-card minor
      // Four hearts count as five and tie with five clubs; as the majors are visited first and
      // only a strictly better suit replaces them, hearts are bid.
      if (best < 0 || h.len[suit] + bonus > h.len[best] + (is_major(best) ? 1 : 0)) best = suit;
    }
    const Call& last = calls_[last_bid_];
    // The last bid is still the doubled suit bid, since an intervening bid would have cancelled
    // the question, so the strain is a valid suit index.
    if (best < 0 || (h.len[last.strain] >= 5 && h.hcp >= 8 && last.level == 1)) {
      return pass_call();  // converting the double for penalties
    }
    int level = cheapest(best);
    // With 12 or more points a four-card major goes straight to game, otherwise 3NT is tried. When
    // neither applies the cheapest level stands.
    if (h.hcp >= 12) {
      if (is_major(best) && h.len[best] >= 4) level = std::max(level, 4);
      else if (bid_legal(3, kNoTrump)) {
        s.hcp(12, 37);
        return bid(3, kNoTrump);
      }
    } else if (h.hcp >= 9) {
      level = std::min(level + 1, 3);
    }
    // The cap of three can land below what is legal: over a doubled 3S with hearts, cheapest is 4,
    // the capped level is 3, and this puts it back to 4.
    if (!bid_legal(level, best)) level = cheapest(best);
    s.hcp(h.hcp >= 12 ? 12 : h.hcp >= 9 ? 9 : 0, h.hcp >= 12 ? 37 : h.hcp >= 9 ? 11 : 8);
    s.length(best, 4);
    return bid(level, best);
  }

  // Later calls: each player places the contract his side can afford from what partner has
  // shown, competing by the number of trumps and doubling the opponents when they outbid a side
  // that holds the balance of the points. `forced` when passing is no option.
  Call captain(int seat, bool forced) {
    const int partner = partner_of(seat);
    const Hand& h = hand_[seat];
    const Shown& p = shown_[partner];
    Shown& s = shown_[seat];
    // partner's hand is known only through `shown_`, so each decision below rests on an estimate
    // and not on his cards.
    const int partner_points = estimate(p, h.hcp);
    const int combined = h.hcp + partner_points;

    int fit[4];
    for (int suit = 0; suit < 4; ++suit) fit[suit] = h.len[suit] + p.min_len[suit];
    const int major = fit[kSpades] >= fit[kHearts] ? kSpades : kHearts;
    const int minor = fit[kDiamonds] >= fit[kClubs] ? kDiamonds : kClubs;
    const bool short_suit = h.len[0] <= 1 || h.len[1] <= 1 || h.len[2] <= 1 || h.len[3] <= 1;

    // A major fit comes first. With a minor fit and 24-27 points, or more without a short suit,
    // no-trump is preferred, because 3NT needs 25 points while five of a minor needs 29 below.
    int strain = -1;
    if (fit[major] >= 8) strain = major;
    else if (fit[minor] >= 8 && (combined < 24 || (short_suit && combined >= 28))) strain = minor;
    else if (combined >= 21) strain = kNoTrump;
    else if (fit[minor] >= 8) strain = minor;
    else if (h.len[h.longest] >= 6 && combined >= 17) strain = h.longest;

    int level = 0;
    if (strain >= 0 && strain != kNoTrump) {
      // Each trump beyond the eighth adds a point, and half the shortness is added when there is a
      // fit. With 23 combined points, nine hearts and one singleton as the only short suit outside
      // hearts, 23 + 1 + 1 = 25 bids 4H.
      const int points = combined + std::max(0, fit[strain] - 8) +
                         (fit[strain] >= 8 ? h.shortness(strain) / 2 : 0);
      const int game = is_major(strain) ? 4 : 5;
      if (points >= 37) level = 7;
      else if (points >= 33) level = 6;
      else if (points >= (game == 4 ? 25 : 29)) level = game;
      else if (points >= 23) level = 3;
      else if (fit[strain] >= 8) level = std::min(fit[strain] - 6, 3);
      else level = std::min(h.len[strain] - 4, 2);
      if (level > 0) {
        // Shows as many cards as complete an eight-card fit with partner's known length, at least
        // three, but no more than are held. Opposite four known cards that is four.
        s.length(strain, std::min(h.len[strain], std::max(3, 8 - p.min_len[strain])));
        show_strength(s,
                      level == game || level >= 6  ? 25
                      : level == 3 && points >= 23 ? 23
                                                   : 0,
                      partner_points);
      }
    } else if (strain == kNoTrump) {
      if (combined >= 37) level = 7;
      else if (combined >= 33) level = 6;
      else if (combined >= 25) level = 3;
      else if (combined >= 23) level = 2;
      else level = 1;
      show_strength(s, level >= 3 ? 25 : level == 2 ? 23 : 0, partner_points);
    }

    // If the chosen contract is no longer available, the code goes on to consider a double, a
    // forced bid or a redouble.
    if (level > 0 && bid_legal(level, strain)) {
      // A side that has already reached game goes further only for a slam.
      const Call* last = last_bid();
      const bool our_game = last && ours(seat) && game_reached(*last);
      // Moving from no-trump to four of a major is allowed even after game, as it changes the
      // contract without aiming higher.
      const bool choice_of_games =
          last && last->strain == kNoTrump && level == 4 && is_major(strain);
      if (!our_game || level >= 6 || choice_of_games) return bid(level, strain);
    }
    if (last_bid_ >= 0 && !ours(seat)) {
      const Call& last = calls_[last_bid_];
      // The cards held in the opponents' trump suit; none in a no-trump contract.
      const int trump_length = last.strain == kNoTrump ? 0 : h.len[last.strain];
      // Guards the index as well as the bidding: with a no-trump contract there is no trump suit
      // to look up in `h.len`.
      const bool trumps = last.strain == kNoTrump || trump_length >= 3;
      const bool sacrifice = actions_[seat] + actions_[partner] > 0 && game_reached(last);
      // Doubles a contract the opponents probably cannot make: at 23 combined points with level
      // three or four trumps, or at 22 when our side has bid and they are in game. The draw comes
      // last, so it is made only when the rest holds.
      if (can_double(seat) && trumps && last.level >= 2 &&
          ((combined >= 23 && (last.level >= 3 || trump_length >= 4)) ||
           (sacrifice && combined >= 22)) &&
          rng_.percent(75)) {
        return double_call();
      }
      // Reached when partner's negative double must be answered: the chosen suit, or else the
      // longest, up to level three, then no-trump up to level two with two cards in their suit. If
      // none fits, the player passes after all.
      if (forced) {
        const int suit = strain >= 0 && strain != kNoTrump ? strain : h.longest;
        if (bid_legal(cheapest(suit), suit) && cheapest(suit) <= 3 &&
            !bid_by_opponents(seat, suit)) {
          return bid(cheapest(suit), suit);
        }
        if (cheapest(kNoTrump) <= 2 && trump_length >= 2) return bid(cheapest(kNoTrump), kNoTrump);
      }
    }
    if (can_redouble(seat) && combined >= 27 && rng_.percent(25)) return redouble_call();
    return pass_call();
  }

  // A game or slam bid shows at least the points that make the combined total 25; an invitation
  // (23) shows a range of two points; a partscore (0) shows at most 22 in the two hands.
  static void show_strength(Shown& s, int total, int partner_points) {
    // With partner estimated at 13, a game bid shows 12 or more, an invitation 10-11 and a
    // partscore at most 9.
    if (total >= 25) s.hcp(std::max(0, 25 - partner_points), 37);
    else if (total == 23) s.hcp(std::max(0, 23 - partner_points), std::max(0, 24 - partner_points));
    else s.hcp(0, std::max(0, 22 - partner_points));
  }

  static bool game_reached(const Call& c) {
    if (c.strain == kNoTrump) return c.level >= 3;
    return c.level >= (is_major(c.strain) ? 4 : 5);
  }

  // What a player counts on in partner's hand: the middle of what partner has shown, or a fair
  // share of the missing points while partner has not limited his hand.
  static int estimate(const Shown& p, int own) {
    // Partner cannot hold more than the 40 points of the deck less the own hand, so both limits
    // are cut to that.
    const int missing = 40 - own;
    int hi = std::min(p.max_hcp, missing);
    const int lo = std::min(p.min_hcp, missing);
    if (hi < lo) hi = lo;
    // A maximum of 30 or more counts as unlimited. The missing points are split over three hands:
    // with 10 own points and nothing shown, 30 / 3 = 10. If partner has shown 13 or more, 13 + 2 =
    // 15 beats a third of the rest.
    if (p.max_hcp >= 30) return std::max(lo, std::min(hi, std::max(lo + 2, missing / 3)));
    return (lo + hi + 1) / 2;
  }

  // The callers index `calls_` with the result directly, which is sound because they run only once
  // the auction has been opened; -1 would mean no bid yet.
  int first_bid() const {
    for (std::size_t i = 0; i < calls_.size(); ++i) {
      if (calls_[i].kind == Call::kBid) return static_cast<int>(i);
    }
    return -1;
  }

  Rng& rng_;
  int dealer_;
  Hand hand_[4];
  Shown shown_[4];
  std::vector<Call> calls_;
  int last_bid_ = -1;     // index of the last bid in calls_
  int last_action_ = -1;  // index of the last call that was not a pass
  int doubled_ = 0;       // of the last bid
  int opener_ = -1;
  int turns_[4] = {};    // calls of each seat after the opening bid
  int actions_[4] = {};  // calls of each seat other than passes
  Ask ask_ = Ask::kNone;
  int ask_seat_ = -1;
};

// ---------------------------------------------------------------------------------------------
// The play: every card legal, each player using a few rules of thumb. Returns the cards in the
// order played (suit * 13 + rank) and the tricks won by the declaring side.

struct Play {
  std::vector<int> cards;
  int declarer_tricks = 0;
};

// Plays one deal from lead to last card. run() removes each card from `hold_` and adds it to
// `gone_`, and lead() and follow() choose from these two. The hands are copied because the
// caller's deal is still to be written out. The contract must not be a passed-out one.
class Player {
 public:
  Player(const Deal& deal, const Contract& contract, Rng& rng)
      : rng_(rng),
        declarer_(contract.declarer),
        trump_(contract.strain == kNoTrump ? -1 : contract.strain) {
    for (int s = 0; s < 4; ++s) {
      for (int suit = 0; suit < 4; ++suit) hold_[s][suit] = deal.hold[s][suit];
    }
  }

  Play run() {
    Play play;
    // The opening lead comes from the player after declarer; later tricks are led by the winner of
    // the one before.
    int leader = (declarer_ + 1) % 4;
    for (int trick = 0; trick < 13; ++trick) {
      int led = -1, winner = leader, win_suit = -1, win_rank = -1;
      for (int i = 0; i < 4; ++i) {
        const int seat = (leader + i) % 4;
        const int card =
            i == 0 ? lead(seat, trick) : follow(seat, led, winner, win_suit, win_rank, i);
        const int suit = card / 13, rank = card % 13;
        // The card leaves the hand only after lead() or follow() has returned, so those two see
        // the hand with the card still in it.
        hold_[seat][suit] &= static_cast<std::uint16_t>(~(1u << rank));
        gone_[suit] |= static_cast<std::uint16_t>(1u << rank);
        play.cards.push_back(card);
        if (i == 0) {
          led = suit;
          win_suit = suit;
          win_rank = rank;
        } else if ((suit == win_suit && rank > win_rank) ||
                   (suit == trump_ && win_suit != trump_)) {
          winner = seat;
          win_suit = suit;
          win_rank = rank;
        }
      }
      if (same_side(winner, declarer_)) ++play.declarer_tricks;
      leader = winner;
    }
    return play;
  }

 private:
  // True when no unplayed card outside `seat`'s hand beats `rank` in `suit`.
  bool master(int seat, int suit, int rank) const {
    // (2u << rank) - 1 covers the ranks up to and including `rank`, so the mask holds those above
    // it: for a queen, rank 10, the king and ace. For an ace it is empty and the test succeeds.
    const std::uint16_t higher = static_cast<std::uint16_t>(0x1FFF & ~((2u << rank) - 1));
    return (higher & ~gone_[suit] & ~hold_[seat][suit]) == 0;
  }

  // True when the opponents of `seat` hold no unplayed card above `rank` in `suit`.
  bool side_master(int seat, int suit, int rank) const {
    const std::uint16_t higher = static_cast<std::uint16_t>(0x1FFF & ~((2u << rank) - 1));
    // Partner's cards are read from his actual hand, so a card he could beat himself does not
    // count against this one.
    return (higher & ~gone_[suit] & ~hold_[seat][suit] & ~hold_[partner_of(seat)][suit]) == 0;
  }

  // The lower suit wins a tie. If trumps are to be avoided but nothing else is left, trumps are
  // returned after all; -1 comes back only for an empty hand, and a player about to play holds at
  // least one card.
  int longest_suit(int seat, bool avoid_trumps) const {
    int best = -1;
    for (int suit = 0; suit < 4; ++suit) {
      if (!hold_[seat][suit]) continue;
      if (avoid_trumps && suit == trump_) continue;
      if (best < 0 || count(hold_[seat][suit]) > count(hold_[seat][best])) best = suit;
    }
    if (best < 0 && avoid_trumps) return longest_suit(seat, false);
    return best;
  }

  int lead(int seat, int trick) {
    const bool declaring = same_side(seat, declarer_);
    // A touch of irregular play. The draw is made at each lead, whoever is leading.
    if (rng_.percent(8)) {
      const int suit = random_suit(seat);
      return suit * 13 + low_rank(hold_[seat][suit]);
    }
    if (declaring && trump_ >= 0 && hold_[seat][trump_]) {
      const std::uint16_t ours = hold_[seat][trump_] | hold_[partner_of(seat)][trump_];
      // What is neither played nor in the two hands of the side is with the defenders. Once this
      // is empty the declaring side stops leading trumps and keeps them for ruffing.
      const bool theirs_left = (0x1FFF & ~gone_[trump_] & ~ours) != 0;
      if (theirs_left) {
        const int top = top_rank(hold_[seat][trump_]);
        return trump_ * 13 + (master(seat, trump_, top) ? top : low_rank(hold_[seat][trump_]));
      }
    }
    // The opening lead skips this step, so an ace is not cashed blindly at trick one.
    if (declaring || trick > 0) {
      for (int suit = 0; suit < 4; ++suit) {
        const int top = top_rank(hold_[seat][suit]);
        if (top < 0 || suit == trump_) continue;
        // Declarer sees dummy, so a card that only partner's cards beat is as good.
        if (declaring ? side_master(seat, suit, top) : master(seat, suit, top))
          return suit * 13 + top;
      }
    }
    if (declaring) {
      // Toward the side's longest suit, to set up its small cards: low when partner holds the
      // higher honours, top from a sequence.
      const int partner = partner_of(seat);
      int best = -1;
      for (int suit = 0; suit < 4; ++suit) {
        // Trumps are taken only as a stopgap when no suit has been chosen yet, and the `best ==
        // trump_` test lets the next side suit replace them whatever its length.
        if (!hold_[seat][suit] || (suit == trump_ && best >= 0)) continue;
        const int length = count(hold_[seat][suit]) + count(hold_[partner][suit]);
        if (best < 0 || best == trump_ ||
            length > count(hold_[seat][best]) + count(hold_[partner][best])) {
          best = suit;
        }
      }
      const std::uint16_t m = hold_[seat][best];
      const int top = top_rank(m);
      // Rank 9 is the jack, so this asks for an honour with the card just below it, and one that
      // partner's hand does not already top.
      if (top >= 9 && (m & (1u << (top - 1))) && top > top_rank(hold_[partner][best])) {
        return best * 13 + top;
      }
      return best * 13 + low_rank(m);
    }
    const int suit = longest_suit(seat, true);
    const std::uint16_t m = hold_[seat][suit];
    const int top = top_rank(m);
    const bool sequence = top >= 9 && (m & (1u << (top - 1)));
    if (sequence || count(m) <= 2) return suit * 13 + top;
    if (!declaring && trick == 0 && count(m) >= 4) {
      // Fourth highest.
      std::uint16_t rest = m;
      // Strips the three highest cards, so the highest of the rest is the fourth: from K T 7 4 2
      // the 4 is led. The count of at least four keeps top_rank() from seeing an empty mask.
      for (int i = 0; i < 3; ++i) rest &= static_cast<std::uint16_t>(~(1u << top_rank(rest)));
      return suit * 13 + top_rank(rest);
    }
    return suit * 13 + low_rank(m);
  }

  // The hand must hold a card, or there would be no suit to pick from.
  int random_suit(int seat) {
    int suits[4], n = 0;
    for (int suit = 0; suit < 4; ++suit) {
      if (hold_[seat][suit]) suits[n++] = suit;
    }
    return suits[rng_.below(n)];
  }

  int follow(int seat, int led, int winner, int win_suit, int win_rank, int position) {
    const bool partner_winning = same_side(winner, seat);
    const std::uint16_t m = hold_[seat][led];
    if (m) {
      // Following suit cannot win once the trick has been ruffed, hence the test that the winning
      // card is still in the led suit.
      const bool can_beat = win_suit == led && top_rank(m) > win_rank;
      // The low card is also played when partner is winning and either no one plays afterwards or
      // the opponents cannot beat his card.
      if (!can_beat || (partner_winning && (position == 3 || side_master(seat, led, win_rank)))) {
        return led * 13 + low_rank(m);
      }
      const std::uint16_t beating = static_cast<std::uint16_t>(m & ~((2u << win_rank) - 1));
      if (position == 3) return led * 13 + low_rank(beating);  // fourth hand: just enough
      // Second and third hand win with the cheapest sure winner; without one, second hand
      // plays low and third hand high.
      for (std::uint16_t rest = beating; rest; rest &= static_cast<std::uint16_t>(rest - 1)) {
        const int rank = low_rank(rest);
        if (master(seat, led, rank)) return led * 13 + rank;
      }
      return led * 13 + (position == 1 ? low_rank(m) : top_rank(m));
    }
    // Void in the led suit. If partner is winning no trump is spent; otherwise the lowest trump
    // ruffs, or the lowest that beats a trump already played. A player who cannot overruff falls
    // through to a discard.
    if (trump_ >= 0 && hold_[seat][trump_] && !partner_winning) {
      const std::uint16_t t = hold_[seat][trump_];
      if (win_suit != trump_) return trump_ * 13 + low_rank(t);
      const std::uint16_t over = static_cast<std::uint16_t>(t & ~((2u << win_rank) - 1));
      if (over) return trump_ * 13 + low_rank(over);
    }
    // A discard: the lowest card of the longest side suit.
    const int suit = longest_suit(seat, true);
    return suit * 13 + low_rank(hold_[seat][suit]);
  }

  Rng& rng_;
  int declarer_;
  int trump_;  // -1 in no-trump
  std::uint16_t hold_[4][4];
  std::uint16_t gone_[4] = {};
};

// ---------------------------------------------------------------------------------------------
// Scoring: the duplicate score of a contract for the declaring side, and the IMP scale.

int duplicate_score(const Contract& c, int tricks, bool vulnerable) {
  if (c.passed_out) return 0;
  const int needed = c.level + 6;
  const int factor = c.doubled == 2 ? 4 : c.doubled == 1 ? 2 : 1;
  if (tricks >= needed) {
    const int per_trick = c.strain <= kDiamonds ? 20 : 30;
    // The first no-trump trick is worth 40, hence the extra 10: 3NT gives 3 * 30 + 10 = 100.
    int trick_score = per_trick * c.level + (c.strain == kNoTrump ? 10 : 0);
    trick_score *= factor;
    int score = trick_score;
    // The game test uses the doubled trick score, so 2S doubled, 60 * 2 = 120, earns the game
    // bonus while 2S undoubled gets 50.
    score += trick_score >= 100 ? (vulnerable ? 500 : 300) : 50;
    if (c.level == 6) score += vulnerable ? 750 : 500;
    if (c.level == 7) score += vulnerable ? 1500 : 1000;
    const int over = tricks - needed;
    if (c.doubled == 0) score += over * per_trick;
    else score += over * (vulnerable ? 200 : 100) * (factor / 2);
    if (c.doubled == 1) score += 50;
    if (c.doubled == 2) score += 100;
    return score;
  }
  const int down = needed - tricks;
  if (c.doubled == 0) return -down * (vulnerable ? 100 : 50);
  int penalty = 0;
  // Doubled undertricks grow dearer: three down cost 100 + 200 + 200 = 500 not vulnerable and 200
  // + 300 + 300 = 800 vulnerable.
  for (int i = 1; i <= down; ++i) {
    if (vulnerable) penalty += i == 1 ? 200 : 300;
    else penalty += i == 1 ? 100 : i <= 3 ? 200 : 300;
  }
  return -penalty * (factor / 2);
}

// Entry i is the smallest difference worth i + 1 IMPs: 470 points pass the tenth step, 430, but
// not 500, and give 10. The limit of 24 is tested before the table is read, so huge differences
// stay within it, and the sign is put back at the end.
int imps_for(int difference) {
  static constexpr int kSteps[] = {20,   50,   90,   130,  170,  220,  270,  320,
                                   370,  430,  500,  600,  750,  900,  1100, 1300,
                                   1500, 1750, 2000, 2250, 2500, 3000, 3500, 4000};
  const int d = std::abs(difference);
  int imps = 0;
  while (imps < 24 && d >= kSteps[imps]) ++imps;
  return difference < 0 ? -imps : imps;
}

bool vulnerable_side(char vulnerability, int seat) {
  if (vulnerability == 'b') return true;
  if (vulnerability == 'n') return seat % 2 == 0;
  if (vulnerability == 'e') return seat % 2 == 1;
  return false;
}

// Vulnerability is looked up for the declarer's side, and the sign is turned when East or West
// declares, so results from different declarers can be compared.
int north_south_score(const Contract& c, int tricks, char vulnerability) {
  if (c.passed_out) return 0;
  const int score = duplicate_score(c, tricks, vulnerable_side(vulnerability, c.declarer));
  return c.declarer % 2 == 0 ? score : -score;
}

// North-South's cross-IMP score in tenths: the board compared with the results of the other
// tables, which mostly played the same or a neighbouring contract.
int cross_imps_tenths(const Contract& c, int tricks, char vulnerability, Rng& rng) {
  const int ours = north_south_score(c, tricks, vulnerability);
  const int tables = rng.between(5, 11);
  int sum = 0;
  for (int t = 0; t < tables; ++t) {
    Contract other = c;
    int other_tricks = tricks;
    const int r = rng.below(100);
    // A passed-out board has no contract to vary, so in 45 of 100 cases another table gets a low
    // contract of its own, ending between two down and one over.
    if (c.passed_out) {
      if (r >= 55) {
        other.passed_out = false;
        other.level = rng.between(1, 2);
        other.strain = rng.below(5);
        other.declarer = rng.below(4);
        other.doubled = 0;
        other_tricks = other.level + 6 + rng.between(-2, 1);
      }
    } else if (r < 40) {
      // The same contract and result.
    } else if (r < 72) {
      // The clamps keep tricks within 0 to 13 and, further down, levels within 1 to 7. At an end
      // of the range the change may therefore have no effect.
      other_tricks = std::clamp(tricks + (rng.percent(50) ? 1 : -1), 0, 13);
      other.doubled = rng.percent(80) ? 0 : c.doubled;
    } else if (r < 88) {
      other.level = std::clamp(c.level + (rng.percent(50) ? 1 : -1), 1, 7);
      // The double is dropped because it belonged to the original contract.
      other.doubled = 0;
    } else {
      other.strain = rng.below(5);
      other.doubled = 0;
      other_tricks = std::clamp(tricks + rng.between(-1, 1), 0, 13);
    }
    sum += imps_for(ours - north_south_score(other, other_tricks, vulnerability));
  }
  const int tenths = sum * 10;
  // Rounds to the nearest tenth. Integer division cuts toward zero, so the negative case is
  // rounded as a positive number and negated, which treats both sides alike: 10 IMPs over 6 tables
  // give 103 / 6 = 17, and -10 gives -17.
  return tenths >= 0 ? (tenths + tables / 2) / tables : -((-tenths + tables / 2) / tables);
}

// ---------------------------------------------------------------------------------------------
// Names and events.

constexpr std::string_view kNameStems[] = {
    "ace",    "ajax",   "alder",  "amber",  "anvil",  "aspen",  "astro",  "atlas",  "banjo",
    "basil",  "birch",  "bishop", "blaze",  "bongo",  "brook",  "cactus", "cedar",  "cello",
    "chess",  "cinder", "clover", "cobalt", "comet",  "coral",  "crane",  "dahlia", "delta",
    "dingo",  "drake",  "dune",   "echo",   "ember",  "falcon", "fern",   "finch",  "fjord",
    "flint",  "garnet", "gecko",  "ginger", "glade",  "gull",   "hazel",  "heron",  "holly",
    "indigo", "iris",   "ivory",  "jade",   "jasper", "karma",  "koala",  "lagoon", "lemur",
    "lotus",  "lynx",   "magpie", "maple",  "marble", "merlin", "mica",   "mink",   "nectar",
    "nimbus", "nova",   "oak",    "onyx",   "opal",   "orca",   "osprey", "otter",  "panda",
    "pebble", "pepper", "pike",   "plover", "poplar", "quail",  "quartz", "raven",  "reed",
    "robin",  "rowan",  "sable",  "sage",   "shale",  "spruce", "swift",  "tansy",  "teal",
    "topaz",  "tulip",  "umber",  "vesper", "violet", "walnut", "willow", "yarrow", "yew",
    "zephyr", "zinnia", "bruno",  "carla",  "dmitri", "elena",  "fabio",  "greta",  "hugo",
    "ingrid", "jonas",  "katja",  "lars",   "marta",  "nils",   "olga",   "pavel",  "rosa",
};

constexpr std::string_view kEventWords[] = {
    "Daylight", "Speedball", "Evening", "Morning", "Weekend", "Sunday", "Friday", "Club",
    "Open",     "Robot",     "Swiss",   "Masters", "Autumn",  "Spring", "Winter", "Summer",
};

// Opponents' names of at most eight characters, the same for every seed.
std::vector<std::string> opponent_pool(const std::string& player, const std::string& partner) {
  std::vector<std::string> pool;
  // A fixed seed of its own keeps the pool independent of the generator's seed.
  Rng rng(20240611);
  for (std::string_view stem : kNameStems) {
    pool.emplace_back(stem);
    // The length limits keep the promise of eight characters: six letters and two digits, or five
    // letters, an underscore and up to two digits.
    if (stem.size() <= 6) pool.push_back(std::string(stem) + std::to_string(rng.between(10, 99)));
    if (stem.size() <= 5)
      pool.push_back(std::string(stem) + "_" + std::to_string(rng.between(1, 99)));
  }
  // Removed only after all numbers are drawn, so the choice of player or partner does not alter
  // the other names.
  std::erase_if(pool, [&](const std::string& name) { return name == player || name == partner; });
  return pool;
}

void append_int(std::string& out, int value) {
  char buf[16];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, result.ptr);
}

// IMPs in tenths, with a decimal only when there is a fraction: 5.5, 3, 0.7.
void append_tenths(std::string& out, int tenths) {
  append_int(out, tenths / 10);
  if (tenths % 10 != 0) {
    out += '.';
    out += static_cast<char>('0' + tenths % 10);
  }
}

// Spades first and high cards first. The suit letter is written for a void too, so a reader can
// count on four letters per hand.
void append_hand(std::string& out, const std::uint16_t suits[4]) {
  for (int suit = kSpades; suit >= kClubs; --suit) {
    out += kStrainLetter[suit];
    for (int rank = 12; rank >= 0; --rank) {
      if (suits[suit] & (1u << rank)) out += kRankLetter[rank];
    }
  }
}

// An alerted 1NT with its text becomes mb|1N!|an|15-17|. The call's own letter or digit sits at
// index 3, on which team_file_text() relies.
void append_call(std::string& out, const Call& call) {
  out += "mb|";
  switch (call.kind) {
    case Call::kPass: out += 'p'; break;
    case Call::kDouble: out += 'd'; break;
    case Call::kRedouble: out += 'r'; break;
    case Call::kBid:
      out += static_cast<char>('0' + call.level);
      out += kStrainLetter[call.strain];
      break;
  }
  if (call.alerted) out += '!';
  out += '|';
  if (call.explanation) {
    out += "an|";
    out += call.explanation;
    out += '|';
  }
}

// Examples are 3N with North declaring and making exactly, 3NN=, and four spades doubled by South
// one down, 4SSx-1. A redoubled contract gets the second x.
void append_result(std::string& out, const Contract& c, int tricks) {
  if (c.passed_out) {
    out += 'P';
    return;
  }
  out += static_cast<char>('0' + c.level);
  out += kStrainLetter[c.strain];
  out += kSeatLetter[c.declarer];
  if (c.doubled >= 1) out += 'x';
  if (c.doubled == 2) out += 'x';
  const int over = tricks - (c.level + 6);
  if (over == 0) {
    out += '=';
  } else {
    out += over > 0 ? '+' : '-';
    append_int(out, std::abs(over));
  }
}

struct Board {
  int number = 0;
  int dealer = 0;
  char vulnerability = 'o';
  std::string names[4];  // by seat
  Deal deal;
  std::vector<Call> calls;
  Contract contract;
  Play play;
  int cards_shown = 0;  // cards written before a claim; 52 when played out
  int imps_tenths = 0;  // North-South's
  bool unscored = false;
};

// LIN digits for the dealer: 1 South, 2 West, 3 North, 4 East.
char dealer_digit(int seat) {
  static constexpr char kDigit[4] = {'3', '4', '1', '2'};
  return kDigit[seat];
}

}  // namespace

// `opponents_` is built from `player_` and `partner_`, so these must be initialised before it. The
// order in which the class declares them decides that, not the order of this list.
Generator::Generator(std::uint64_t seed, std::string player, std::string partner)
    : seed_(seed),
      player_(std::move(player)),
      partner_(std::move(partner)),
      opponents_(opponent_pool(player_, partner_)) {}

std::string Generator::file_name(std::uint64_t index, std::uint64_t files) {
  // Names are padded to one width so they sort in numeric order: index 0 gives T00001.lin, and the
  // width grows beyond five with the number of files.
  const std::size_t width = std::max<std::size_t>(5, std::to_string(files).size());
  std::string number = std::to_string(index + 1);
  // The comparison avoids an unsigned underflow when the number is longer than the width.
  number.insert(0, width > number.size() ? width - number.size() : 0, '0');
  return "T" + number + ".lin";
}

std::string Generator::file_text(std::uint64_t index) const {
  const std::string& player = player_;
  const std::string& partner = partner_;
  const std::vector<std::string>& pool = opponents_;
  // Each file has its own generator derived from the seed and the index, so a file can be made
  // alone and in any order with the same text. Within the file the order of draws is fixed by the
  // code, and an added draw changes what follows it.
  Rng rng(seed_ * 0x9E3779B97F4A7C15ull + index * 0xD1B54A32D192ED03ull + 1);
  const int player_seat = rng.below(4);
  const bool east_hand_shown = rng.percent(50);
  const int boards_per_round = rng.percent(70) ? 2 : 3;

  std::vector<Board> boards(kBoardsPerFile);
  std::string left, right;
  for (int b = 0; b < kBoardsPerFile; ++b) {
    Board& board = boards[b];
    board.number = b + 1;
    board.dealer = b % 4;
    board.vulnerability = "onebneboebonbone"[b % 16];  // the cycle of sixteen boards
    // The opponents stay for a round of two or three boards. Both are redrawn together until they
    // differ, which needs at least two distinct names in the pool.
    if (b % boards_per_round == 0) {
      do {
        left = pool[rng.below(static_cast<int>(pool.size()))];
        right = pool[rng.below(static_cast<int>(pool.size()))];
      } while (left == right);
    }
    board.names[player_seat] = player;
    board.names[partner_of(player_seat)] = partner;
    board.names[(player_seat + 1) % 4] = left;
    board.names[(player_seat + 3) % 4] = right;

    board.deal = shuffle(rng);
    Bidder bidder(board.deal, board.dealer, rng);
    board.calls = bidder.run();
    board.contract = bidder.contract();
    int tricks = 0;
    if (!board.contract.passed_out) {
      Player cardplay(board.deal, board.contract, rng);
      board.play = cardplay.run();
      tricks = board.play.declarer_tricks;
      board.cards_shown = 52;
      // A claim comes after a whole trick, after 5 to 12 of them, so 20 to 48 cards are written. A
      // passed-out board keeps 0.
      if (rng.percent(55)) board.cards_shown = 4 * rng.between(5, 12);
    }
    board.imps_tenths = cross_imps_tenths(board.contract, tricks, board.vulnerability, rng);
    board.unscored = rng.percent(1);
  }

  std::string out;
  out.reserve(kBoardsPerFile * 700);
  // The event line names the event, the scoring, and the pair the file is about.
  out += "vg|#";
  append_int(out, rng.between(1000, 99999));
  out += ' ';
  out += kEventWords[rng.below(static_cast<int>(std::size(kEventWords)))];
  out += " IMP Pairs,IMP Pairs,P,1,12,";
  out += player;
  out += ",0,";
  out += partner;
  out += ",0|\n";

  out += "rs|";
  for (const Board& board : boards) {
    if (board.number > 1) out += ',';
    // For a passed-out board the trick count is still 0 and append_result() ignores it.
    append_result(out, board.contract, board.play.declarer_tricks);
  }
  out += "|\npw|";
  for (const Board& board : boards) {
    for (int seat : {kSouth, kWest, kNorth, kEast}) {
      if (board.number > 1 || seat != kSouth) out += ',';
      out += board.names[seat];
    }
  }
  out += "|\nmp|";
  // Each board takes two comma-separated fields: a plus for North-South goes in the first and a
  // minus in the second, without its sign. Zero counts as a plus.
  for (const Board& board : boards) {
    if (board.number > 1) out += ',';
    if (board.unscored) {
      out += "--,";
    } else if (board.imps_tenths >= 0) {
      append_tenths(out, board.imps_tenths);
      out += ',';
    } else {
      out += ',';
      append_tenths(out, -board.imps_tenths);
    }
  }
  out += "|\nbn|";
  for (const Board& board : boards) {
    if (board.number > 1) out += ',';
    append_int(out, board.number);
  }
  out += "|\npg||\n";

  for (const Board& board : boards) {
    out += "qx|o";
    append_int(out, board.number);
    out += "|pn|";
    out += board.names[kSouth];
    out += ',';
    out += board.names[kWest];
    out += ',';
    out += board.names[kNorth];
    out += ',';
    out += board.names[kEast];
    out += "|st||md|";
    out += dealer_digit(board.dealer);
    for (int seat : {kSouth, kWest, kNorth, kEast}) {
      // Leaving out East's hand keeps the comma after North, so the fourth place is visibly empty.
      if (seat == kEast && !east_hand_shown) break;
      append_hand(out, board.deal.hold[seat]);
      if (seat != kEast) out += ',';
    }
    out += "|rh||ah|Board ";
    append_int(out, board.number);
    out += "|sv|";
    out += board.vulnerability;
    out += '|';
    for (const Call& call : board.calls) append_call(out, call);
    for (int i = 0; i < board.cards_shown; ++i) {
      const int card = board.play.cards[i];
      out += "pc|";
      out += kStrainLetter[card / 13];
      out += kRankLetter[card % 13];
      out += '|';
    }
    // The tricks written are those of the full play, of which the file shows only the beginning.
    if (!board.contract.passed_out && board.cards_shown < 52) {
      out += "mc|";
      append_int(out, board.play.declarer_tricks);
      out += '|';
    }
    out += "pg||\n";
  }
  return out;
}

std::string Generator::team_file_text(std::uint64_t index) const {
  const std::vector<std::string>& pool = opponents_;
  // Other multipliers than in file_text() give the team files a random stream of their own for the
  // same seed and index.
  Rng rng(seed_ * 0xA24BAED4963EE407ull + index * 0x9FB21C651E98DF25ull + 7);
  // The player's room and seat; the three team-mates and four opponents of the match.
  const int player_room = rng.below(2);
  const int player_seat = rng.below(4);
  std::string names[2][4];
  std::vector<std::string> chosen;
  // Draws until it finds a name not yet used in the match. It is called six times, so the pool
  // needs at least six distinct names.
  const auto another = [&] {
    std::string name;
    do {
      name = pool[rng.below(static_cast<int>(pool.size()))];
    } while (std::find(chosen.begin(), chosen.end(), name) != chosen.end());
    chosen.push_back(name);
    return name;
  };
  names[player_room][player_seat] = player_;
  names[player_room][partner_of(player_seat)] = partner_;
  names[player_room][(player_seat + 1) % 4] = another();
  names[player_room][(player_seat + 3) % 4] = another();
  // In the other room the team-mates sit the other way round.
  names[1 - player_room][(player_seat + 1) % 4] = another();
  names[1 - player_room][(player_seat + 3) % 4] = another();
  names[1 - player_room][player_seat] = another();
  names[1 - player_room][partner_of(player_seat)] = another();
  const bool capitals = rng.percent(50);  // some programs write P, D and R

  struct Table {
    std::vector<Call> calls;
    Contract contract;
    Play play;
    int cards_shown = 0;
  };
  const int first = 1 + 12 * rng.below(4);
  std::vector<std::array<Table, 2>> tables(kBoardsPerFile);
  std::vector<Deal> deals(kBoardsPerFile);
  for (int b = 0; b < kBoardsPerFile; ++b) {
    // The deal is made once per board and shared by both rooms; the auction and the play are
    // generated separately, so results can differ.
    deals[b] = shuffle(rng);
    for (int room = 0; room < 2; ++room) {
      Table& t = tables[b][room];
      // The dealer follows the board number, not the position in the file. The same formula is
      // used again when the hands are written, and the two must agree.
      Bidder bidder(deals[b], (first + b - 1) % 4, rng);
      t.calls = bidder.run();
      t.contract = bidder.contract();
      if (!t.contract.passed_out) {
        Player cardplay(deals[b], t.contract, rng);
        t.play = cardplay.run();
        // The number of tricks is drawn only when the play is cut short.
        t.cards_shown = rng.percent(50) ? 52 : 4 * rng.between(5, 12);
      }
    }
  }

  std::string out;
  out.reserve(kBoardsPerFile * 2 * 900);
  out += "vg|";
  out += kEventWords[rng.below(static_cast<int>(std::size(kEventWords)))];
  out += " Teams,Segment ";
  append_int(out, static_cast<int>(index % 8) + 1);
  out += ",I,";
  append_int(out, first);
  out += ',';
  append_int(out, first + kBoardsPerFile - 1);
  out += ",Home,0,Away,0|\nrs|";
  for (int b = 0; b < kBoardsPerFile; ++b) {
    // Results run board by board with room 0 before room 1, while the names below run room by
    // room.
    for (int room = 0; room < 2; ++room) {
      if (b + room > 0) out += ',';
      append_result(out, tables[b][room].contract, tables[b][room].play.declarer_tricks);
    }
  }
  out += "|\npn|";
  bool first_name = true;
  for (int room = 0; room < 2; ++room) {
    for (int seat : {kSouth, kWest, kNorth, kEast}) {
      if (!first_name) out += ',';
      first_name = false;
      out += names[room][seat];
    }
  }
  out += "|pg||\n";
  for (int b = 0; b < kBoardsPerFile; ++b) {
    const int number = first + b;
    const int dealer = (number - 1) % 4;
    for (int room = 0; room < 2; ++room) {
      const Table& t = tables[b][room];
      out += room == 0 ? "qx|o" : "qx|c";
      append_int(out, number);
      out += "|st||md|";
      out += dealer_digit(dealer);
      for (int seat : {kSouth, kWest, kNorth, kEast}) {
        append_hand(out, deals[b].hold[seat]);
        if (seat != kEast) out += ',';
      }
      out += "|sv|";
      out += "onebneboebonbone"[(number - 1) % 16];
      out += '|';
      for (const Call& call : t.calls) {
        std::string one;
        append_call(one, call);
        // Only passes, doubles and redoubles begin with a letter, so bids are left alone. The
        // subtraction turns a small ASCII letter into its capital.
        if (capitals && (one[3] == 'p' || one[3] == 'd' || one[3] == 'r')) one[3] -= 'a' - 'A';
        out += one;
      }
      out += "pg||\n";
      for (int i = 0; i < t.cards_shown; ++i) {
        const int card = t.play.cards[i];
        out += "pc|";
        out += kStrainLetter[card / 13];
        out += kRankLetter[card % 13];
        out += '|';
        // Closes each trick with its own line. `cards_shown` is a multiple of four, so no trick is
        // left open when the claim follows.
        if (i % 4 == 3) out += "pg||\n";
      }
      if (!t.contract.passed_out && t.cards_shown < 52) {
        out += "mc|";
        append_int(out, t.play.declarer_tricks);
        out += "|pg||\n";
      }
    }
  }
  return out;
}

}  // namespace dravenor::corpus
