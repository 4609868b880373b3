#include "lin_file.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ascii.h"
#include "hand_file.h"
#include "lin_fields.h"
#include "numbers.h"

namespace dravenor {

namespace {

Status bad_line(const std::string& file_name, std::string message) {
  return Status::Error(Status::Code::kBadInput, file_name, std::move(message));
}

constexpr std::string_view kImpPairs = "IMP Pairs";

// The first '|' from `p` on before `end`, or `end`. Eight bytes are looked at a time: a field
// is mostly longer than a call to memchr is worth and shorter than its start-up.
const char* find_bar(const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kBars = kOnes * '|';
  if constexpr (std::endian::native == std::endian::little) {
    for (; end - p >= 8; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      const std::uint64_t x = word ^ kBars;  // a zero byte where a '|' stands
      // The lowest byte flagged is the first zero; flags above it may be false.
      const std::uint64_t found = (x - kOnes) & ~x & (kOnes << 7);
      if (found) return p + std::countr_zero(found) / 8;
    }
  }
  while (p < end && *p != '|') ++p;
  return p;
}

// The end of the field that begins at `start` (a character other than '|'): the first '|' after
// it, or `end`. The field most looked for, a call, is of one to three characters: that far the
// end is looked for byte by byte, before find_bar. Inlined where it is used: as a call, it cost
// the text report 1 % of its time.
[[gnu::always_inline]] inline const char* find_field_end(const char* start, const char* end) {
  const char* p = start + 1;
  while (p < end && *p != '|' && p - start < 4) ++p;
  return p == end || *p == '|' ? p : find_bar(p, end);
}

// The non-empty '|'-separated fields of a line, one after another.
class FieldCursor {
 public:
  explicit FieldCursor(std::string_view line) : p_(line.data()), end_(line.data() + line.size()) {}

  bool next(std::string_view& field) {
    while (p_ < end_ && *p_ == '|') ++p_;
    if (p_ == end_) return false;
    const char* start = p_;
    p_ = find_field_end(start, end_);
    field = std::string_view(start, static_cast<std::size_t>(p_ - start));
    return true;
  }

  // Moves to the end of the next field that is exactly "mb" and returns true; false when no
  // such field is left. Fields other than "mb" are passed over unread: the letter m is rare in
  // a board line, so the search skips most of the play record at library speed.
  bool skip_to_mb() {
    // A call is mostly followed by the next one's tag at once.
    if (end_ - p_ >= 4 && p_[0] == '|' && p_[1] == 'm' && p_[2] == 'b' && p_[3] == '|') {
      p_ += 3;
      return true;
    }
    while (p_ < end_) {
      const void* hit = std::memchr(p_, 'm', static_cast<std::size_t>(end_ - p_));
      if (!hit) break;
      const char* m = static_cast<const char*>(hit);
      p_ = m + 1;
      if (m[-1] == '|' && m + 1 < end_ && m[1] == 'b' && (m + 2 == end_ || m[2] == '|')) {
        p_ = m + 2;
        return true;
      }
    }
    p_ = end_;
    return false;
  }

  // Moves past the next `n` bytes, which the caller has read.
  void skip(std::size_t n) { p_ += n; }

  // The rest of the line from here.
  std::string_view rest() const {
    return std::string_view(p_, static_cast<std::size_t>(end_ - p_));
  }

 private:
  const char* p_;
  const char* end_;
};

// The fields a board line is read by, by position: up to and including the vulnerability.
constexpr std::size_t kLeadingFields = 12;

// The board's number in its `qx` id: the digits after the first letter ("o12" -> "12").
std::string_view board_digits(std::string_view id) {
  std::size_t n = 1;
  while (n < id.size() && id[n] >= '0' && id[n] <= '9') ++n;
  return id.size() > 1 ? id.substr(1, n - 1) : std::string_view();
}

}  // namespace

namespace {

// Reads the rest of a board line after its leading fields, `rest`, field by field, empty ones
// included: each field "mb" and the call after it (the next field that is not empty), each
// field "an" followed by a '|' and its value (the field after it) as the explanation of the call
// before it, and each field "pc" followed by a '|' and its value: the first as the lead and,
// with `keep_play`, every one as the play up to one that names no card. A value is itself read
// as a field too, as a call's token never is: a token that is a tag is no call. On a malformed
// call, `bad` is its token and the auction ends with the Bid it was read into.
void read_board_rest(std::string_view rest, bool keep_play, Auction& auction, BoardExtras& extras,
                     std::string_view& bad) {
  bad = {};
  const char* p = rest.data();  // at a '|' or the end
  const char* const end = p + rest.size();
  bool first_card = true;
  bool play_over = !keep_play;
  const auto is_tag = [](const char* f) {
    return (f[0] == 'm' && f[1] == 'b') || (f[0] == 'a' && f[1] == 'n') ||
           (f[0] == 'p' && f[1] == 'c');
  };
  const auto played = [&](std::string_view value) {
    // The first card played leads; with the play asked for, every card is kept, up to one that
    // names no card.
    if (first_card) {
      first_card = false;
      for (const char c : value) extras.lead += ascii_upper(c);
    }
    if (play_over) return;
    const Card card = value.size() == 2 ? parse_card(value) : kNoCard;
    if (card == kNoCard) {
      play_over = true;
    } else {
      if (extras.play.empty()) extras.play.reserve(52);
      extras.play.push_back(card);
    }
  };
  while (p < end) {
    if (play_over && !first_card) {
      // Once the lead is read and the play is not kept, only the fields "mb" and "an" are left
      // to find: the next field that begins with an m or an a.
      const char* next = nullptr;
      for (const char* from = p + 1; from < end;) {
        const auto* m = static_cast<const char*>(std::memchr(from, 'm', end - from));
        const auto* a = static_cast<const char*>(std::memchr(from, 'a', (m ? m : end) - from));
        const char* hit = a ? a : m;
        if (!hit) break;
        if (hit[-1] == '|') {
          next = hit - 1;
          break;
        }
        from = hit + 1;
      }
      if (!next) return;
      p = next;
    }
    // Most of a line is its play: a card of two characters between "pc" and the next tag. Once
    // the lead is read, the cards that follow are kept in one go, up to anything else.
    if (!play_over && !first_card) {
      std::vector<Card>& play = extras.play;
      const std::size_t at = play.size();
      play.resize(at + static_cast<std::size_t>(end - p) / 6);
      Card* const first = play.data() + at;
      Card* out = first;
      static constexpr char kCardTag[4] = {'|', 'p', 'c', '|'};
      while (end - p >= 7 && std::memcmp(p, kCardTag, 4) == 0 && p[6] == '|') {
        const Card card = card_of_letters(p[4], p[5]);
        if (card == kNoCard) break;
        *out++ = card;
        p += 6;
      }
      play.resize(at + static_cast<std::size_t>(out - first));
    }
    if (end - p >= 7 && p[1] == 'p' && p[2] == 'c' && p[3] == '|' && p[6] == '|' && p[4] != '|' &&
        p[5] != '|' && !is_tag(p + 4)) {
      played(std::string_view(p + 4, 2));
      p += 6;
      continue;
    }
    // Most fields here are calls: "mb" and a call right after it, read where they stand.
    if (end - p >= 5 && p[1] == 'm' && p[2] == 'b' && p[3] == '|' && p[4] != '|') {
      const char* const token = p + 4;
      p = find_field_end(token, end);
      const std::string_view call(token, static_cast<std::size_t>(p - token));
      if (!parse_call(call, auction.emplace_back())) {
        bad = call;
        return;
      }
      continue;
    }
    const char* const field = p + 1;
    const char* const field_end = find_bar(field, end);
    p = field_end;
    if (field_end - field != 2) continue;
    if (field[0] == 'm' && field[1] == 'b') {
      const char* token = field_end;
      while (token < end && *token == '|') ++token;
      if (token == end) return;  // no call: nothing but empty fields is left
      p = find_field_end(token, end);
      const std::string_view call(token, static_cast<std::size_t>(p - token));
      if (!parse_call(call, auction.emplace_back())) {
        bad = call;
        return;
      }
      continue;
    }
    if (field_end == end) continue;  // a tag is followed by a '|'
    const bool explanation = field[0] == 'a' && field[1] == 'n';
    if (!explanation && !(field[0] == 'p' && field[1] == 'c')) continue;
    const char* const value_end = find_bar(field_end + 1, end);
    const std::string_view value(field_end + 1,
                                 static_cast<std::size_t>(value_end - field_end - 1));
    if (!explanation) {
      played(value);
      continue;
    }
    if (auction.empty() || value.empty()) continue;
    const auto call = static_cast<std::uint16_t>(auction.size() - 1);
    if (!extras.explanations.empty() && extras.explanations.back().first == call) {
      extras.explanations.back().second.assign(value);
    } else {
      extras.explanations.emplace_back(call, std::string(value));
    }
  }
}

// The failure of the call `token`, which the auction does not keep.
Status bad_call(Auction& auction, std::string_view token, const std::string& file_name) {
  auction.pop_back();
  Bid bid;
  return parse_bid(token, bid).WithFile(file_name);
}

// Empties `file` for the next reading, keeping the storage of its records, their auctions, its
// names and extras and its texts.
void start_over(LinFile& file) {
  // A file of very many boards leaves no more than a few files' worth.
  constexpr std::size_t kMostKept = 1024;
  std::vector<Auction> spare_auctions = std::move(file.spare_auctions);
  for (Contract& board : file.boards) {
    if (spare_auctions.size() == kMostKept) break;
    board.auction.clear();
    spare_auctions.push_back(std::move(board.auction));
  }
  std::vector<std::vector<Card>> spare_plays = std::move(file.spare_plays);
  for (BoardExtras& extras : file.extras) {
    if (spare_plays.size() == kMostKept) break;
    if (extras.play.capacity() == 0) continue;
    extras.play.clear();
    spare_plays.push_back(std::move(extras.play));
  }
  std::vector<Contract> boards = std::move(file.boards);
  std::string file_name = std::move(file.file_name);
  std::string event = std::move(file.event);
  std::vector<TableNames> names = std::move(file.names);
  std::vector<bool> same_names = std::move(file.same_names);
  std::vector<BoardExtras> extras = std::move(file.extras);
  boards.clear();
  file_name.clear();
  event.clear();
  names.clear();
  same_names.clear();
  extras.clear();
  file = LinFile();
  file.boards = std::move(boards);
  file.file_name = std::move(file_name);
  file.event = std::move(event);
  file.names = std::move(names);
  file.same_names = std::move(same_names);
  file.extras = std::move(extras);
  file.spare_auctions = std::move(spare_auctions);
  file.spare_plays = std::move(spare_plays);
}

// A new record from the result token `item`, with a kept auction's storage.
Status add_board(LinFile& file, std::string_view item, const std::string& file_name) {
  Status status;
  Contract& board = file.boards.emplace_back(item, file_name, status);
  if (!file.spare_auctions.empty()) {
    board.auction = std::move(file.spare_auctions.back());
    file.spare_auctions.pop_back();
  }
  return status;
}

}  // namespace

Status read_imp_pairs(std::string_view text, const std::string& file_name, const Players& players,
                      LinFile& file, const ReadOptions& options) {
  start_over(file);
  file.file_name = file_name;
  std::size_t k = 0;  // the n-th `qx` line describes board n - 1
  // Room for the items of a session's lines (four names a board), so that they do not grow.
  std::vector<std::string_view> items;
  items.reserve(64);
  std::array<std::string_view, 4> names;
  // The `pn` field the names were last read from, and where the player sat there.
  std::string_view last_names_field;
  bool names_read = false;
  Seat player_seat = kNotAtTable;
  const bool keep_names = options.keep_names || options.keep_records;
  std::string_view fields[kLeadingFields];

  std::size_t pos = 0;
  while (pos < text.size()) {
    const void* nl = std::memchr(text.data() + pos, '\n', text.size() - pos);
    const std::size_t end = nl ? static_cast<const char*>(nl) - text.data() : text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    // The tag is the line's first field that is not empty; almost every line begins with it.
    FieldCursor cursor(line);
    std::string_view tag;
    if (line.size() >= 3 && line[2] == '|' && line[0] != '|' && line[1] != '|') {
      tag = line.substr(0, 2);
      cursor.skip(2);
    } else if (!cursor.next(tag) || tag.size() != 2) {
      continue;
    }
    const int code = tag_code(tag[0], tag[1]);
    // pw, bn, pg and every other tag carry nothing the statistics use.
    if (code != tag_code('q', 'x') && code != tag_code('v', 'g') && code != tag_code('r', 's') &&
        code != tag_code('m', 'p')) {
      continue;
    }
    // Only the leading fields are taken apart here; a board line's calls are found by
    // skip_to_mb, which reads the rest of the line as the full split would.
    fields[0] = tag;
    std::size_t count = 1;
    const std::size_t wanted = code == tag_code('q', 'x') ? kLeadingFields : 2;
    while (count < wanted && cursor.next(fields[count])) ++count;
    const std::string_view value = count > 1 ? fields[1] : std::string_view();

    if (code == tag_code('v', 'g')) {
      split_fields(value, ",", items);
      if (items.size() < 5) return bad_line(file_name, "vg item size too small for " + file_name);
      file.event_kind = items[1];
      if (items[1] != kImpPairs) {
        // Another kind of event stops here, but for a pairs event counted against par.
        if (!options.score_vs_par || items[2] != "P") return Status::Ok();
        file.against_par = true;
      }
      if (file.against_par && parse_int(items[3]) != 1) {
        file.against_par = false;  // a part of an event: not read
        return Status::Ok();
      }
      if (parse_int(items[3]) != 1) {
        return bad_line(file_name, "starting board number not 1 for " + file_name);
      }
      file.num_boards = parse_int(items[4]);
      file.imp_pairs = !file.against_par;
      file.event.assign(items[0]);
    } else if (code == tag_code('r', 's')) {
      split_fields(value, ",", items);
      if (file.against_par && static_cast<std::int64_t>(items.size()) != file.num_boards) {
        file.against_par = false;  // the results do not fit the event: not read
        file.boards.clear();
        return Status::Ok();
      }
      if (static_cast<std::int64_t>(items.size()) != file.num_boards) {
        return bad_line(file_name, "rs size " + std::to_string(items.size()) +
                                       " num_boards=" + std::to_string(file.num_boards));
      }
      file.boards.reserve(file.boards.size() + items.size());
      for (std::string_view item : items) {
        Status status = add_board(file, item, file_name);
        if (!status.ok()) return status;
      }
    } else if (code == tag_code('m', 'p')) {
      if (file.against_par) continue;  // match points or the like: the boards count against par
      split_fields_keep_empty(value, ",", items);
      const std::int64_t expected = 2 * std::int64_t{file.num_boards};
      if (static_cast<std::int64_t>(items.size()) != expected) {
        return bad_line(file_name, "rs size " + std::to_string(items.size()) +
                                       " 2*num_boards=" + std::to_string(expected));
      }
      const std::size_t filled = file.visited_boards();
      for (std::size_t h = 0; h < filled; ++h) {
        const std::string_view a = items[2 * h];
        const std::string_view b = items[2 * h + 1];
        float& imps = file.boards[h].imps;
        if (!a.empty()) {
          imps = a == "--" ? 0.0f : parse_score(a);
        } else if (!b.empty()) {
          imps = -parse_score(b);
        } else {
          imps = 0.0f;
        }
      }
    } else {
      if (k < file.boards.size()) {
        Contract& board = file.boards[k];
        // The names come South, West, North, East; they are compared where they stand. A table
        // mostly plays a few boards, its names written alike on each.
        const std::string_view names_field = count > 3 ? fields[3] : std::string_view();
        const bool same_names = names_read && names_field == last_names_field;
        if (!same_names) {
          names_by_seat(names_field, 0, names);
          player_seat = seat_of_player(players, names);
          last_names_field = names_field;
          names_read = true;
        }
        board.player_seat = player_seat;
        if (keep_names) {
          file.names.resize(file.boards.size());
          file.same_names.resize(file.boards.size());
          for (int seat = 0; seat < 4; ++seat) file.names[k][seat].assign(names[seat]);
          file.same_names[k] = same_names && k > 0;
        }
        if (count > 6) {
          const Seat dealer = dealer_from_digit(fields[6][0]);
          if (dealer != kNoDealer) board.dealer = dealer;
        }
        if (count > 11) board.vulnerability = fields[11][0];
        // Each field "mb" is followed by a call token; an "mb" that ends the line is ignored.
        std::string_view token;
        if (!options.keep_records) {
          while (count == kLeadingFields && cursor.skip_to_mb() && cursor.next(token)) {
            Bid& bid = board.auction.emplace_back();
            if (!parse_call(token, bid)) return bad_call(board.auction, token, file_name);
          }
        } else {
          file.extras.resize(file.boards.size());
          BoardExtras& extras = file.extras[k];
          extras.board.assign(board_digits(count > 1 ? fields[1] : std::string_view()));
          if (count > 6) extras.deal_valid = parse_lin_deal(fields[6].substr(1), extras.deal);
          if (count == kLeadingFields) {
            if (options.keep_play && extras.play.capacity() == 0 && !file.spare_plays.empty()) {
              extras.play = std::move(file.spare_plays.back());
              file.spare_plays.pop_back();
            }
            read_board_rest(cursor.rest(), options.keep_play, board.auction, extras, token);
            if (!token.empty()) return bad_call(board.auction, token, file_name);
          }
        }
      }
      ++k;
    }
  }
  if (options.score_vs_par && file.event_kind.empty() && file.boards.empty()) {
    read_hand_file(text, file_name, players, file);
  }
  return Status::Ok();
}

}  // namespace dravenor
