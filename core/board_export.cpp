#include "board_export.h"

#include <charconv>

#include "ascii.h"
#include "text_encoding.h"

namespace dravenor {

namespace {

constexpr char kSeatLetters[] = "NESW";

ColumnValue text_value(std::string text) {
  ColumnValue v;
  v.kind = ColumnValue::Kind::kText;
  v.text = std::move(text);
  return v;
}

ColumnValue integer_value(std::int64_t n) {
  ColumnValue v;
  v.kind = ColumnValue::Kind::kInteger;
  v.integer = n;
  return v;
}

ColumnValue text_or_empty(std::string text) {
  return text.empty() ? ColumnValue() : text_value(std::move(text));
}

ColumnValue seat_value(int seat) {
  return seat >= 0 && seat < 4 ? text_value(std::string(1, kSeatLetters[seat])) : ColumnValue();
}

// The calls as the report names them, space-separated, an alerted one followed by '!'.
std::string auction_text(std::string_view calls) {
  std::string text;
  for (const char c : calls) {
    const auto call = static_cast<std::uint8_t>(c);
    if (!text.empty()) text += ' ';
    text += call_name(call & RecordCall::kIndexMask);
    if (call & RecordCall::kAlerted) text += '!';
  }
  return text;
}

// A board number of digits: as a number, which the CSV writes as the digits were written ("007");
// one too long for a number, as its text.
ColumnValue board_value(std::string_view digits) {
  if (digits.empty()) return {};
  if (digits.size() > 9) return text_value(std::string(digits));
  std::int64_t n = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), n);
  ColumnValue v = integer_value(n);
  v.text = digits;
  return v;
}

void result_columns(const TableResult& result, Vulnerable vulnerable, ColumnValue* out) {
  out[0] = text_or_empty(result.contract_text());
  out[1] = result.is_contract() ? seat_value(result.declarer) : ColumnValue();
  out[2] = result.tricks >= 0 ? integer_value(result.tricks) : ColumnValue();
  const auto score = result.score_ns(vulnerability_of(vulnerable));
  out[3] = score ? integer_value(*score) : ColumnValue();
}

}  // namespace

void board_row(const BoardRecords& records, std::uint32_t index, BoardRow& row) {
  const BoardRecord& r = records.boards[index];
  row = BoardRow();
  row[0] = text_value(as_utf8(records.file_name(records.file_of(index))));
  row[1] = board_value(records.board_number(r));
  row[2] = r.room == 0 ? text_value("open") : r.room == 1 ? text_value("closed") : ColumnValue();
  row[3] = seat_value(r.dealer);
  row[4] = text_value(vulnerable_word(r.vulnerable));
  for (Seat s = kNorth; s <= kWest; ++s) row[5 + s] = text_or_empty(as_utf8(records.name(r, s)));
  row[9] = seat_value(r.player_seat);
  if (r.deal_valid()) row[10] = text_value(pbn_deal(r.deal));
  row[11] = text_or_empty(auction_text(records.auction(r)));
  result_columns(r.result, r.vulnerable, &row[12]);
  row[16].kind = ColumnValue::Kind::kFloat;
  row[16].real = r.imps == 0 ? 0.0f : r.imps;  // no "-0" for a board of no IMPs
  row[17] = text_or_empty(as_utf8(records.lead(index)));
  if (r.deal_valid()) {
    // The player, the partner, the left-hand and the right-hand opponent.
    static constexpr Role kRoles[4] = {kPlayer, kPartner, kLeftHandOpponent, kRightHandOpponent};
    for (int i = 0; i < 4; ++i) {
      row[18 + i] = integer_value(hand_facts(r.deal, (r.player_seat + kRoles[i]) % 4).hcp);
    }
  }
  if (r.room >= 0) result_columns(r.other, r.other_vulnerable, &row[22]);
}

void dd_row(const BoardDd& dd, DdRow& row) {
  row = DdRow();
  if (dd.tricks >= 0) row[0] = integer_value(dd.tricks);
  if (dd.after_lead >= 0) row[1] = integer_value(dd.after_lead);
  if (dd.has_par) row[2] = integer_value(dd.par_ns);
}

std::string column_text(const ColumnValue& value) {
  switch (value.kind) {
    case ColumnValue::Kind::kText: return value.text;
    case ColumnValue::Kind::kInteger:
      return value.text.empty() ? std::to_string(value.integer) : value.text;
    case ColumnValue::Kind::kFloat: {
      std::string text;
      append_json_float(text, value.real);
      return text == "null" ? std::string() : text;
    }
    default: return {};
  }
}

ExportFormat export_format_for_path(std::string_view path) {
  return ends_with_ignoring_ascii_case(path, ".pbn") ? ExportFormat::kPbn : ExportFormat::kCsv;
}

namespace {

// A CSV field: quoted, with its quotes doubled, when it holds a comma, a quote or a line end.
void append_csv_field(std::string& out, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void append_csv_header(std::string& out, bool double_dummy) {
  for (std::size_t i = 0; i < kBoardColumns.size(); ++i) {
    if (i > 0) out += ',';
    out += kBoardColumns[i];
  }
  if (double_dummy) {
    for (const char* column : kDdColumns) {
      out += ',';
      out += column;
    }
  }
  out += "\r\n";
}

// The row of record `index`; with `dd`, its double-dummy columns after the others.
void append_csv_row(std::string& out, const BoardRecords& records, std::uint32_t index,
                    BoardRow& row, const BoardDd* dd) {
  board_row(records, index, row);
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out += ',';
    append_csv_field(out, column_text(row[i]));
  }
  if (dd) {
    DdRow extra;
    dd_row(*dd, extra);
    for (const ColumnValue& value : extra) {
      out += ',';
      out += column_text(value);
    }
  }
  out += "\r\n";
}

// A PBN tag: its value quoted, a quote or a backslash in it escaped with a backslash.
void append_tag(std::string& out, const char* tag, std::string_view value) {
  out += '[';
  out += tag;
  out += " \"";
  for (const char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += "\"]\r\n";
}

// A call as PBN writes it: "Pass", "X", "XX", "1C" .. "7NT".
std::string pbn_call(CallIndex index) {
  if (index == kPassIndex) return "Pass";
  if (index == kDoubleIndex) return "X";
  if (index == kRedoubleIndex) return "XX";
  std::string name(call_name(index));
  if (!name.empty() && name.back() == 'N') name += 'T';
  return name;
}

std::string pbn_contract(const TableResult& result) {
  if (result.kind == TableResult::Kind::kPassedOut) return "Pass";
  if (!result.is_contract()) return "?";
  std::string text{static_cast<char>('0' + result.level)};
  text += result.strain == 'N' ? std::string("NT") : std::string(1, result.strain);
  if (result.doubled >= 1) text += 'X';
  if (result.doubled == 2) text += 'X';
  return text;
}

// The hands clockwise from `first`.
std::string pbn_deal_from(const Deal& deal, Seat first) {
  std::string text{kSeatLetters[first], ':'};
  for (int i = 0; i < 4; ++i) {
    if (i > 0) text += ' ';
    text += pbn_hand(deal, (first + i) % 4);
  }
  return text;
}

void append_auction(std::string& out, const BoardRecords& records, std::uint32_t index) {
  const BoardRecord& r = records.boards[index];
  append_tag(out, "Auction", std::string(1, kSeatLetters[r.dealer]));
  const std::string_view calls = records.auction(r);
  const auto explained = records.explanations_of(index);
  std::vector<std::string> notes;
  std::size_t e = 0;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const auto call = static_cast<std::uint8_t>(calls[i]);
    out += pbn_call(call & RecordCall::kIndexMask);
    while (e < explained.size() && explained[e].first < i) ++e;
    const bool has_text = e < explained.size() && explained[e].first == i;
    // An alerted call, and one explained, get a note: its explanation, or that it was alerted.
    if (has_text || (call & RecordCall::kAlerted)) {
      std::string note = has_text ? as_utf8(explained[e].second) : std::string();
      if (note.empty()) note = "alerted";
      notes.push_back(std::move(note));
      out += " =";
      out += std::to_string(notes.size());
      out += '=';
    }
    out += (i + 1) % 4 == 0 || i + 1 == calls.size() ? "\r\n" : " ";
  }
  for (std::size_t n = 0; n < notes.size(); ++n) {
    append_tag(out, "Note", std::to_string(n + 1) + ":" + notes[n]);
  }
}

// The play, a trick a line, each line's cards in the seats' order from the opening leader;
// a trick whose cards do not come from four hands ends it.
void append_play(std::string& out, const BoardRecords& records, const BoardRecord& r,
                 std::uint32_t index) {
  const Seat leader = (r.result.declarer + 1) % 4;
  append_tag(out, "Play", std::string(1, kSeatLetters[leader]));
  const std::string_view played = records.cards_played(index);
  std::size_t tricks = 0;
  for (std::size_t t = 0; t * 4 < played.size(); ++t) {
    std::string cards[4] = {"-", "-", "-", "-"};
    bool whole = true;
    for (std::size_t j = t * 4; j < t * 4 + 4 && j < played.size(); ++j) {
      const auto card = static_cast<Card>(played[j]);
      const int column = (r.deal.owner(card) - leader + 4) % 4;
      if (cards[column] != "-") whole = false;
      cards[column] = card_name(card);
    }
    if (!whole) break;
    out += cards[0] + ' ' + cards[1] + ' ' + cards[2] + ' ' + cards[3] + "\r\n";
    ++tricks;
    if (played.size() < t * 4 + 4) break;
  }
  if (tricks < 13 || played.size() < 52) out += "*\r\n";
}

// The double-dummy tags of PBN: DoubleDummyTricks, the tricks as a hexadecimal digit each, by
// declarer North, South, East, West and within each no trump, spades, hearts, diamonds, clubs;
// OptimumScore, the par from North-South's side.
void append_dd_tags(std::string& out, const BoardDd& dd, const DdResults& results) {
  if (dd.table != BoardDd::kNoTable) {
    static constexpr Seat kOrder[4] = {kNorth, kSouth, kEast, kWest};
    static constexpr int kStrains[5] = {4, 0, 1, 2, 3};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string tricks;
    for (const Seat seat : kOrder) {
      for (const int strain : kStrains) tricks += kHex[results.tables[dd.table][strain][seat] & 15];
    }
    append_tag(out, "DoubleDummyTricks", tricks);
  }
  if (dd.has_par) append_tag(out, "OptimumScore", "NS " + std::to_string(dd.par_ns));
}

void append_pbn_game(std::string& out, const BoardRecords& records, std::uint32_t index,
                     const DdResults* dd) {
  const BoardRecord& r = records.boards[index];
  out += "\r\n";
  const std::string_view event = records.file_event(records.file_of(index));
  append_tag(out, "Event", event.empty() ? std::string("?") : as_utf8(event));
  append_tag(out, "Site", "?");
  append_tag(out, "Date", "?");
  const std::string_view board = records.board_number(r);
  append_tag(out, "Board", board.empty() ? std::string_view("?") : board);
  static constexpr Seat kTagSeats[4] = {kWest, kNorth, kEast, kSouth};
  static constexpr const char* kTagNames[4] = {"West", "North", "East", "South"};
  for (int i = 0; i < 4; ++i) append_tag(out, kTagNames[i], as_utf8(records.name(r, kTagSeats[i])));
  const bool has_dealer = r.dealer >= 0 && r.dealer < 4;
  append_tag(out, "Dealer", has_dealer ? std::string(1, kSeatLetters[r.dealer]) : "?");
  append_tag(out, "Vulnerable", vulnerable_word(r.vulnerable));
  append_tag(out, "Deal",
             r.deal_valid() ? pbn_deal_from(r.deal, has_dealer ? r.dealer : kNorth) : "?");
  append_tag(out, "Scoring", "IMP");
  const TableResult& result = r.result;
  const bool passed_out = result.kind == TableResult::Kind::kPassedOut;
  append_tag(out, "Declarer",
             passed_out             ? ""
             : result.is_contract() ? std::string(1, kSeatLetters[result.declarer])
                                    : "?");
  append_tag(out, "Contract", pbn_contract(result));
  append_tag(out, "Result",
             passed_out           ? ""
             : result.tricks >= 0 ? std::to_string(result.tricks)
                                  : "?");
  if (r.room >= 0) append_tag(out, "Room", r.room == 0 ? "Open" : "Closed");
  if (dd) append_dd_tags(out, dd->boards[index], *dd);
  if (has_dealer) append_auction(out, records, index);
  if (result.is_contract() && r.deal_valid() && !records.cards_played(index).empty()) {
    append_play(out, records, r, index);
  }
}

}  // namespace

BoardExport::BoardExport(ExportFormat format, OutputFile& out, bool double_dummy)
    : format_(format), double_dummy_(double_dummy), out_(out) {
  std::string head;
  if (format_ == ExportFormat::kPbn) {
    head = "% PBN 2.1\r\n% EXPORT\r\n%Creator: dravenor\r\n";
  } else {
    append_csv_header(head, double_dummy_);
  }
  out_.write(head);
}

void BoardExport::add(const BoardRecords& records, const DdResults* dd) {
  std::string text;
  BoardRow row;
  const auto n = static_cast<std::uint32_t>(records.boards.size());
  // The analysis of every record, where the export shows it.
  if (!double_dummy_ || (dd && dd->boards.size() != n)) dd = nullptr;
  static const BoardDd kNone;
  for (std::uint32_t index = 0; index < n; ++index) {
    if (format_ == ExportFormat::kPbn) {
      append_pbn_game(text, records, index, dd);
    } else {
      const BoardDd* board_dd = dd ? &dd->boards[index] : double_dummy_ ? &kNone : nullptr;
      append_csv_row(text, records, index, row, board_dd);
    }
    if (text.size() >= 64 * 1024) {
      out_.write(text);
      text.clear();
    }
  }
  out_.write(text);
}

}  // namespace dravenor
