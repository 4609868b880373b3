#include "board_export.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "ascii.h"
#include "format.h"
#include "text_encoding.h"

namespace dravenor {

namespace {

constexpr char kSeatLetters[] = "NESW";

// The columns of record `index`, in the export's order, given to `out`: empty() for a column
// without a value; text() for a text that is UTF-8 and holds no comma, quote or line end;
// letter() for a text of one such letter; file_text() for a text from a file (made UTF-8 as as_utf8
// makes it, and of any characters); file_name() for the file's path, names() for the four
// players' names, each a file_text() in the seats' order; integer(); board() for a board number's
// digits; real(); deal() and auction(). Both the rows of board_row and the CSV rows are made from
// it, so that they cannot differ.
template <typename Columns>
void board_columns(const BoardRecords& records, std::uint32_t index, Columns& out) {
  const BoardRecord& r = records.boards[index];
  const auto seat = [&out](int s) {
    if (s < 0 || s >= 4) return out.empty();
    out.letter(kSeatLetters[s]);
  };
  // The contract as contract_text writes it, its declarer, its tricks and its score.
  const auto result_columns = [&out, &seat](const TableResult& result, Vulnerable vulnerable) {
    if (result.kind == TableResult::Kind::kPassedOut) {
      out.text("Pass");
    } else if (result.kind != TableResult::Kind::kContract) {
      out.empty();
    } else {
      const char text[4] = {static_cast<char>('0' + result.level), result.strain, 'X', 'X'};
      const std::size_t doubles = result.doubled == 2 ? 2 : result.doubled >= 1 ? 1 : 0;
      out.text(std::string_view(text, 2 + doubles));
    }
    if (result.is_contract()) {
      seat(result.declarer);
    } else {
      out.empty();
    }
    if (result.tricks >= 0) {
      out.integer(result.tricks);
    } else {
      out.empty();
    }
    const auto score = result.score_ns(vulnerability_of(vulnerable));
    if (score) {
      out.integer(*score);
    } else {
      out.empty();
    }
  };
  out.file_name(records.file_name(records.file_of(index)));
  out.board(records.board_number(r));
  if (r.room == 0 || r.room == 1) {
    out.text(r.room == 0 ? "open" : "closed");
  } else {
    out.empty();
  }
  seat(r.dealer);
  out.text(vulnerable_word(r.vulnerable));
  out.names(records, r);
  seat(r.player_seat);
  if (r.deal_valid()) {
    out.deal(r.deal);
  } else {
    out.empty();
  }
  out.auction(records.auction(r));
  result_columns(r.result, r.vulnerable);
  out.real(r.imps == 0 ? 0.0f : r.imps);  // no "-0" for a board of no IMPs
  out.file_text(records.lead(index));
  if (r.deal_valid()) {
    // The player, the partner, the left-hand and the right-hand opponent.
    static constexpr Role kRoles[4] = {kPlayer, kPartner, kLeftHandOpponent, kRightHandOpponent};
    const std::array<std::uint8_t, 4> points = high_card_points(r.deal);
    for (int i = 0; i < 4; ++i) out.integer(points[(r.player_seat + kRoles[i]) % 4]);
  } else {
    for (int i = 0; i < 4; ++i) out.empty();
  }
  if (r.room >= 0) {
    result_columns(r.other, r.other_vulnerable);
  } else {
    for (int i = 0; i < 4; ++i) out.empty();
  }
}

// The calls as the report names them, space-separated, an alerted one followed by '!'.
template <typename Text>
void append_auction_names(Text& text, std::string_view calls) {
  bool first = true;
  for (const char c : calls) {
    const auto call = static_cast<std::uint8_t>(c);
    if (!first) text += ' ';
    first = false;
    text += call_name(call & RecordCall::kIndexMask);
    if (call & RecordCall::kAlerted) text += '!';
  }
}

// Fills a row's values in place, so that a row used for record after record keeps its texts'
// storage.
class RowFiller {
 public:
  explicit RowFiller(BoardRow& row) : row_(row) {}

  void empty() {
    ColumnValue& v = next();
    v.kind = ColumnValue::Kind::kEmpty;
    v.text.clear();
  }
  void text(std::string_view text) {
    ColumnValue& v = next();
    v.kind = ColumnValue::Kind::kText;
    v.text.assign(text);
  }
  void letter(char c) {
    ColumnValue& v = next();
    v.kind = ColumnValue::Kind::kText;
    v.text.assign(1, c);
  }
  void file_text(std::string_view text) {
    if (text.empty()) return empty();
    if (is_valid_utf8(text)) return this->text(text);
    this->text(as_utf8(text));
  }
  void names(const BoardRecords& records, const BoardRecord& r) {
    for (Seat s = kNorth; s <= kWest; ++s) file_text(records.name(r, s));
  }
  // A path is never empty in a row: a file without one has "".
  void file_name(std::string_view text) {
    file_text(text);
    if (row_[at_ - 1].kind == ColumnValue::Kind::kEmpty)
      row_[at_ - 1].kind = ColumnValue::Kind::kText;
  }
  void integer(std::int64_t n) {
    ColumnValue& v = next();
    v.kind = ColumnValue::Kind::kInteger;
    v.text.clear();
    v.integer = n;
  }
  // A board number of digits: as a number, which the CSV writes as the digits were written
  // ("007"); one too long for a number, as its text.
  void board(std::string_view digits) {
    if (digits.empty()) return empty();
    if (digits.size() > 9) return text(digits);
    std::int64_t n = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), n);
    integer(n);
    row_[at_ - 1].text = digits;
  }
  void real(float value) {
    ColumnValue& v = next();
    v.kind = ColumnValue::Kind::kFloat;
    v.text.clear();
    v.real = value;
  }
  void deal(const Deal& deal) {
    ColumnValue& v = next();
    v.kind = ColumnValue::Kind::kText;
    v.text.clear();
    append_pbn_deal(v.text, deal);
  }
  void auction(std::string_view calls) {
    if (calls.empty()) return empty();
    ColumnValue& v = next();
    v.kind = ColumnValue::Kind::kText;
    v.text.clear();
    append_auction_names(v.text, calls);
  }

 private:
  ColumnValue& next() { return row_[at_++]; }
  BoardRow& row_;
  std::size_t at_ = 0;
};

}  // namespace

void board_row(const BoardRecords& records, std::uint32_t index, BoardRow& row) {
  RowFiller filler(row);
  board_columns(records, index, filler);
}

namespace {

// A float as the export writes it: the shortest form that reads back, nothing when not finite.
void append_float(std::string& out, float value) {
  if (std::isfinite(value)) append_json_float(out, value);
}

// Appends the text of a value as column_text gives it.
void append_column(std::string& out, const ColumnValue& value) {
  switch (value.kind) {
    case ColumnValue::Kind::kText: out += value.text; return;
    case ColumnValue::Kind::kInteger:
      if (!value.text.empty()) {
        out += value.text;
      } else {
        append_int(out, value.integer);
      }
      return;
    case ColumnValue::Kind::kFloat: append_float(out, value.real); return;
    default: return;
  }
}

}  // namespace

void dd_row(const BoardDd& dd, DdRow& row) {
  const auto set = [](ColumnValue& v, bool known, std::int64_t n) {
    v.kind = known ? ColumnValue::Kind::kInteger : ColumnValue::Kind::kEmpty;
    v.text.clear();
    v.integer = known ? n : 0;
  };
  set(row[0], dd.tricks >= 0, dd.tricks);
  set(row[1], dd.after_lead >= 0, dd.after_lead);
  set(row[2], dd.has_par, dd.par_ns);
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

// Copies `size` bytes of `piece` to `to`; the end of the copy. Most of the export's pieces are a
// few bytes (a tag's name, a value, a separator): copied as two words that may overlap, without
// the library's call and its choice of a copy by size.
inline char* put_piece(char* to, const char* piece, std::size_t size) {
  if (size >= 8 && size <= 16) {
    std::uint64_t head, tail;
    std::memcpy(&head, piece, 8);
    std::memcpy(&tail, piece + size - 8, 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + size - 8, &tail, 8);
  } else if (size >= 4 && size < 8) {
    std::uint32_t head, tail;
    std::memcpy(&head, piece, 4);
    std::memcpy(&tail, piece + size - 4, 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + size - 4, &tail, 4);
  } else if (size > 16) {
    std::memcpy(to, piece, size);
  } else if (size > 0) {
    // One to three bytes: the first, the middle and the last, some of them the same.
    to[0] = piece[0];
    to[size / 2] = piece[size / 2];
    to[size - 1] = piece[size - 1];
  }
  return to + size;
}

// The export's text, put together in a buffer of its own and appended to the text a couple of
// kilobytes at a time: a PBN game is some forty pieces and a CSV row some thirty, and each
// appended to a string on its own cost more than copying it. What is written is in the text once
// flushed.
class ExportText {
 public:
  // The most room() gives.
  static constexpr std::size_t kRoom = 2048;

  explicit ExportText(std::string& out) : out_(out) {}
  ExportText(const ExportText&) = delete;
  ExportText& operator=(const ExportText&) = delete;

  ExportText& operator+=(std::string_view piece) {
    append(piece.data(), piece.size());
    return *this;
  }
  ExportText& operator+=(char c) {
    if (n_ == kRoom) flush();
    buffer_[n_++] = c;
    return *this;
  }
  void append(const char* piece, std::size_t size) {
    if (size > kRoom - n_) {
      flush();
      if (size > kRoom) {
        out_.append(piece, size);
        return;
      }
    }
    put_piece(buffer_ + n_, piece, size);
    n_ += size;
  }
  // Where `most` bytes (at most kRoom) may be written; wrote() then says where they end.
  char* room(std::size_t most) {
    if (most > kRoom - n_) flush();
    return buffer_ + n_;
  }
  void wrote(const char* end) { n_ = static_cast<std::size_t>(end - buffer_); }
  // The export's text, with everything written so far.
  std::string& text() {
    flush();
    return out_;
  }
  void flush() {
    out_.append(buffer_, n_);
    n_ = 0;
  }

 private:
  std::string& out_;
  std::size_t n_ = 0;
  char buffer_[kRoom];
};

// The calls as append_auction_names names them, into the export's buffer in one go: a call is
// at most two letters, and with its space and its alert mark four bytes.
void append_auction_names(ExportText& text, std::string_view calls) {
  constexpr std::size_t kMostBytes = 4;
  if (calls.size() > ExportText::kRoom / kMostBytes) {
    append_auction_names<ExportText>(text, calls);
    return;
  }
  char* p = text.room(calls.size() * kMostBytes);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const auto call = static_cast<std::uint8_t>(calls[i]);
    *p = ' ';
    p += i > 0;
    const std::string_view name = call_name(call & RecordCall::kIndexMask);
    if (!name.empty()) {
      p[0] = name[0];
      p[1] = name[name.size() - 1];
      p += name.size();
    }
    *p = '!';
    p += (call & RecordCall::kAlerted) != 0;
  }
  text.wrote(p);
}

// Whether `text` holds a comma, a quote or a line end. Those are all below '-', as few of a name's
// or a path's characters are: eight characters are looked at a time, and only where one of them
// is below '-' one by one.
bool needs_quotes(std::string_view text) {
  const auto special = [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; };
  const char* p = text.data();
  const char* const end = p + text.size();
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  for (; end - p >= 8; p += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, p, 8);
    // Not zero where a byte is below '-' (a byte of 0x80 and above is not).
    if (((eight - kOnes * '-') & ~eight & (kOnes << 7)) == 0) continue;
    if (std::any_of(p, p + 8, special)) return true;
  }
  return std::any_of(p, end, special);
}

// A text as a CSV field: quoted, with its quotes doubled, when it holds a comma, a quote or a
// line end.
template <typename Text>
void append_csv_text(Text& out, std::string_view text) {
  if (!needs_quotes(text)) {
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

// A value as a CSV field. Only texts may need quotes: numbers are written as they are.
void append_csv_field(std::string& out, const ColumnValue& value) {
  if (value.kind == ColumnValue::Kind::kText) return append_csv_text(out, value.text);
  append_column(out, value);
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

// A text made from a text of the records, kept while it is made from the same one. The records
// do not change while an export is made of them, so their text is known by where it lies.
class MadeText {
 public:
  std::string text;

  // Whether `text` was made from `from`; where not, it is emptied, to be made from it.
  bool made_from(std::string_view from) {
    if (made_ && from.data() == from_ && from.size() == size_) return true;
    made_ = true;
    from_ = from.data();
    size_ = from.size();
    text.clear();
    return false;
  }

 private:
  bool made_ = false;
  const char* from_ = nullptr;
  std::size_t size_ = 0;
};

// What the rows or games of a file repeat, made once over one append_export: the file's path or
// event while its records follow each other, and a table's names while its boards do (most
// tables play a few boards in a row).
struct RepeatedTexts {
  static constexpr std::uint32_t kNone = UINT32_MAX;
  MadeText file;                // the path's CSV field, or the PBN event's tags
  std::uint32_t table = kNone;  // the table `names` were made for
  std::string names;
};

// Writes the columns of board_columns as a CSV row's fields.
class CsvColumns {
 public:
  CsvColumns(ExportText& out, RepeatedTexts& repeated) : out_(out), repeated_(repeated) {}

  void empty() { separate(); }
  void text(std::string_view text) {
    separate();
    out_ += text;
  }
  void letter(char c) {
    separate();
    out_ += c;
  }
  void file_text(std::string_view text) {
    separate();
    put_file_text(out_, text);
  }
  void file_name(std::string_view text) {
    separate();
    MadeText& field = repeated_.file;
    if (!field.made_from(text)) put_file_text(field.text, text);
    out_ += field.text;
  }
  // The names are never the first columns: each field's comma comes with it.
  void names(const BoardRecords& records, const BoardRecord& r) {
    if (r.table != repeated_.table) {
      repeated_.names.clear();
      for (Seat s = kNorth; s <= kWest; ++s) {
        repeated_.names += ',';
        put_file_text(repeated_.names, records.name(r, s));
      }
      repeated_.table = r.table;
    }
    out_ += repeated_.names;
  }
  void integer(std::int64_t n) {
    separate();
    out_.wrote(put_int(out_.room(20), n));
  }
  void board(std::string_view digits) {
    separate();
    if (digits.size() > 9) return append_csv_text(out_, digits);
    out_ += digits;
  }
  // The shortest form that reads back, nothing when not finite.
  void real(float value) {
    separate();
    if (std::isfinite(value)) out_.wrote(put_json_float(out_.room(kMostJsonFloatBytes), value));
  }
  void deal(const Deal& deal) {
    separate();
    out_.wrote(put_pbn_deal(out_.room(kMostPbnDealBytes), deal));
  }
  void auction(std::string_view calls) {
    separate();
    append_auction_names(out_, calls);
  }

 private:
  void separate() {
    if (!first_) out_ += ',';
    first_ = false;
  }
  template <typename Text>
  static void put_file_text(Text& out, std::string_view text) {
    if (text.empty()) return;
    if (is_valid_utf8(text)) return append_csv_text(out, text);
    append_csv_text(out, as_utf8(text));
  }
  ExportText& out_;
  RepeatedTexts& repeated_;
  bool first_ = true;
};

// The row of record `index`; with `dd`, its double-dummy columns after the others.
void append_csv_row(ExportText& out, RepeatedTexts& repeated, const BoardRecords& records,
                    std::uint32_t index, const BoardDd* dd = nullptr) {
  CsvColumns columns(out, repeated);
  board_columns(records, index, columns);
  if (dd) {
    DdRow extra;
    dd_row(*dd, extra);
    for (const ColumnValue& value : extra) {
      out += ',';
      append_csv_field(out.text(), value);
    }
  }
  out += "\r\n";
}

// A PBN tag: its value quoted, a quote or a backslash in it escaped with a backslash.
template <typename Text>
void append_tag(Text& out, std::string_view tag, std::string_view value) {
  const auto plain = [](char c) { return c != '"' && c != '\\'; };
  out += '[';
  out += tag;
  out += " \"";
  if (std::all_of(value.begin(), value.end(), plain)) {
    out += value;
  } else {
    for (const char c : value) {
      if (!plain(c)) out += '\\';
      out += c;
    }
  }
  out += "\"]\r\n";
}

// The same for a text from a file, taken as as_utf8 takes it.
template <typename Text>
void append_text_tag(Text& out, std::string_view tag, std::string_view value) {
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

void append_auction(ExportText& out, const BoardRecords& records, std::uint32_t index) {
  const BoardRecord& r = records.boards[index];
  const std::string_view calls = records.auction(r);
  const auto explained = records.explanations_of(index);
  // Mostly no call is alerted or explained: the tag and the calls are then written in one go,
  // a call in at most four letters and its space or line end.
  constexpr std::size_t kMostCallBytes = 6;
  constexpr std::size_t kTagBytes = 16;
  if (explained.empty() && calls.size() <= (ExportText::kRoom - kTagBytes) / kMostCallBytes &&
      std::none_of(calls.begin(), calls.end(), [](char c) {
        return (static_cast<std::uint8_t>(c) & RecordCall::kAlerted) != 0;
      })) {
    char* p = out.room(kTagBytes + calls.size() * kMostCallBytes);
    p = put_text(p, "[Auction \"");
    *p++ = kSeatLetters[r.dealer & 3];
    p = put_text(p, "\"]\r\n");
    for (std::size_t i = 0; i < calls.size(); ++i) {
      p = put_text(p, pbn_call(static_cast<std::uint8_t>(calls[i]) & RecordCall::kIndexMask));
      if ((i + 1) % 4 == 0 || i + 1 == calls.size()) {
        p = put_text(p, "\r\n");
      } else {
        *p++ = ' ';
      }
    }
    out.wrote(p);
    return;
  }
  append_tag(out, "Auction", seat_letter(r.dealer));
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
void append_play(ExportText& out, const BoardRecords& records, const BoardRecord& r,
                 std::uint32_t index) {
  const Seat leader = (r.result.declarer + 1) % 4;
  append_tag(out, "Play", seat_letter(leader));
  const std::string_view played = records.cards_played(index);
  // A card's two letters as they lie in memory.
  static constexpr auto kCardLetters = [] {
    std::array<std::uint16_t, 52> letters{};
    for (int card = 0; card < 52; ++card) {
      letters[card] = static_cast<std::uint16_t>(
          static_cast<unsigned char>(kSuitLetters[suit_of(static_cast<Card>(card))]) |
          (static_cast<unsigned char>(kRankLetters[card % 13]) << 8));
    }
    if constexpr (std::endian::native == std::endian::big) {
      for (auto& l : letters) l = static_cast<std::uint16_t>((l >> 8) | (l << 8));
    }
    return letters;
  }();
  std::size_t tricks = 0;
  for (std::size_t t = 0; t * 4 < played.size(); ++t) {
    if (played.size() - t * 4 >= 4) {
      // Most tricks: four cards, one from each hand, written in one go.
      std::uint16_t at[4];
      unsigned seats = 0;
      unsigned highest = 0;
      for (int j = 0; j < 4; ++j) {
        const auto card = static_cast<unsigned char>(played[t * 4 + j]);
        highest = std::max<unsigned>(highest, card);
        if (card >= 52) break;
        const int column = (r.deal.owner(static_cast<Card>(card)) - leader) & 3;
        seats |= 1u << column;
        at[column] = kCardLetters[card];
      }
      if (highest < 52 && seats == 0xF) {
        char* const p = out.room(13);
        for (int c = 0; c < 4; ++c) {
          std::memcpy(p + 3 * c, &at[c], 2);
          p[3 * c + 2] = ' ';
        }
        p[11] = '\r';
        p[12] = '\n';
        out.wrote(p + 13);
        ++tricks;
        continue;
      }
    }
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
    // Four cards, three spaces and the line end: 14 bytes at most.
    char* p = out.room(14);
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
    out.wrote(p);
    ++tricks;
    if (played.size() < t * 4 + 4) break;
  }
  if (tricks < 13 || played.size() < 52) out += "*\r\n";
}

// The double-dummy tags of PBN: DoubleDummyTricks, the tricks as a hexadecimal digit each, by
// declarer North, South, East, West and within each no trump, spades, hearts, diamonds, clubs;
// OptimumScore, the par from North-South's side.
void append_dd_tags(ExportText& out, const BoardDd& dd, const DdResults& results) {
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

void append_pbn_game(ExportText& out, RepeatedTexts& repeated, const BoardRecords& records,
                     std::uint32_t index, const DdResults* dd = nullptr) {
  const BoardRecord& r = records.boards[index];
  out += "\r\n";
  const std::string_view event = records.file_event(records.file_of(index));
  MadeText& tags = repeated.file;
  if (!tags.made_from(event)) {
    if (event.empty()) {
      append_tag(tags.text, "Event", "?");
    } else {
      append_text_tag(tags.text, "Event", event);
    }
    tags.text += "[Site \"?\"]\r\n[Date \"?\"]\r\n";
  }
  out += tags.text;
  const std::string_view board = records.board_number(r);
  append_tag(out, "Board", board.empty() ? std::string_view("?") : board);
  if (r.table != repeated.table) {
    static constexpr Seat kTagSeats[4] = {kWest, kNorth, kEast, kSouth};
    static constexpr const char* kTagNames[4] = {"West", "North", "East", "South"};
    repeated.names.clear();
    for (int i = 0; i < 4; ++i) {
      append_text_tag(repeated.names, kTagNames[i], records.name(r, kTagSeats[i]));
    }
    repeated.table = r.table;
  }
  out += repeated.names;
  // The tags from the dealer to the room, whose values hold neither quotes nor backslashes, in
  // one go.
  constexpr std::size_t kMostTagBytes = 160 + kMostPbnDealBytes;
  static_assert(kMostTagBytes <= ExportText::kRoom);
  const bool has_dealer = r.dealer >= 0;  // a record holds -1 or a seat
  const TableResult& result = r.result;
  const bool passed_out = result.kind == TableResult::Kind::kPassedOut;
  char* p = out.room(kMostTagBytes);
  p = put_text(p, "[Dealer \"");
  *p++ = has_dealer ? kSeatLetters[r.dealer & 3] : '?';
  p = put_text(p, "\"]\r\n[Vulnerable \"");
  p = put_text(p, vulnerable_word(r.vulnerable));
  p = put_text(p, "\"]\r\n[Deal \"");
  if (r.deal_valid()) {
    p = put_pbn_deal(p, r.deal, has_dealer ? r.dealer : kNorth);
  } else {
    *p++ = '?';
  }
  p = put_text(p, "\"]\r\n[Scoring \"IMP\"]\r\n[Declarer \"");
  if (!passed_out) *p++ = result.is_contract() ? kSeatLetters[result.declarer & 3] : '?';
  p = put_text(p, "\"]\r\n[Contract \"");
  p += pbn_contract(result, p);
  p = put_text(p, "\"]\r\n[Result \"");
  if (!passed_out && result.tricks >= 0) {
    p = std::to_chars(p, p + 8, int{result.tricks}).ptr;
  } else if (!passed_out) {
    *p++ = '?';
  }
  p = put_text(p, "\"]\r\n");
  if (r.room >= 0) {
    p = put_text(p, r.room == 0 ? std::string_view("[Room \"Open\"]\r\n")
                                : std::string_view("[Room \"Closed\"]\r\n"));
  }
  out.wrote(p);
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
  const auto n = static_cast<std::uint32_t>(records.boards.size());
  // Mostly in one allocation: a PBN game with its play takes some 530 bytes, a CSV row some 175.
  out.reserve(out.size() + std::size_t{n} * (format == ExportFormat::kPbn ? 640 : 200));
  RepeatedTexts repeated;
  if (format == ExportFormat::kPbn) {
    ExportText pbn(out);
    for (std::uint32_t index = 0; index < n; ++index)
      append_pbn_game(pbn, repeated, records, index);
    pbn.flush();
    return;
  }
  ExportText csv(out);
  for (std::uint32_t index = 0; index < n; ++index) append_csv_row(csv, repeated, records, index);
  csv.flush();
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
  RepeatedTexts repeated;
  for (std::uint32_t index = 0; index < n; ++index) {
    if (format_ == ExportFormat::kPbn) {
      ExportText pbn(text);
      append_pbn_game(pbn, repeated, records, index, dd);
      pbn.flush();
    } else {
      ExportText csv(text);
      append_csv_row(csv, repeated, records, index, dd ? &dd->boards[index] : &kNone);
      csv.flush();
    }
    if (text.size() >= 64 * 1024) {
      out_.write(text);
      text.clear();
    }
  }
  out_.write(text);
}

}  // namespace dravenor
