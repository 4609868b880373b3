#include "board_set.h"

#include <algorithm>

#include "huge_pages.h"
#include "text_encoding.h"

namespace dravenor {

namespace {

// The call as the board keeps it: its index, flagged when its strain is odd, so that the notice
// is raised wherever the report converts it.
std::uint8_t stored_call(const Bid& bid) {
  const IndexedCall call = to_index(bid);
  // parse_bid only makes levels 1 to 7, so the index fits in six bits.
  const auto index = static_cast<std::uint8_t>(call.index);
  return call.odd_strain ? index | CountedBoard::kOddStrain : index;
}

// Appends `text` to the pool; its offset.
std::uint32_t pooled(std::string& pool, std::string_view text) {
  const auto offset = static_cast<std::uint32_t>(pool.size());
  pool += text;
  return offset;
}

// Whether board `h` of a file read against par can be scored so: a valid deal, a dealer (for
// the par) and a result, passed out or a contract with its tricks.
bool scores_against_par(const LinFile& file, std::size_t h) {
  if (h >= file.extras.size() || !file.extras[h].deal_valid) return false;
  const Contract& c = file.boards[h];
  if (c.dealer == kNoDealer) return false;
  const TableResult result = table_result(c);
  return result.kind == TableResult::Kind::kPassedOut ||
         (result.is_contract() && result.tricks >= 0);
}

// The most calls a record keeps; no real auction comes near it.
constexpr std::size_t kMostRecordCalls = 0xFFFF;

}  // namespace

void BoardSet::add_record(const LinFile& file, std::size_t h, const std::string& path, float imps) {
  const Contract& c = file.boards[h];
  const BoardExtras& extras = file.extras[h];
  BoardRecords& rs = records;
  // A set is added one file at a time, so a file's first board brings the file.
  if (rs.files.empty() || rs.boards.empty() || h == first_record_) {
    RecordFile f;
    f.path = pooled(rs.text, file.file_name);
    f.path_length = static_cast<std::uint32_t>(file.file_name.size());
    f.event = pooled(rs.text, file.event);
    f.event_length = static_cast<std::uint32_t>(file.event.size());
    rs.files.push_back(f);
    rs.file_first.push_back(static_cast<std::uint32_t>(rs.boards.size()));
  }
  BoardRecord r;
  const auto index = static_cast<std::uint32_t>(rs.boards.size());
  r.board = pooled(rs.text, extras.board);
  r.board_length = static_cast<std::uint8_t>(std::min<std::size_t>(extras.board.size(), 255));
  // The names of a table are kept once while they stay the same from board to board; where the
  // reading found them written as on the board before, whose record was the last, they are.
  const bool names_as_before = h > 0 && last_record_ == h - 1 && h < file.same_names.size() &&
                               file.same_names[h] && !rs.tables.empty();
  if (!names_as_before) {
    std::array<std::uint32_t, 4> table;
    for (Seat s = 0; s < 4; ++s) {
      // A seat's player is most often the one of the board before: its number is then the same,
      // as the names are each held once.
      if (!rs.tables.empty() && rs.names[rs.tables.back()[s]] == file.names[h][s]) {
        table[s] = rs.tables.back()[s];
      } else {
        table[s] = rs.name_number(file.names[h][s]);
      }
    }
    if (rs.tables.empty() || rs.tables.back() != table || h == first_record_)
      rs.tables.push_back(table);
  }
  r.table = static_cast<std::uint32_t>(rs.tables.size() - 1);
  r.calls = static_cast<std::uint32_t>(rs.calls.size());
  const std::size_t calls = std::min(c.auction.size(), kMostRecordCalls);
  r.num_calls = static_cast<std::uint16_t>(calls);
  const std::size_t calls_at = rs.calls.size();
  rs.calls.resize(calls_at + calls);
  char* const call_bytes = rs.calls.data() + calls_at;
  for (std::size_t i = 0; i < calls; ++i) {
    const Bid& bid = c.auction[i];
    const auto call = static_cast<std::uint8_t>(to_index(bid).index);
    call_bytes[i] = static_cast<char>(bid.alert ? call | RecordCall::kAlerted : call);
  }
  if (extras.deal_valid) {
    r.flags |= BoardRecord::kDealValid;
    r.deal = extras.deal;
  } else {
    if (invalid_deal_files.empty() || invalid_deal_files.back() != path) {
      invalid_deal_files.push_back(path);
    }
    invalid_deals.push_back(
        {index, static_cast<std::uint32_t>(invalid_deal_files.size() - 1), file.board_number(h)});
  }
  r.room = extras.room;
  r.dealer = static_cast<std::int8_t>(c.dealer);
  r.vulnerable = vulnerable_of(c.vulnerability);
  r.player_seat = static_cast<std::int8_t>(c.player_seat);
  if (!extras.lead.empty()) {
    const Card card = extras.lead.size() == 2 ? parse_card(extras.lead) : kNoCard;
    if (card != kNoCard) {
      r.lead = card;
    } else {
      r.flags |= BoardRecord::kOddLead;
      rs.odd_leads.emplace_back(index, extras.lead);
    }
  }
  for (const auto& [call, text] : extras.explanations) {
    if (call >= calls) continue;
    r.flags |= BoardRecord::kExplained;
    rs.explanations.push_back(
        {index, pooled(rs.text, text), static_cast<std::uint32_t>(text.size()), call});
  }
  r.result = table_result(c);
  r.other = extras.other;
  r.other_vulnerable = extras.other_vulnerable;
  if (!extras.play.empty() || !rs.played.empty()) {
    // Every record from the first with its play on has its offset, so that each one's cards
    // end where the next one's begin.
    rs.played.resize(index, static_cast<std::uint32_t>(rs.play.size()));
    rs.played.push_back(static_cast<std::uint32_t>(rs.play.size()));
    rs.play.append(reinterpret_cast<const char*>(extras.play.data()),
                   std::min<std::size_t>(extras.play.size(), 52));
  }
  if (file.against_par) r.flags |= BoardRecord::kAgainstPar;
  r.imps = imps;
  rs.boards.push_back(r);
  last_record_ = h;
}

void BoardSet::add(const LinFile& file, const std::string& path) {
  ++files.read;
  if (file.imp_pairs) ++files.imp_pairs;
  if (file.team_match) ++files.team_matches;
  if (file.against_par && brings_boards(file)) ++files.against_par;
  if (!brings_boards(file)) not_counted.push_back({file.file_name, file_kind(file), 0});
  const std::size_t visited = file.visited_boards();
  const bool with_records = file.extras.size() >= visited && file.names.size() >= visited;
  first_record_ = visited;  // the first counted board of the file, once found
  last_record_ = SIZE_MAX;
  for (std::size_t h = 0; h < visited; ++h) {
    if (file.boards[h].player_seat != kNotAtTable &&
        (!file.against_par || scores_against_par(file, h))) {
      first_record_ = h;
      break;
    }
  }
  // With the records the names are in them; the tally of names is for listing the players.
  for (std::size_t h = 0; h < visited && h < file.names.size() && file.extras.empty(); ++h) {
    const TableNames& at_table = file.names[h];
    for (std::size_t i = 0; i < at_table.size(); ++i) {
      const std::string& name = at_table[i];
      if (name.empty()) continue;
      bool seen = false;
      for (std::size_t j = 0; j < i && !seen; ++j) seen = same_text(at_table[j], name);
      if (seen) continue;
      // Both spellings of a name are tallied as one, under its UTF-8 spelling.
      if (is_valid_utf8(name)) {
        ++names[name];
      } else {
        ++names[as_utf8(name)];
      }
    }
  }
  for (std::size_t h = 0; h < visited; ++h) {
    const Contract& c = file.boards[h];
    if (c.player_seat == kNotAtTable) continue;
    if (file.against_par && !scores_against_par(file, h)) continue;
    CountedBoard b;
    const float sign = c.player_seat % 2 == 0 ? 1.0f : -1.0f;
    b.imps = c.imps * sign;
    const Seat declarer = seat_of_letter(c.declarer);
    if (declarer != kNotAtTable) {
      b.declarer_role = static_cast<std::int8_t>(role_of(declarer, c.player_seat));
    }
    if (c.dealer != kNoDealer) {
      b.dealer_role = static_cast<std::int8_t>(role_of(c.dealer, c.player_seat));
    }
    b.num_calls = static_cast<std::uint8_t>(std::min<std::size_t>(c.auction.size(), kTreeDepth));
    bool odd = false;
    for (int i = 0; i < b.num_calls; ++i) {
      b.calls[i] = stored_call(c.auction[i]);
      odd = odd || (b.calls[i] & CountedBoard::kOddStrain);
    }
    if (odd) {
      if (odd_files.empty() || odd_files.back() != (path.empty() ? file.file_name : path)) {
        odd_files.push_back(path.empty() ? file.file_name : path);
      }
      odd_strains.push_back({static_cast<std::uint32_t>(boards.size()),
                             static_cast<std::uint32_t>(odd_files.size() - 1),
                             file.board_number(h)});
    }
    if (with_records) add_record(file, h, path.empty() ? file.file_name : path, b.imps);
    boards.push_back(b);
  }
}

void BoardSet::append(BoardSet&& other) {
  const auto board_offset = static_cast<std::uint32_t>(boards.size());
  const auto file_offset = static_cast<std::uint32_t>(odd_files.size());
  boards.insert(boards.end(), other.boards.begin(), other.boards.end());
  files.read += other.files.read;
  files.imp_pairs += other.files.imp_pairs;
  files.team_matches += other.files.team_matches;
  files.against_par += other.files.against_par;
  for (SkippedFile& s : other.skipped) skipped.push_back(std::move(s));
  for (FileOutcome& f : other.not_counted) not_counted.push_back(std::move(f));
  for (FileOutcome& f : other.listed) listed.push_back(std::move(f));
  for (OddStrainOrigin o : other.odd_strains) {
    odd_strains.push_back({o.board + board_offset, o.file + file_offset, o.number});
  }
  for (std::string& f : other.odd_files) odd_files.push_back(std::move(f));
  const auto record_offset = static_cast<std::uint32_t>(records.boards.size());
  const auto deal_file_offset = static_cast<std::uint32_t>(invalid_deal_files.size());
  for (InvalidDeal d : other.invalid_deals) {
    invalid_deals.push_back({d.record + record_offset, d.file + deal_file_offset, d.number});
  }
  for (std::string& f : other.invalid_deal_files) invalid_deal_files.push_back(std::move(f));
  records.append(std::move(other.records));
  if (names.empty()) {
    names = std::move(other.names);
  } else {
    for (const auto& [name, tables] : other.names) names[name] += tables;
  }
  other.clear();
}

void BoardSet::clear() {
  boards.clear();
  files = FileCounts();
  skipped.clear();
  not_counted.clear();
  listed.clear();
  odd_strains.clear();
  odd_files.clear();
  names.clear();
  records.clear();
  invalid_deals.clear();
  invalid_deal_files.clear();
  first_record_ = 0;
}

void BoardSet::expect_files(std::size_t files_total) {
  if (files.read == 0 || files_total <= files.read) return;
  const double per_file = static_cast<double>(boards.size()) / static_cast<double>(files.read);
  const auto likely = static_cast<std::size_t>(per_file * static_cast<double>(files_total));
  const auto expected = static_cast<std::size_t>(per_file * static_cast<double>(files_total) * 1.1);
  boards.reserve(expected + 16);
  prefer_huge_pages(boards.data(), boards.capacity() * sizeof(CountedBoard));
  if (!records.boards.empty()) records.expect(expected + 16, likely);
}

const OddStrainOrigin* BoardSet::odd_strain_origin(std::uint32_t index) const {
  const auto it =
      std::lower_bound(odd_strains.begin(), odd_strains.end(), index,
                       [](const OddStrainOrigin& o, std::uint32_t i) { return o.board < i; });
  return it != odd_strains.end() && it->board == index ? &*it : nullptr;
}

}  // namespace dravenor
