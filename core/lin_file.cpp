#include "lin_file.h"

#include <algorithm>
#include <cstring>

#include "lin_fields.h"
#include "numbers.h"

namespace dravenor {

namespace {

Status bad_line(const std::string& file_name, std::string message) {
  return Status::Error(Status::Code::kBadInput, file_name, std::move(message));
}

constexpr std::string_view kImpPairs = "IMP Pairs";

// The non-empty '|'-separated fields of a line, one after another.
class FieldCursor {
 public:
  explicit FieldCursor(std::string_view line) : p_(line.data()), end_(line.data() + line.size()) {}

  bool next(std::string_view& field) {
    while (p_ < end_ && *p_ == '|') ++p_;
    if (p_ == end_) return false;
    const char* start = p_;
    while (p_ < end_ && *p_ != '|') ++p_;
    field = std::string_view(start, static_cast<std::size_t>(p_ - start));
    return true;
  }

  // Moves to the end of the next field that is exactly "mb" and returns true; false when no
  // such field is left. Fields other than "mb" are passed over unread: the letter m is rare in
  // a board line, so the search skips most of the play record at library speed.
  bool skip_to_mb() {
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

 private:
  const char* p_;
  const char* end_;
};

// The fields a board line is read by, by position: up to and including the vulnerability.
constexpr std::size_t kLeadingFields = 12;

}  // namespace

Status read_imp_pairs(std::string_view text, const std::string& file_name, const Players& players,
                      LinFile& file, const ReadOptions& options) {
  file = LinFile();
  file.file_name = file_name;
  std::size_t k = 0;  // the n-th `qx` line describes board n - 1
  std::vector<std::string_view> fields;
  std::vector<std::string_view> items;
  std::vector<std::string> names(4);

  std::size_t pos = 0;
  while (pos < text.size()) {
    const void* nl = std::memchr(text.data() + pos, '\n', text.size() - pos);
    const std::size_t end = nl ? static_cast<const char*>(nl) - text.data() : text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    // Only the leading fields are taken apart here; a board line's calls are found by
    // skip_to_mb, which reads the rest of the line as the full split would.
    FieldCursor cursor(line);
    fields.clear();
    for (std::string_view field; fields.size() < kLeadingFields && cursor.next(field);) {
      fields.push_back(field);
    }
    if (fields.empty()) continue;
    const std::string_view tag = fields[0];
    const std::string_view value = fields.size() > 1 ? fields[1] : std::string_view();
    if (tag.size() != 2) continue;

    if (tag == "vg") {
      split_fields(value, ",", items);
      if (items.size() < 5) return bad_line(file_name, "vg item size too small for " + file_name);
      file.event_kind = items[1];
      if (items[1] != kImpPairs) return Status::Ok();  // another kind of event: stop here
      if (parse_int(items[3]) != 1) {
        return bad_line(file_name, "starting board number not 1 for " + file_name);
      }
      file.num_boards = parse_int(items[4]);
      file.imp_pairs = true;
    } else if (tag == "rs") {
      split_fields(value, ",", items);
      if (static_cast<std::int64_t>(items.size()) != file.num_boards) {
        return bad_line(file_name, "rs size " + std::to_string(items.size()) +
                                       " num_boards=" + std::to_string(file.num_boards));
      }
      file.boards.reserve(file.boards.size() + items.size());
      for (std::string_view item : items) {
        Status status;
        file.boards.emplace_back(item, file_name, status);
        if (!status.ok()) return status;
      }
    } else if (tag == "mp") {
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
    } else if (tag == "qx") {
      if (k < file.boards.size()) {
        Contract& board = file.boards[k];
        // The names come South, West, North, East; the list is kept in seat order.
        if (fields.size() > 3) {
          split_fields_keep_empty(fields[3], ",", items);
        } else {
          items.clear();
        }
        names_by_seat(items, 0, names);
        board.player_seat = find_player_seat(players, names);
        if (options.keep_names) {
          file.names.resize(file.boards.size());
          std::copy(names.begin(), names.end(), file.names[k].begin());
        }
        if (fields.size() > 6) {
          const Seat dealer = dealer_from_digit(fields[6][0]);
          if (dealer != kNoDealer) board.dealer = dealer;
        }
        if (fields.size() > 11) board.vulnerability = fields[11][0];
        // Each field "mb" is followed by a call token; an "mb" that ends the line is ignored.
        std::string_view token;
        while (fields.size() == kLeadingFields && cursor.skip_to_mb() && cursor.next(token)) {
          Bid bid;
          Status status = parse_bid(token, bid);
          if (!status.ok()) return status.WithFile(file_name);
          board.auction.push_back(bid);
        }
      }
      ++k;
    }
    // pw, bn, pg and every other tag carry nothing the statistics use.
  }
  return Status::Ok();
}

}  // namespace dravenor
