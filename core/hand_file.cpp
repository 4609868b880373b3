/*
 * Turns the text of a hand file into boards appended to a LinFile, with each contract and result
 * worked out from the calls, the cards and the claim. The tag and value pairs gather in a
 * HandBoard until the next `md` or the end of the text closes it. contract_of then replays the
 * auction and tricks_of the play, card by card. A board whose deal, auction or play does not hold
 * up is dropped without an error, and reading goes on. Sides are told apart by seat parity: 0 and
 * 2 against 1 and 3.
 */
#include "hand_file.h"

#include <array>

#include "ascii.h"
#include "lin_fields.h"
#include "numbers.h"

namespace dravenor {

namespace {

constexpr int kNoStrain = 5;

// The place of a strain letter among C D H S N (0..4), kNoStrain for any other.
int strain_rank(char strain) {
  switch (ascii_upper(strain)) {
    case 'C': return 0;
    case 'D': return 1;
    case 'H': return 2;
    case 'S': return 3;
    case 'N': return 4;
    default: return kNoStrain;
  }
}

// The inverse of strain_rank, so both must keep the same order.
constexpr char kStrainLetters[5] = {'C', 'D', 'H', 'S', 'N'};

}  // namespace

// Replays the calls from the dealer on; an illegal call or an unfinished auction gives no result.
std::optional<TableResult> contract_of(const Auction& auction, Seat dealer) {
  if (dealer < 0 || dealer > 3) return std::nullopt;
  int level = 0, strain = 0, doubled = 0;
  Seat bidder = -1;
  // The first seat of each side (0 North-South, 1 East-West) to name each strain.
  std::array<std::array<Seat, 5>, 2> first_to_name;
  for (auto& side : first_to_name) side.fill(-1);
  std::size_t passes = 0;
  for (std::size_t i = 0; i < auction.size(); ++i) {
    const Bid& call = auction[i];
    const Seat seat = static_cast<Seat>((dealer + i) % 4);
    // A call after the auction is over breaks it.
    if (passes >= 3 && (bidder >= 0 || passes >= 4)) return std::nullopt;
    if (call.pass) {
      ++passes;
      continue;
    }
    passes = 0;
    if (call.dbl) {
      // A double needs a standing bid of the other side that is not yet doubled.
      if (bidder < 0 || doubled != 0 || bidder % 2 == seat % 2) return std::nullopt;
      doubled = 1;
    } else if (call.rdbl) {
      // `doubled` is 1 only after a bid, so `bidder` is a real seat here.
      if (doubled != 1 || bidder % 2 != seat % 2) return std::nullopt;
      doubled = 2;
    } else {
      const int s = strain_rank(call.strain);
      if (s == kNoStrain || call.level < 1 || call.level > 7) return std::nullopt;
      // A bid must outrank the last: 1S (rank 3) may follow 1H (rank 2), but 1D may not. The
      // starting level 0 lets any first bid through.
      if (call.level < level || (call.level == level && s <= strain)) return std::nullopt;
      level = call.level;
      strain = s;
      doubled = 0;
      bidder = seat;
      if (first_to_name[seat % 2][s] < 0) first_to_name[seat % 2][s] = seat;
    }
  }
  TableResult result;
  if (bidder < 0) {
    if (passes != 4) return std::nullopt;
    result.kind = TableResult::Kind::kPassedOut;
    return result;
  }
  if (passes != 3) return std::nullopt;
  result.kind = TableResult::Kind::kContract;
  result.level = static_cast<std::uint8_t>(level);
  result.strain = kStrainLetters[strain];
  result.doubled = static_cast<std::uint8_t>(doubled);
  // Declarer is whoever of the side named the strain first, not the last bidder: after 1S by seat
  // 0 and 4S by seat 2 it is seat 0.
  result.declarer = static_cast<std::int8_t>(first_to_name[bidder % 2][strain]);
  return result;
}

// Counts the tricks of declarer's side. Each card must be held by the seat whose turn it is and
// not yet be played.
std::optional<int> tricks_of(const Deal& deal, const TableResult& contract,
                             const std::vector<Card>& played, std::optional<int> claim) {
  if (!contract.is_contract() || contract.declarer < 0) return std::nullopt;
  // The trump suit's number as kSpades..kClubs number the suits; -1 at no trump.
  const int trumps = static_cast<int>(std::string_view("SHDC").find(contract.strain));
  std::array<bool, 52> gone{};
  Seat leader = static_cast<Seat>((contract.declarer + 1) % 4);
  int won = 0, tricks_done = 0;
  Card best = kNoCard;
  Seat best_seat = leader;
  const auto beats = [&](Card card, Card than) {
    // `than` is the best card so far, so a card of a third suit loses to it unless it is a trump.
    if (suit_of(card) == suit_of(than)) return rank_of(card) > rank_of(than);
    return suit_of(card) == trumps;
  };
  for (std::size_t i = 0; i < played.size(); ++i) {
    if (tricks_done == 13) return std::nullopt;  // a card after the last trick
    const Card card = played[i];
    const std::size_t place = i % 4;
    const Seat seat = static_cast<Seat>((leader + place) % 4);
    if (card >= 52 || gone[card] || deal.owner(card) != seat) return std::nullopt;
    if (place > 0 && suit_of(card) != suit_of(played[i - place])) {
      // A card of another suit only when the hand holds none of the suit led.
      const int led = suit_of(played[i - place]);
      for (int r = 0; r < 13; ++r) {
        const auto c = static_cast<Card>(led * 13 + r);
        if (!gone[c] && c != card && deal.owner(c) == seat) return std::nullopt;
      }
    }
    gone[card] = true;
    if (place == 0 || beats(card, best)) {
      best = card;
      best_seat = seat;
    }
    if (place == 3) {
      if (best_seat % 2 == contract.declarer % 2) ++won;
      ++tricks_done;
      leader = best_seat;
    }
  }
  if (tricks_done == 13) return won;
  // With play cut short the claim is the side's total, not the tricks still to come: with 8 won
  // after 10 tricks it must be 8 to 11. Cards of an unfinished trick count for neither side.
  if (!claim || *claim < won || *claim > won + 13 - tricks_done) return std::nullopt;
  return *claim;
}

namespace {

// The board being read: what its lines gave so far.
struct HandBoard {
  // Views into the text being read, which must outlive the board.
  std::string_view md, sv, board;
  Auction auction;
  bool bad_call = false;
  std::vector<Card> played;
  std::string lead;
  bool bad_card = false;
  std::optional<int> claim;
};

void add_hand_board(const HandBoard& b, std::string_view names_list, const Players& players,
                    LinFile& file) {
  if (b.md.empty() || b.bad_call) return;
  Contract c;
  c.dealer = dealer_from_digit(b.md[0]);
  BoardExtras extras;
  extras.deal_valid = parse_lin_deal(b.md.substr(1), extras.deal);
  if (!extras.deal_valid || c.dealer == kNoDealer) return;
  const std::optional<TableResult> contract = contract_of(b.auction, c.dealer);
  if (!contract) return;
  if (contract->is_contract()) {
    // Bad cards matter only to a contract; a passed-out board is kept in spite of them.
    if (b.bad_card) return;
    const std::optional<int> tricks = tricks_of(extras.deal, *contract, b.played, b.claim);
    if (!tricks) return;
    c.level = contract->level;
    c.strain = contract->strain;
    c.declarer = "NESW"[contract->declarer];
    c.doubled = contract->doubled;
    // Relative to the contract: 9 tricks in a level 4 contract give -1.
    c.result = *tricks - 6 - c.level;
  }
  c.vulnerability = b.sv.empty() ? 'o' : b.sv[0];
  c.auction = b.auction;
  std::array<std::string_view, 4> names;
  names_by_seat(names_list, 0, names);
  c.player_seat = seat_of_player(players, names);
  // Nothing is appended before the last check has passed, so names, boards, extras and numbers
  // stay in step, one entry each per board.
  TableNames& table = file.names.emplace_back();
  for (int seat = 0; seat < 4; ++seat) table[seat].assign(names[seat]);
  // "Board 5" gives "5".
  std::string_view number = b.board;
  while (!number.empty() && !(number.front() >= '0' && number.front() <= '9')) {
    number.remove_prefix(1);
  }
  std::size_t digits = 0;
  while (digits < number.size() && number[digits] >= '0' && number[digits] <= '9') ++digits;
  extras.board.assign(number.substr(0, digits));
  extras.lead = b.lead;
  extras.play = b.played;
  file.boards.push_back(std::move(c));
  file.extras.push_back(std::move(extras));
  const auto n = static_cast<std::int32_t>(file.boards.size());
  // Without digits a board is numbered by its place among the boards kept, counted from 1.
  file.board_numbers.push_back(digits > 0 ? parse_int(number.substr(0, digits)) : n);
}

}  // namespace

void read_hand_file(std::string_view text, const std::string& file_name, const Players& players,
                    LinFile& file) {
  file.file_name = file_name;
  file.against_par = true;
  std::string_view names_list;
  HandBoard board;
  bool open = false;
  PairReader pairs(text);
  std::string_view tag, value;
  while (pairs.next(tag, value)) {
    if (tag == "pn") {
      // Kept outside the board, so the names hold for later boards until another `pn`.
      names_list = value;
    } else if (tag == "md") {
      // The next `md` closes the board before it; the last one is closed after the loop.
      if (open) add_hand_board(board, names_list, players, file);
      board = HandBoard();
      board.md = value;
      open = true;
    } else if (!open) {
      continue;
    } else if (tag == "sv") {
      board.sv = value;
    } else if (tag == "ah") {
      board.board = value;
    } else if (tag == "mb") {
      // Hand files write the passes, doubles and redoubles in either case.
      std::string token(value);
      if (!token.empty()) token[0] = ascii_lower(token[0]);
      // An unreadable call still takes its place in the auction, but the flag drops the board.
      if (!parse_call(token, board.auction.emplace_back())) board.bad_call = true;
    } else if (tag == "pc") {
      // The lead is the first card's text in upper case, kept even if it does not parse.
      if (board.lead.empty()) {
        for (const char c : value) board.lead += ascii_upper(c);
      }
      const Card card = value.size() == 2 ? parse_card(value) : kNoCard;
      if (card == kNoCard) board.bad_card = true;
      board.played.push_back(card);
    } else if (tag == "mc") {
      const std::int64_t n = parse_int(value);
      // A value outside 0 to 13 leaves an earlier claim standing.
      if (!value.empty() && n >= 0 && n <= 13) board.claim = static_cast<int>(n);
    }
  }
  if (open) add_hand_board(board, names_list, players, file);
  file.num_boards = static_cast<std::int32_t>(file.boards.size());
}

}  // namespace dravenor
