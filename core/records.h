// What reading a LIN file gives: a LinFile of one record (a Contract) per board with its IMPs,
// dealer, vulnerability, auction and the named player's seat, whichever layout it was read from;
// and, where a rendering or the board export asks for them, the facts of each board beyond what
// the statistics count: its number and room, the cards, the explanations of the calls, the lead
// and the other room's result.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bridge.h"
#include "deal.h"
#include "scoring.h"

namespace dravenor {

// The four names at a board's table, indexed by Seat.
using TableNames = std::array<std::string, 4>;

// A table's result as a board record keeps it: the contract of its result token when the token
// names a real one (a level 1 to 7, a strain C, D, H, S or N, a declarer N, E, S or W), with
// declarer's tricks when 6 + level + result lies in 0..13.
struct TableResult {
  enum class Kind : std::uint8_t { kNone, kPassedOut, kContract };
  // Three bytes, since every board record holds two.
  Kind kind : 2 = Kind::kNone;
  std::uint8_t level : 3 = 0;
  std::uint8_t doubled : 2 = 0;  // 0, 1 doubled, 2 redoubled
  char strain = 0;
  std::int8_t declarer : 3 = -1;  // a Seat
  std::int8_t tricks : 5 = -1;    // -1 when not known

  bool is_contract() const { return kind == Kind::kContract; }
  // North-South's score at the table: 0 passed out; nothing without a contract and its tricks.
  std::optional<std::int32_t> score_ns(Vulnerability vulnerable) const;
  // "4S", "3NX", "6HXX", "Pass"; empty when there is no contract.
  std::string contract_text() const;
  // The same written at `p`, at most kMostContractBytes; the end.
  static constexpr std::size_t kMostContractBytes = 4;
  char* put_contract_text(char* p) const;
};

// The result a result token gives, as a board record keeps it.
TableResult table_result(const Contract& result);

// The vulnerability of a board in the words of PBN, from a LIN `sv` value's first character as
// vulnerability_of reads it.
enum class Vulnerable : std::uint8_t { kNone, kNorthSouth, kEastWest, kAll };
Vulnerable vulnerable_of(char sv);
// "None", "NS", "EW", "All".
const char* vulnerable_word(Vulnerable v);
Vulnerability vulnerability_of(Vulnerable v);

// What a board's record holds beyond its Contract, read when ReadOptions::keep_records asks.
struct BoardExtras {
  std::string board;      // the digits of the `qx` id after its first letter ("o12" -> "12")
  std::int8_t room = -1;  // team matches: 0 the open room, 1 the closed room
  bool deal_valid = false;
  Deal deal;
  std::string lead;  // the first card played, upper-cased ("SK"); empty without one
  // The explanation (an `an` value) of a call, by the call's position in the auction.
  std::vector<std::pair<std::uint16_t, std::string>> explanations;
  TableResult other;                                // team matches: the other room's result
  Vulnerable other_vulnerable = Vulnerable::kNone;  // as the other room's table gives it
  std::vector<Card> play;  // the cards played, when ReadOptions::keep_play asks
};

struct LinFile {
  std::int32_t num_boards = 0;  // from the `vg` line
  std::string file_name;        // the name the file is known by in messages
  std::vector<Contract> boards;
  bool imp_pairs = false;   // an event line naming "IMP Pairs" was read
  bool team_match = false;  // read as a team match: one record per table played
  // Read with ReadOptions::score_vs_par as a file of deals and results without IMPs (a pairs
  // event scored otherwise, a hand file): its boards count with the IMPs of their score against
  // par, once the double-dummy analysis has found it.
  bool against_par = false;
  // Each record's names, when the reading was asked to keep them.
  std::vector<TableNames> names;
  // With the names, by record: whether they were written as on the record before (the pairs
  // reader's; empty from the others).
  std::vector<bool> same_names;
  // The board number of each record of a team match; elsewhere record h is board h + 1.
  std::vector<std::int32_t> board_numbers;
  // Each record's extras, when the reading was asked to keep them.
  std::vector<BoardExtras> extras;
  std::string event;  // the event's name: the first item of the `vg` value
  // What the event line (`vg`) names where an IMP pairs event names "IMP Pairs": its second
  // item, as the pairs reader splits it. Empty when the pairs reader met no event line.
  std::string event_kind;
  // The storage of the auctions of the records read before, kept by the reader that reuses this
  // file from one reading to the next, so that it then allocates nothing for the auctions.
  std::vector<Auction> spare_auctions;
  // The same for the records' play, when the play is kept.
  std::vector<std::vector<Card>> spare_plays;

  // The number of records the statistics visit: num_boards, as far as records exist.
  std::size_t visited_boards() const;
  // The number of the board record `h` describes.
  std::int32_t board_number(std::size_t h) const;
};

// What a file read is, as the list of files tells it: "imp-pairs" (an IMP pairs event with
// results), "team-match" (read as one), or why it brought no board record: "no-results" (an IMP
// pairs event without results), "other-scoring:<event_kind>" (an event line naming another kind
// of event), "no-event-line".
std::string file_kind(const LinFile& file);

// True when `file` brought board records of a kind that counts: an IMP pairs event with results
// or a team match (whether or not the player sat at its tables).
bool brings_boards(const LinFile& file);

struct ReadOptions {
  bool teams = false;         // a team match in the vugraph layout is read as one (team_match.h)
  bool keep_names = false;    // fill LinFile::names
  bool keep_records = false;  // fill LinFile::names and LinFile::extras
  bool keep_play = false;     // with keep_records, every card played too
  // Pairs events scored otherwise than in IMPs (the event line's third item `P`) and hand files
  // (no event line) are read too, with their records, and count against par (against_par).
  bool score_vs_par = false;
};

// A counted board as the board lists, the swings and the export show it. Kept small, since a
// folder may hold a million boards: the texts and the calls live in BoardRecords' pools.
struct BoardRecord {
  float imps = 0;           // for the player's side: North-South's IMPs times the side's sign
  std::uint32_t board = 0;  // the board's number as written: offset in BoardRecords::text
  std::uint32_t table = 0;  // the names at the table: index in BoardRecords::tables
  std::uint32_t calls = 0;  // offset of the auction in BoardRecords::calls
  std::uint16_t num_calls = 0;
  std::uint8_t board_length = 0;
  std::uint8_t flags = 0;
  Deal deal;
  // One byte for the three.
  std::int8_t room : 2 = -1;
  std::int8_t dealer : 3 = -1;  // a Seat
  std::int8_t player_seat : 3 = 0;
  Vulnerable vulnerable = Vulnerable::kNone;
  Card lead = kNoCard;  // when the lead names no card, its text is in BoardRecords::odd_leads
  TableResult result;
  TableResult other;
  Vulnerable other_vulnerable = Vulnerable::kNone;

  static constexpr std::uint8_t kDealValid = 1;
  static constexpr std::uint8_t kOddLead = 2;
  static constexpr std::uint8_t kExplained = 4;   // a call has an explanation
  static constexpr std::uint8_t kAgainstPar = 8;  // its IMPs are those of its score against par

  bool deal_valid() const { return flags & kDealValid; }
};
static_assert(sizeof(BoardRecord) <= 44, "a million records must fit in little memory");

static_assert(std::is_trivially_copyable_v<BoardRecord> &&
                  std::is_trivially_destructible_v<BoardRecord>,
              "records are copied as bytes");

// The records of a run, in chunks that grow from a few records to many: a file's few records
// take little room, a million take one allocation for thousands, and a record never moves once
// added. Only the part of a chunk that records were written to is ever touched, so the memory
// the system gives the run is that of the records.
class RecordList {
 public:
  RecordList() = default;
  RecordList(const RecordList& other) { *this = other; }
  RecordList& operator=(const RecordList& other);
  RecordList(RecordList&& other) noexcept
      : chunks_(std::move(other.chunks_)),
        storage_(std::move(other.storage_)),
        size_(std::exchange(other.size_, 0)) {}
  RecordList& operator=(RecordList&& other) noexcept {
    chunks_ = std::move(other.chunks_);
    storage_ = std::move(other.storage_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  BoardRecord& operator[](std::size_t i) { return *slot(i); }
  const BoardRecord& operator[](std::size_t i) const {
    return *const_cast<RecordList*>(this)->slot(i);
  }
  void push_back(const BoardRecord& record);
  // Appends `other`'s records, each then put right by `fix`, a run of them at a time.
  template <typename Fix>
  void append(const RecordList& other, Fix fix) {
    for (std::size_t i = 0; i < other.size_;) {
      make_room();
      const auto [from_chunk, from_at] = place(i);
      const auto [to_chunk, to_at] = place(size_);
      const std::size_t n = std::min(
          {other.size_ - i, chunk_size(from_chunk) - from_at, chunk_size(to_chunk) - to_at});
      BoardRecord* const to = chunks_[to_chunk] + to_at;
      std::memcpy(static_cast<void*>(to), other.chunks_[from_chunk] + from_at,
                  n * sizeof(BoardRecord));
      for (std::size_t k = 0; k < n; ++k) fix(to[k]);
      size_ += n;
      i += n;
    }
  }
  // Keeps the records before `n`, or adds empty ones up to it.
  void resize(std::size_t n);
  // Makes the chunks for the records up to `n` now, one after another in a single piece of
  // memory, so that the records a run will most likely hold, the first `likely`, lie in huge
  // pages where the system gives them (prefer_huge_pages) however the chunks fall.
  void reserve(std::size_t n, std::size_t likely);
  // Empties the list, keeping its chunks for the records to come.
  void clear() { size_ = 0; }

  class const_iterator {
   public:
    const_iterator(const RecordList* list, std::size_t i) : list_(list), i_(i) {}
    const BoardRecord& operator*() const { return (*list_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return i_ == other.i_; }

   private:
    const RecordList* list_;
    std::size_t i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size_}; }

 private:
  // Chunk c holds kFirst << c records up to kLargest, and every chunk after those kLargest: some
  // 5.8 MB, given in huge pages where the system can.
  static constexpr std::size_t kFirst = 16, kLargest = 131072, kGrowing = 14;
  static constexpr std::size_t kInGrowing = kFirst * ((std::size_t{1} << kGrowing) - 1);
  static_assert(kFirst << (kGrowing - 1) == kLargest);
  static constexpr std::size_t chunk_size(std::size_t c) {
    return c < kGrowing ? kFirst << c : kLargest;
  }

  // The first record of chunk `c`.
  static constexpr std::size_t chunk_begin(std::size_t c) {
    return c < kGrowing ? kFirst * ((std::size_t{1} << c) - 1)
                        : kInGrowing + (c - kGrowing) * kLargest;
  }

  // The chunk record `i` is in, and its place there.
  static std::pair<std::size_t, std::size_t> place(std::size_t i) {
    if (i < kInGrowing) {
      const std::size_t c = static_cast<std::size_t>(std::bit_width(i / kFirst + 1)) - 1;
      return {c, i - kFirst * ((std::size_t{1} << c) - 1)};
    }
    const std::size_t j = i - kInGrowing;
    return {kGrowing + j / kLargest, j % kLargest};
  }

  BoardRecord* slot(std::size_t i) {
    const auto [c, at] = place(i);
    return chunks_[c] + at;
  }
  // The chunk for record size_, made where it is not yet.
  void make_room();

  // A piece of raw memory that holds chunks, given with the alignment `align`.
  struct Free {
    std::size_t align = 0;
    void operator()(void* p) const {
      if (align) {
        ::operator delete (p, std::align_val_t{align});
      } else {
        ::operator delete(p);
      }
    }
  };
  std::vector<BoardRecord*> chunks_;
  std::vector<std::unique_ptr<void, Free>> storage_;
  std::size_t size_ = 0;
};

// A call of a record's auction: its index (0..37, as the report converts it) and whether it was
// alerted.
struct RecordCall {
  static constexpr std::uint8_t kIndexMask = 0x3F;
  static constexpr std::uint8_t kAlerted = 0x40;
};

// A file that counted boards come from: its name as listed and its event's name (from its `vg`
// line), as offsets and lengths in BoardRecords::text.
struct RecordFile {
  std::uint32_t path = 0, path_length = 0;
  std::uint32_t event = 0, event_length = 0;
};

// The records of a run's counted boards, in visiting order (the same order as BoardSet::boards),
// with the pools their texts live in. A million boards must fit in little memory: each name is
// kept once, a table is four name numbers, and the texts share one pool.
struct BoardRecords {
  RecordList boards;
  std::vector<RecordFile> files;
  std::vector<std::uint32_t> file_first;  // each file's first record
  std::vector<std::uint32_t> played;      // each record's cards in `play`, where kept
  std::string text;                       // board numbers, file names, events and explanations
  std::deque<std::string> names;          // every name once
  std::vector<std::array<std::uint32_t, 4>> tables;  // the names at a table, by seat
  std::string calls;                                 // a byte per call (RecordCall)
  std::string play;                                  // a byte per card played, where kept
  // The explanations: record index, call position and the text (offset and length in `text`);
  // in record order.
  struct Explanation {
    std::uint32_t record;
    std::uint32_t text;
    std::uint32_t length;
    std::uint16_t call;
  };
  std::vector<Explanation> explanations;
  std::vector<std::pair<std::uint32_t, std::string>> odd_leads;  // record index, lead as written

  // Appends the records of `other`; `other` is left empty (clear).
  void append(BoardRecords&& other);
  // Empties the records and every pool, keeping their storage for the next records (a reading
  // thread's part is emptied so from file to file). A new member is emptied here too.
  void clear();
  // Makes room for about `boards` records and what comes with them, judging by those held now,
  // so that the pools do not grow by doubling (which holds twice their size for a moment); the
  // first `likely` records, those the run will most likely hold, in huge pages where the system
  // gives them.
  void expect(std::size_t boards, std::size_t likely);

  // The number of `name` in `names`, adding it when it is new.
  std::uint32_t name_number(std::string_view name);

  std::string_view board_number(const BoardRecord& r) const {
    return std::string_view(text).substr(r.board, r.board_length);
  }
  std::string_view name(const BoardRecord& r, Seat seat) const {
    return names[tables[r.table][seat]];
  }
  // The file of record `index`.
  std::uint32_t file_of(std::uint32_t index) const;
  // The same, for a walk over the records in order: looked for from `file`, the file of an
  // earlier record, on, rather than searched for.
  std::uint32_t file_from(std::uint32_t file, std::size_t index) const {
    while (file + 1 < file_first.size() && file_first[file + 1] <= index) ++file;
    return file;
  }
  std::string_view file_name(std::uint32_t file) const {
    return std::string_view(text).substr(files[file].path, files[file].path_length);
  }
  std::string_view file_event(std::uint32_t file) const {
    return std::string_view(text).substr(files[file].event, files[file].event_length);
  }
  std::string_view auction(const BoardRecord& r) const {
    return std::string_view(calls).substr(r.calls, r.num_calls);
  }
  // The cards played on record `index`, where kept: a byte each.
  std::string_view cards_played(std::uint32_t index) const;
  // The lead as written, upper-cased: "SK"; empty without one.
  std::string lead(std::uint32_t index) const;
  // The explanations of record `index`'s calls, by position.
  std::vector<std::pair<std::uint16_t, std::string_view>> explanations_of(
      std::uint32_t index) const;

 private:
  std::unordered_map<std::string_view, std::uint32_t> name_numbers_;  // views into `names`
};

}  // namespace dravenor
