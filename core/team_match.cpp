#include "team_match.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "ascii.h"
#include "bridge.h"
#include "lin_fields.h"
#include "numbers.h"
#include "scoring.h"

namespace dravenor {

namespace {

constexpr std::int32_t kMostBoards = 10000;

// One table as the file gives it.
struct Table {
  bool present = false;
  char dealer_digit = '\0';
  bool has_dealer = false;
  char vulnerability = '\0';  // the `sv` value's first character
  bool has_vulnerability = false;
  Auction auction;
  std::string_view names;  // the `pn` value in force at the end of the table
  // What a board record keeps besides: the `qx` id's board digits, the hands of the first `md`,
  // the first card played and the explanations (`an`) of the calls by position.
  std::string_view board;
  std::string_view hands;
  std::string_view lead;
  bool has_lead = false;
  std::vector<std::pair<std::uint16_t, std::string_view>> explanations;
  std::vector<Card> play;
  bool play_broken = false;  // a card that names no card ends what is kept of the play
};

// The board a table's `qx` value opens ("o46" or "c46,BOARD 46"), with its room (0 open,
// 1 closed); nothing for any other value.
std::optional<std::pair<std::int32_t, int>> table_of(std::string_view qx,
                                                     const TeamMatchBoards& boards) {
  qx = qx.substr(0, qx.find(','));
  if (qx.size() < 2 || (qx[0] != 'o' && qx[0] != 'c')) return std::nullopt;
  std::int64_t board = 0;
  for (std::size_t i = 1; i < qx.size(); ++i) {
    if (qx[i] < '0' || qx[i] > '9') return std::nullopt;
    board = board * 10 + (qx[i] - '0');
    if (board > boards.last) return std::nullopt;
  }
  if (board < boards.first) return std::nullopt;
  return std::pair{static_cast<std::int32_t>(board), qx[0] == 'o' ? 0 : 1};
}

Status problem_contract(std::string_view token, const std::string& file_name) {
  return Status::Error(Status::Code::kBadInput, file_name,
                       "problem contract: " + std::string(token), file_name, "problem contract");
}

// A result of the results line, which must name a real contract: level 1 to 7, strain C D H S
// N, declarer N E S W and 0 to 13 tricks, or a passed-out board.
Status read_result(std::string_view token, const std::string& file_name, Contract& result) {
  Status status;
  result = Contract(token, file_name, status);
  if (!status.ok()) return status;
  if (result.level == 0 && result.strain == 'P') return Status::Ok();  // passed out
  const bool real = result.level >= 1 && result.level <= 7 &&
                    std::string_view("CDHSN").find(result.strain) != std::string_view::npos &&
                    seat_of_letter(result.declarer) != kNotAtTable;
  const std::int64_t tricks = std::int64_t{result.level} + 6 + result.result;
  if (!real || tricks < 0 || tricks > 13) return problem_contract(token, file_name);
  return Status::Ok();
}

// The calls of a team file are those of any LIN file, but real files write the pass, double and
// redouble in capitals.
Status read_call(std::string_view token, Bid& bid) {
  if (!token.empty() && (token[0] == 'P' || token[0] == 'D' || token[0] == 'R')) {
    std::string lowered(token);
    lowered[0] = ascii_lower(lowered[0]);
    return parse_bid(lowered, bid);
  }
  return parse_bid(token, bid);
}

}  // namespace

bool is_team_match(std::string_view text, TeamMatchBoards& boards) {
  PairReader pairs(text);
  std::string_view tag, value;
  while (pairs.next(tag, value)) {
    if (tag != "vg") continue;
    const std::vector<std::string_view> items = split_fields_keep_empty(value, ",");
    if (items.size() < 5 || items[2] != "I") return false;
    const std::vector<std::string_view> as_read = split_fields(value, ",");
    if (as_read.size() > 1 && as_read[1] == "IMP Pairs") return false;
    const std::int32_t first = parse_int(items[3]);
    const std::int32_t last = parse_int(items[4]);
    if (first < 1 || first > last || std::int64_t{last} - first + 1 > kMostBoards) return false;
    boards = {first, last};
    return true;
  }
  return false;
}

Status read_team_match(std::string_view text, const std::string& file_name, const Players& players,
                       const TeamMatchBoards& range, const ReadOptions& options, LinFile& file) {
  file = LinFile();
  file.file_name = file_name;
  file.team_match = true;
  const std::size_t count = static_cast<std::size_t>(range.last - range.first + 1);
  std::vector<Table> tables(2 * count);  // board b's open room at 2 (b - first), closed after it
  std::vector<std::string_view> results;
  bool have_results = false;
  std::string_view names;    // the `pn` value last seen
  Table* current = nullptr;  // the table being read; null outside one, or in one passed over

  const auto close_table = [&] {
    if (current) current->names = names;
    current = nullptr;
  };

  std::vector<std::string_view> items;
  PairReader pairs(text);
  std::string_view tag, value;
  while (pairs.next(tag, value)) {
    if (tag.size() != 2) continue;
    switch (tag_code(tag[0], tag[1])) {
      case tag_code('q', 'x'): {
        close_table();
        const auto table = table_of(value, range);
        if (table) {
          Table& t =
              tables[2 * static_cast<std::size_t>(table->first - range.first) + table->second];
          if (!t.present) {  // a second table of the same room and board is passed over
            t.present = true;
            current = &t;
            t.board = value.substr(1, value.find(',') - 1);
          }
        }
        break;
      }
      case tag_code('p', 'n'): names = value; break;
      case tag_code('v', 'g'):
        if (file.event.empty()) file.event.assign(value.substr(0, value.find(',')));
        break;
      case tag_code('r', 's'):
        if (have_results) break;  // later results lines are passed over
        have_results = true;
        split_fields_keep_empty(value, ",", items);
        if (items.size() != 2 * count) {
          return Status::Error(Status::Code::kBadInput, file_name,
                               "rs size " + std::to_string(items.size()) +
                                   " 2*num_boards=" + std::to_string(2 * count));
        }
        results = items;
        break;
      case tag_code('m', 'd'):
        if (current && !current->has_dealer) {
          current->has_dealer = true;
          current->dealer_digit = value.empty() ? '\0' : value[0];
          if (!value.empty()) current->hands = value.substr(1);
        }
        break;
      case tag_code('s', 'v'):
        if (current && !current->has_vulnerability) {
          current->has_vulnerability = true;
          current->vulnerability = value.empty() ? '\0' : value[0];
        }
        break;
      case tag_code('m', 'b'):
        if (current) {
          Bid bid;
          Status status = read_call(value, bid);
          if (!status.ok()) {
            return status.WithFile(file_name);
          }
          current->auction.push_back(bid);
        }
        break;
      case tag_code('a', 'n'):
        if (current && options.keep_records && !current->auction.empty() && !value.empty()) {
          const auto call = static_cast<std::uint16_t>(current->auction.size() - 1);
          auto& explained = current->explanations;
          if (!explained.empty() && explained.back().first == call) {
            explained.back().second = value;
          } else {
            explained.emplace_back(call, value);
          }
        }
        break;
      case tag_code('p', 'c'):
        if (current && !current->has_lead) {
          current->has_lead = true;
          current->lead = value;
        }
        if (current && options.keep_play && !current->play_broken) {
          const Card card = value.size() == 2 ? parse_card(value) : kNoCard;
          if (card == kNoCard) {
            current->play_broken = true;
          } else {
            current->play.push_back(card);
          }
        }
        break;
      default: break;  // play, comments and the rest carry nothing the statistics use
    }
  }
  close_table();

  // Every result is checked, whether or not its board is complete.
  std::vector<Contract> contracts(results.size());
  for (std::size_t i = 0; i < results.size(); ++i) {
    if (results[i].empty()) continue;
    Status status = read_result(results[i], file_name, contracts[i]);
    if (!status.ok()) return status;
  }

  std::vector<std::string_view> name_items;
  std::vector<std::string> by_seat(4);
  for (std::size_t b = 0; b < count && !results.empty(); ++b) {
    if (results[2 * b].empty() || results[2 * b + 1].empty()) continue;  // a room did not play
    const Table* room[2] = {&tables[2 * b], &tables[2 * b + 1]};
    Vulnerability vulnerability[2];
    char sv[2];
    for (int r = 0; r < 2; ++r) {
      const Table& own = *room[r];
      const Table& other = *room[1 - r];
      sv[r] = own.present ? own.vulnerability : other.vulnerability;
      vulnerability[r] = vulnerability_of(sv[r]);
    }
    const std::int32_t score[2] = {north_south_score(contracts[2 * b], vulnerability[0]),
                                   north_south_score(contracts[2 * b + 1], vulnerability[1])};
    for (int r = 0; r < 2; ++r) {
      const Table& t = *room[r];
      if (!t.present) continue;
      Contract record = contracts[2 * b + r];
      record.imps = static_cast<float>(imps_for_difference(score[r] - score[1 - r]));
      record.dealer = dealer_from_digit(t.dealer_digit);
      record.vulnerability = t.vulnerability;
      record.auction = t.auction;
      // The names come South, West, North, East for the open room, then for the closed room.
      split_fields_keep_empty(t.names, ",", name_items);
      names_by_seat(name_items, static_cast<std::size_t>(4 * r), by_seat);
      record.player_seat = find_player_seat(players, by_seat);
      file.boards.push_back(std::move(record));
      file.board_numbers.push_back(range.first + static_cast<std::int32_t>(b));
      if (options.keep_names || options.keep_records) {
        file.names.emplace_back();
        std::copy(by_seat.begin(), by_seat.end(), file.names.back().begin());
      }
      if (options.keep_records) {
        BoardExtras& extras = file.extras.emplace_back();
        extras.board.assign(t.board);
        extras.room = static_cast<std::int8_t>(r);
        extras.deal_valid = parse_lin_deal(t.hands, extras.deal);
        for (const char c : t.lead) extras.lead += ascii_upper(c);
        for (const auto& [call, text] : t.explanations) {
          extras.explanations.emplace_back(call, std::string(text));
        }
        extras.other = table_result(contracts[2 * b + 1 - r]);
        extras.other_vulnerable = vulnerable_of(sv[1 - r]);
        extras.play = t.play;
      }
    }
  }
  file.num_boards = static_cast<std::int32_t>(file.boards.size());
  return Status::Ok();
}

}  // namespace dravenor
