#include "board_export.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "ascii.h"
#include "text_encoding.h"

namespace dravenor {

namespace {

constexpr char kSeatLetters[] = "NESW";

// The setters fill a row's values in place, so that a row used for record after record keeps
// its texts' storage.
void set_empty(ColumnValue& v) {
  v.kind = ColumnValue::Kind::kEmpty;
  v.text.clear();
}

void set_text(ColumnValue& v, std::string_view text) {
  v.kind = ColumnValue::Kind::kText;
  v.text.assign(text);
}

void set_text_or_empty(ColumnValue& v, std::string_view text) {
  if (text.empty()) return set_empty(v);
  set_text(v, text);
}

// `text` taken as as_utf8 takes it.
void set_utf8_or_empty(ColumnValue& v, std::string_view text) {
  if (text.empty() || is_valid_utf8(text)) return set_text_or_empty(v, text);
  set_text(v, as_utf8(text));
}

void set_integer(ColumnValue& v, std::int64_t n) {
  v.kind = ColumnValue::Kind::kInteger;
  v.text.clear();
  v.integer = n;
}

void set_seat(ColumnValue& v, int seat) {
  if (seat < 0 || seat >= 4) return set_empty(v);
  v.kind = ColumnValue::Kind::kText;
  v.text.assign(1, kSeatLetters[seat]);
}

// The calls as the report names them, space-separated, an alerted one followed by '!'.
void set_auction(ColumnValue& v, std::string_view calls) {
  if (calls.empty()) return set_empty(v);
  v.kind = ColumnValue::Kind::kText;
  std::string& text = v.text;
  text.clear();
  for (const char c : calls) {
    const auto call = static_cast<std::uint8_t>(c);
    if (!text.empty()) text += ' ';
    text += call_name(call & RecordCall::kIndexMask);
    if (call & RecordCall::kAlerted) text += '!';
  }
}

// A board number of digits: as a number, which the CSV writes as the digits were written ("007");
// one too long for a number, as its text.
void set_board(ColumnValue& v, std::string_view digits) {
  if (digits.empty()) return set_empty(v);
  if (digits.size() > 9) return set_text(v, digits);
  std::int64_t n = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), n);
  set_integer(v, n);
  v.text = digits;
}

void set_contract(ColumnValue& v, const TableResult& result) {
  if (result.kind == TableResult::Kind::kPassedOut) return set_text(v, "Pass");
  if (result.kind != TableResult::Kind::kContract) return set_empty(v);
  // As contract_text writes it.
  const char text[4] = {static_cast<char>('0' + result.level), result.strain, 'X', 'X'};
  const std::size_t doubles = result.doubled == 2 ? 2 : result.doubled >= 1 ? 1 : 0;
  set_text(v, std::string_view(text, 2 + doubles));
}

void result_columns(const TableResult& result, Vulnerable vulnerable, ColumnValue* out) {
  set_contract(out[0], result);
  if (result.is_contract()) {
    set_seat(out[1], result.declarer);
  } else {
    set_empty(out[1]);
  }
  if (result.tricks >= 0) {
    set_integer(out[2], result.tricks);
  } else {
    set_empty(out[2]);
  }
  const auto score = result.score_ns(vulnerability_of(vulnerable));
  if (score) {
    set_integer(out[3], *score);
  } else {
    set_empty(out[3]);
  }
}

}  // namespace

void board_row(const BoardRecords& records, std::uint32_t index, BoardRow& row) {
  const BoardRecord& r = records.boards[index];
  set_utf8_or_empty(row[0], records.file_name(records.file_of(index)));
  if (row[0].kind == ColumnValue::Kind::kEmpty) set_text(row[0], "");
  set_board(row[1], records.board_number(r));
  if (r.room == 0 || r.room == 1) {
    set_text(row[2], r.room == 0 ? "open" : "closed");
  } else {
    set_empty(row[2]);
  }
  set_seat(row[3], r.dealer);
  set_text(row[4], vulnerable_word(r.vulnerable));
  for (Seat s = kNorth; s <= kWest; ++s) set_utf8_or_empty(row[5 + s], records.name(r, s));
  set_seat(row[9], r.player_seat);
  if (r.deal_valid()) {
    row[10].kind = ColumnValue::Kind::kText;
    row[10].text.clear();
    append_pbn_deal(row[10].text, r.deal);
  } else {
    set_empty(row[10]);
  }
  set_auction(row[11], records.auction(r));
  result_columns(r.result, r.vulnerable, &row[12]);
  set_empty(row[16]);
  row[16].kind = ColumnValue::Kind::kFloat;
  row[16].real = r.imps == 0 ? 0.0f : r.imps;  // no "-0" for a board of no IMPs
  set_utf8_or_empty(row[17], records.lead(index));
  if (r.deal_valid()) {
    // The player, the partner, the left-hand and the right-hand opponent.
    static constexpr Role kRoles[4] = {kPlayer, kPartner, kLeftHandOpponent, kRightHandOpponent};
    const std::array<std::uint8_t, 4> points = high_card_points(r.deal);
    for (int i = 0; i < 4; ++i) set_integer(row[18 + i], points[(r.player_seat + kRoles[i]) % 4]);
  } else {
    for (int i = 0; i < 4; ++i) set_empty(row[18 + i]);
  }
  if (r.room >= 0) {
    result_columns(r.other, r.other_vulnerable, &row[22]);
  } else {
    for (int i = 22; i < 26; ++i) set_empty(row[i]);
  }
}

namespace {

// Appends the text of a value as column_text gives it.
void append_column(std::string& out, const ColumnValue& value) {
  switch (value.kind) {
    case ColumnValue::Kind::kText: out += value.text; return;
    case ColumnValue::Kind::kInteger:
      if (!value.text.empty()) {
        out += value.text;
      } else {
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, value.integer);
        out.append(digits, static_cast<std::size_t>(r.ptr - digits));
      }
      return;
    case ColumnValue::Kind::kFloat: {
      const std::size_t at = out.size();
      append_json_float(out, value.real);
      if (std::string_view(out).substr(at) == "null") out.resize(at);
      return;
    }
    default: return;
  }
}

}  // namespace

void dd_row(const BoardDd& dd, DdRow& row) {
  for (ColumnValue& v : row) set_empty(v);
  if (dd.tricks >= 0) set_integer(row[0], dd.tricks);
  if (dd.after_lead >= 0) set_integer(row[1], dd.after_lead);
  if (dd.has_par) set_integer(row[2], dd.par_ns);
}

std::string column_text(const ColumnValue& value) {
  std::string text;
  append_column(text, value);
  return text;
}

ExportFormat export_format_for_path(std::string_view path) {
  return ends_with_ignoring_ascii_case(path, ".pbn") ? ExportFormat::kPbn : ExportFormat::kCsv;
}

namespace {

// A CSV field: quoted, with its quotes doubled, when it holds a comma, a quote or a line end.
// Only texts can: numbers are written as they are.
void append_csv_field(std::string& out, const ColumnValue& value) {
  const std::string& text = value.text;
  const auto special = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; };
  if (value.kind != ColumnValue::Kind::kText || std::none_of(text.begin(), text.end(), special)) {
    append_column(out, value);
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
                    BoardRow& row, const BoardDd* dd = nullptr) {
  board_row(records, index, row);
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i > 0) out += ',';
    append_csv_field(out, row[i]);
  }
  if (dd) {
    DdRow extra;
    dd_row(*dd, extra);
    for (const ColumnValue& value : extra) {
      out += ',';
      append_csv_field(out, value);
    }
  }
  out += "\r\n";
}

// A PBN tag: its value quoted, a quote or a backslash in it escaped with a backslash.
void append_tag(std::string& out, std::string_view tag, std::string_view value) {
  const auto plain = [](char c) { return c != '"' && c != '\\'; };
  if (tag.size() + value.size() <= 200 && std::all_of(value.begin(), value.end(), plain)) {
    // Put together whole and appended once.
    char text[200 + 7];
    char* p = text;
    *p++ = '[';
    p = std::copy(tag.begin(), tag.end(), p);
    *p++ = ' ';
    *p++ = '"';
    p = std::copy(value.begin(), value.end(), p);
    std::memcpy(p, "\"]\r\n", 4);
    out.append(text, static_cast<std::size_t>(p + 4 - text));
    return;
  }
  out += '[';
  out += tag;
  out += " \"";
  if (std::all_of(value.begin(), value.end(), plain)) {
    out += value;
  } else {
    for (const char c : value) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
  }
  out += "\"]\r\n";
}

// The same for a text from a file, taken as as_utf8 takes it.
void append_text_tag(std::string& out, std::string_view tag, std::string_view value) {
  if (is_valid_utf8(value)) return append_tag(out, tag, value);
  append_tag(out, tag, as_utf8(value));
}

std::string_view seat_letter(int seat) { return std::string_view(&kSeatLetters[seat & 3], 1); }

// A call as PBN writes it: "Pass", "X", "XX", "1C" .. "7NT".
std::string_view pbn_call(CallIndex index) {
  static constexpr std::string_view kCalls[kNumCalls] = {
      "1C", "1D",  "1H", "1S",  "1NT", "2C", "2D",  "2H", "2S",  "2NT",  "3C", "3D",  "3H",
      "3S", "3NT", "4C", "4D",  "4H",  "4S", "4NT", "5C", "5D",  "5H",   "5S", "5NT", "6C",
      "6D", "6H",  "6S", "6NT", "7C",  "7D", "7H",  "7S", "7NT", "Pass", "X",  "XX"};
  return index >= 0 && index < kNumCalls ? kCalls[index] : std::string_view();
}

// The contract as a PBN Contract tag gives it, into `text`; its length.
std::size_t pbn_contract(const TableResult& result, char* text) {
  if (result.kind == TableResult::Kind::kPassedOut) {
    std::memcpy(text, "Pass", 4);
    return 4;
  }
  if (!result.is_contract()) {
    text[0] = '?';
    return 1;
  }
  std::size_t n = 0;
  text[n++] = static_cast<char>('0' + result.level);
  text[n++] = result.strain;
  if (result.strain == 'N') text[n++] = 'T';
  if (result.doubled >= 1) text[n++] = 'X';
  if (result.doubled == 2) text[n++] = 'X';
  return n;
}

void append_auction(std::string& out, const BoardRecords& records, std::uint32_t index) {
  const BoardRecord& r = records.boards[index];
  append_tag(out, "Auction", seat_letter(r.dealer));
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
  append_tag(out, "Play", seat_letter(leader));
  const std::string_view played = records.cards_played(index);
  std::size_t tricks = 0;
  for (std::size_t t = 0; t * 4 < played.size(); ++t) {
    // Each seat's card of the trick (card_name's two letters, none for no card), "-" for a seat
    // that played none.
    char cards[4][2];
    int length[4] = {-1, -1, -1, -1};  // -1: no card yet
    bool whole = true;
    for (std::size_t j = t * 4; j < t * 4 + 4 && j < played.size(); ++j) {
      const auto card = static_cast<Card>(played[j]);
      const int column = (r.deal.owner(card) - leader + 4) % 4;
      if (length[column] >= 0) whole = false;
      length[column] = card < 52 ? 2 : 0;
      if (card < 52) {
        cards[column][0] = kSuitLetters[suit_of(card)];
        cards[column][1] = kRankLetters[card % 13];
      }
    }
    if (!whole) break;
    char line[4 * 3 + 2];
    char* p = line;
    for (int c = 0; c < 4; ++c) {
      if (c > 0) *p++ = ' ';
      if (length[c] < 0) {
        *p++ = '-';
      } else {
        p = std::copy(cards[c], cards[c] + length[c], p);
      }
    }
    *p++ = '\r';
    *p++ = '\n';
    out.append(line, static_cast<std::size_t>(p - line));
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
    char tricks[20];
    std::size_t n = 0;
    for (const Seat seat : kOrder) {
      for (const int strain : kStrains)
        tricks[n++] = kHex[results.tables[dd.table][strain][seat] & 15];
    }
    append_tag(out, "DoubleDummyTricks", std::string_view(tricks, n));
  }
  if (dd.has_par) append_tag(out, "OptimumScore", "NS " + std::to_string(dd.par_ns));
}

void append_pbn_game(std::string& out, const BoardRecords& records, std::uint32_t index,
                     const DdResults* dd = nullptr) {
  const BoardRecord& r = records.boards[index];
  out += "\r\n";
  const std::string_view event = records.file_event(records.file_of(index));
  if (event.empty()) {
    append_tag(out, "Event", "?");
  } else {
    append_text_tag(out, "Event", event);
  }
  out += "[Site \"?\"]\r\n[Date \"?\"]\r\n";
  const std::string_view board = records.board_number(r);
  append_tag(out, "Board", board.empty() ? std::string_view("?") : board);
  static constexpr Seat kTagSeats[4] = {kWest, kNorth, kEast, kSouth};
  static constexpr const char* kTagNames[4] = {"West", "North", "East", "South"};
  for (int i = 0; i < 4; ++i) append_text_tag(out, kTagNames[i], records.name(r, kTagSeats[i]));
  const bool has_dealer = r.dealer >= 0;  // a record holds -1 or a seat
  append_tag(out, "Dealer", has_dealer ? seat_letter(r.dealer) : "?");
  append_tag(out, "Vulnerable", vulnerable_word(r.vulnerable));
  if (r.deal_valid()) {
    // A deal's text holds neither quotes nor backslashes.
    out += "[Deal \"";
    append_pbn_deal(out, r.deal, has_dealer ? r.dealer : kNorth);
    out += "\"]\r\n";
  } else {
    append_tag(out, "Deal", "?");
  }
  out += "[Scoring \"IMP\"]\r\n";
  const TableResult& result = r.result;
  const bool passed_out = result.kind == TableResult::Kind::kPassedOut;
  append_tag(out, "Declarer",
             passed_out             ? ""
             : result.is_contract() ? seat_letter(result.declarer)
                                    : "?");
  char contract[8];
  append_tag(out, "Contract", std::string_view(contract, pbn_contract(result, contract)));
  char tricks[8];
  std::string_view tricks_text = passed_out ? "" : "?";
  if (!passed_out && result.tricks >= 0) {
    const auto end = std::to_chars(tricks, tricks + sizeof tricks, int{result.tricks}).ptr;
    tricks_text = std::string_view(tricks, static_cast<std::size_t>(end - tricks));
  }
  append_tag(out, "Result", tricks_text);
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

void append_export(ExportFormat format, const BoardRecords& records, std::string& out) {
  BoardRow row;
  const auto n = static_cast<std::uint32_t>(records.boards.size());
  for (std::uint32_t index = 0; index < n; ++index) {
    if (format == ExportFormat::kPbn) {
      append_pbn_game(out, records, index);
    } else {
      append_csv_row(out, records, index, row);
    }
  }
}

void BoardExport::add(const BoardRecords& records, const DdResults* dd) {
  if (!double_dummy_) {
    std::string text;
    append_export(format_, records, text);
    out_.write(text);
    return;
  }
  // With the double-dummy columns, each record's analysis (none where `dd` has none).
  const auto n = static_cast<std::uint32_t>(records.boards.size());
  if (dd && dd->boards.size() != n) dd = nullptr;
  static const BoardDd kNone;
  std::string text;
  BoardRow row;
  for (std::uint32_t index = 0; index < n; ++index) {
    if (format_ == ExportFormat::kPbn) {
      append_pbn_game(text, records, index, dd);
    } else {
      append_csv_row(text, records, index, row, dd ? &dd->boards[index] : &kNone);
    }
    if (text.size() >= 64 * 1024) {
      out_.write(text);
      text.clear();
    }
  }
  out_.write(text);
}

}  // namespace dravenor
