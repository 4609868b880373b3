/*
 * Turns contracts read from LIN files into compact table results and holds the board records of a
 * run. The records lie in chunks that stay in place, and refer by 32-bit offset or index to shared
 * pools of text, names, tables and calls. Merging two sets shifts those offsets, renumbers the
 * names and keeps the records in order. Lookups by record index rely on that order, since they
 * search sorted lists.
 */
#include "records.h"

#include <algorithm>
#include <cstring>

#include "huge_pages.h"

namespace dravenor {

// A zero or negative count must return early, because the cast to size_t would turn -1 into a huge
// number and all records would be visited.
std::size_t LinFile::visited_boards() const {
  if (num_boards <= 0) return 0;
  return std::min(boards.size(), static_cast<std::size_t>(num_boards));
}

std::int32_t LinFile::board_number(std::size_t h) const {
  return h < board_numbers.size() ? board_numbers[h] : static_cast<std::int32_t>(h + 1);
}

TableResult table_result(const Contract& c) {
  TableResult r;
  if (c.level == 0 && c.strain == 'P') {
    r.kind = TableResult::Kind::kPassedOut;
    return r;
  }
  const Seat declarer = seat_of_letter(c.declarer);
  const bool real = c.level >= 1 && c.level <= 7 &&
                    std::string_view("CDHSN").find(c.strain) != std::string_view::npos &&
                    c.strain != '\0' && declarer != kNotAtTable;
  if (!real) return r;
  r.kind = TableResult::Kind::kContract;
  r.level = static_cast<std::uint8_t>(c.level);
  r.strain = c.strain;
  r.declarer = static_cast<std::int8_t>(declarer);
  r.doubled = static_cast<std::uint8_t>(std::clamp(c.doubled, 0, 2));
  // The sum is taken in 64 bits so that an extreme result cannot overflow. 4S with result 1 gives
  // 6 + 4 + 1 = 11 tricks; 7N with result -14 gives -1, so tricks keeps its default and the
  // contract has no score.
  const std::int64_t tricks = std::int64_t{6} + c.level + c.result;
  if (tricks >= 0 && tricks <= 13) r.tricks = static_cast<std::int8_t>(tricks);
  return r;
}

std::optional<std::int32_t> TableResult::score_ns(Vulnerability vulnerable) const {
  if (kind == Kind::kPassedOut) return 0;
  if (kind != Kind::kContract || tricks < 0) return std::nullopt;
  Contract c;
  c.level = level;
  c.strain = strain;
  c.declarer = "NESW"[declarer & 3];
  c.doubled = doubled;
  c.result = tricks - 6 - level;
  return north_south_score(c, vulnerable);
}

std::string TableResult::contract_text() const {
  char text[kMostContractBytes];
  return std::string(text, put_contract_text(text));
}

// Writes no terminating zero, so callers must use the returned end; the longest text, such as
// 6HXX, fills the four bytes exactly.
char* TableResult::put_contract_text(char* p) const {
  if (kind == Kind::kPassedOut) {
    std::memcpy(p, "Pass", 4);
    return p + 4;
  }
  if (kind != Kind::kContract) return p;
  *p++ = static_cast<char>('0' + level);
  *p++ = strain;
  if (doubled >= 1) *p++ = 'X';
  if (doubled == 2) *p++ = 'X';
  return p;
}

Vulnerable vulnerable_of(char sv) {
  const Vulnerability v = vulnerability_of(sv);
  if (v.north_south && v.east_west) return Vulnerable::kAll;
  if (v.north_south) return Vulnerable::kNorthSouth;
  if (v.east_west) return Vulnerable::kEastWest;
  return Vulnerable::kNone;
}

const char* vulnerable_word(Vulnerable v) {
  switch (v) {
    case Vulnerable::kNorthSouth: return "NS";
    case Vulnerable::kEastWest: return "EW";
    case Vulnerable::kAll: return "All";
    default: return "None";
  }
}

Vulnerability vulnerability_of(Vulnerable v) {
  return {v == Vulnerable::kNorthSouth || v == Vulnerable::kAll,
          v == Vulnerable::kEastWest || v == Vulnerable::kAll};
}

RecordList& RecordList::operator=(const RecordList& other) {
  if (this == &other) return *this;
  clear();
  for (const BoardRecord& r : other) push_back(r);
  return *this;
}

void RecordList::make_room() {
  const std::size_t c = place(size_).first;
  if (c < chunks_.size()) return;
  // Raw storage: a record is written where it is added, and nothing before.
  const std::size_t bytes = chunk_size(c) * sizeof(BoardRecord);
  // Free{} holds alignment 0, which selects the plain operator delete that matches this plain
  // operator new.
  storage_.emplace_back(::operator new(bytes), Free{});
  chunks_.push_back(static_cast<BoardRecord*>(storage_.back().get()));
  prefer_huge_pages(chunks_.back(), bytes);
}

void RecordList::reserve(std::size_t n, std::size_t likely) {
  if (n == 0) return;
  // Whole chunks are made: on an empty list, n = 100 puts record 99 in chunk 2, so chunks 0 to 2
  // come to 16 + 32 + 64 = 112 records.
  const std::size_t first = chunks_.size();
  const std::size_t last = place(n - 1).first;
  if (last < first) return;
  std::size_t records = 0;
  for (std::size_t c = first; c <= last; ++c) records += chunk_size(c);
  // Aligned as a huge page is, so that the pages of the records most likely written are whole
  // huge pages from the first on; only what records are written to is ever touched.
  constexpr std::size_t kHuge = std::size_t{2} << 20;
  storage_.emplace_back(::operator new (records * sizeof(BoardRecord), std::align_val_t{kHuge}),
                        Free{kHuge});
  // One storage entry owns the whole piece and the chunk pointers only divide it, so storage_ may
  // hold fewer entries than chunks_.
  auto* at = static_cast<BoardRecord*>(storage_.back().get());
  for (std::size_t c = first; c <= last; ++c) {
    chunks_.push_back(at);
    at += chunk_size(c);
  }
  const std::size_t begins = chunk_begin(first);  // the piece's first record
  if (likely > begins) {
    prefer_huge_pages(chunks_[first], std::min(likely - begins, records) * sizeof(BoardRecord));
  }
}

// A reference to a record of this same list stays valid here, since adding a chunk moves no
// record.
void RecordList::push_back(const BoardRecord& record) {
  make_room();
  ::new (slot(size_)) BoardRecord(record);
  ++size_;
}

void RecordList::resize(std::size_t n) {
  if (n <= size_) {
    size_ = n;
    return;
  }
  while (size_ < n) push_back(BoardRecord());
}

std::uint32_t BoardRecords::name_number(std::string_view name) {
  // A file's few names are looked through; a run's many are looked up.
  if (names.size() <= 32) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == name) return static_cast<std::uint32_t>(i);
    }
    // Reached only when the scan found nothing. The 33rd name thus enters the first 32 into the
    // map, and from then on each new name goes into both names and the map.
    if (names.size() == 32) {
      for (std::uint32_t i = 0; i < names.size(); ++i) name_numbers_.emplace(names[i], i);
    } else {
      names.emplace_back(name);
      return static_cast<std::uint32_t>(names.size() - 1);
    }
  }
  const auto it = name_numbers_.find(name);
  if (it != name_numbers_.end()) return it->second;
  const auto number = static_cast<std::uint32_t>(names.size());
  // The names stay where they are (a deque never moves them), so the map may view them.
  name_numbers_.emplace(names.emplace_back(name), number);
  return number;
}

void BoardRecords::expect(std::size_t expected, std::size_t likely) {
  const std::size_t now = boards.size();
  if (now == 0 || expected <= now) return;
  boards.reserve(expected, likely);
  const auto grow = [&](auto& pool) {
    // Ten boards with 400 bytes of text average 40 each, so 1000 expected boards reserve 40 * 1000
    // + 64 = 40064 bytes. The return above for no boards prevents a division by zero.
    const double per_board = static_cast<double>(pool.size()) / static_cast<double>(now);
    pool.reserve(static_cast<std::size_t>(per_board * static_cast<double>(expected)) + 64);
    prefer_huge_pages(pool.data(), pool.capacity() * sizeof(pool[0]));
  };
  grow(text);
  grow(calls);
  grow(play);
  grow(tables);
}

void BoardRecords::append(BoardRecords&& other) {
  // The offsets are taken before any pool grows; read later, they would count the other's data too
  // and the shifted indexes would point too far.
  const auto record_offset = static_cast<std::uint32_t>(boards.size());
  const auto text_offset = static_cast<std::uint32_t>(text.size());
  const auto table_offset = static_cast<std::uint32_t>(tables.size());
  const auto call_offset = static_cast<std::uint32_t>(calls.size());
  const auto play_offset = static_cast<std::uint32_t>(play.size());
  boards.append(other.boards, [&](BoardRecord& r) {
    r.board += text_offset;
    r.table += table_offset;
    r.calls += call_offset;
  });
  for (const std::uint32_t first : other.file_first) file_first.push_back(first + record_offset);
  // The records before the other's that have no play of their own get empty ones.
  if (!other.played.empty()) played.resize(record_offset, play_offset);
  for (const std::uint32_t offset : other.played) played.push_back(offset + play_offset);
  for (RecordFile f : other.files) {
    f.path += text_offset;
    f.event += text_offset;
    files.push_back(f);
  }
  text += other.text;
  // The other's names get their numbers here.
  std::vector<std::uint32_t> number_of(other.names.size());
  // If this set holds 9 names with B as number 5, the other's names A and B become 9 and 5, and
  // its table entry 1 is rewritten to 5.
  for (std::size_t i = 0; i < other.names.size(); ++i) number_of[i] = name_number(other.names[i]);
  for (auto t : other.tables) {
    for (int s = 0; s < 4; ++s) t[s] = number_of[t[s]];
    tables.push_back(t);
  }
  calls += other.calls;
  play += other.play;
  // The shifted record indexes are all at least record_offset, so appending keeps this list and
  // odd_leads in the record order that the binary searches need.
  for (Explanation e : other.explanations) {
    e.record += record_offset;
    e.text += text_offset;
    explanations.push_back(e);
  }
  for (auto& [record, lead] : other.odd_leads) {
    odd_leads.emplace_back(record + record_offset, std::move(lead));
  }
  other.clear();
}

void BoardRecords::clear() {
  boards.clear();
  files.clear();
  file_first.clear();
  played.clear();
  text.clear();
  names.clear();
  tables.clear();
  calls.clear();
  play.clear();
  explanations.clear();
  odd_leads.clear();
  name_numbers_.clear();
}

// A file without records shares its first index with the next file, and upper_bound passes over
// it: with file_first 0, 3, 3, 7, record 3 gives position 3, so file 2.
std::uint32_t BoardRecords::file_of(std::uint32_t index) const {
  const auto after = std::upper_bound(file_first.begin(), file_first.end(), index);
  return static_cast<std::uint32_t>(after - file_first.begin()) - 1;
}

// A record's cards end where the next record's begin, or at the end of play for the last entry.
// Records beyond played had no play kept and give an empty view.
std::string_view BoardRecords::cards_played(std::uint32_t index) const {
  if (index >= played.size()) return {};
  const std::uint32_t end =
      index + 1 < played.size() ? played[index + 1] : static_cast<std::uint32_t>(play.size());
  return std::string_view(play).substr(played[index], end - played[index]);
}

std::string BoardRecords::lead(std::uint32_t index) const {
  const BoardRecord& r = boards[index];
  if (r.flags & BoardRecord::kOddLead) {
    const auto it = std::lower_bound(odd_leads.begin(), odd_leads.end(), index,
                                     [](const std::pair<std::uint32_t, std::string>& p,
                                        std::uint32_t i) { return p.first < i; });
    if (it != odd_leads.end() && it->first == index) return it->second;
    return {};
  }
  return card_name(r.lead);
}

std::vector<std::pair<std::uint16_t, std::string_view>> BoardRecords::explanations_of(
    std::uint32_t index) const {
  std::vector<std::pair<std::uint16_t, std::string_view>> found;
  if (!(boards[index].flags & BoardRecord::kExplained)) return found;
  // Finds the record's first explanation; its others follow directly, so the loop stops at the
  // first different index. The views returned point into text and last only until it changes.
  auto it = std::lower_bound(explanations.begin(), explanations.end(), index,
                             [](const Explanation& e, std::uint32_t i) { return e.record < i; });
  for (; it != explanations.end() && it->record == index; ++it)
    found.emplace_back(it->call, std::string_view(text).substr(it->text, it->length));
  return found;
}

// A team match counts even with no boards, while the other two kinds need at least one.
bool brings_boards(const LinFile& file) {
  return file.team_match || ((file.imp_pairs || file.against_par) && !file.boards.empty());
}

std::string file_kind(const LinFile& file) {
  // The order matters: an IMP pairs file is settled before event_kind is looked at, and a file
  // against par without boards falls through to its event kind or to no-event-line.
  if (file.team_match) return "team-match";
  if (file.imp_pairs) return file.boards.empty() ? "no-results" : "imp-pairs";
  if (file.against_par && !file.boards.empty()) return "against-par";
  if (!file.event_kind.empty()) return "other-scoring:" + file.event_kind;
  return "no-event-line";
}

}  // namespace dravenor
