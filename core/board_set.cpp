#include "board_set.h"

#include <algorithm>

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

}  // namespace

void BoardSet::add(const LinFile& file, const std::string& path) {
  ++files.read;
  if (file.imp_pairs) ++files.imp_pairs;
  if (file.team_match) ++files.team_matches;
  if (!brings_boards(file)) not_counted.push_back({file.file_name, file_kind(file), 0});
  const std::size_t visited = file.visited_boards();
  for (std::size_t h = 0; h < visited && h < file.names.size(); ++h) {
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
  for (SkippedFile& s : other.skipped) skipped.push_back(std::move(s));
  for (FileOutcome& f : other.not_counted) not_counted.push_back(std::move(f));
  for (FileOutcome& f : other.listed) listed.push_back(std::move(f));
  for (OddStrainOrigin o : other.odd_strains) {
    odd_strains.push_back({o.board + board_offset, o.file + file_offset, o.number});
  }
  for (std::string& f : other.odd_files) odd_files.push_back(std::move(f));
  if (names.empty()) {
    names = std::move(other.names);
  } else {
    for (const auto& [name, tables] : other.names) names[name] += tables;
  }
  other = BoardSet();
}

const OddStrainOrigin* BoardSet::odd_strain_origin(std::uint32_t index) const {
  const auto it =
      std::lower_bound(odd_strains.begin(), odd_strains.end(), index,
                       [](const OddStrainOrigin& o, std::uint32_t i) { return o.board < i; });
  return it != odd_strains.end() && it->board == index ? &*it : nullptr;
}

}  // namespace dravenor
