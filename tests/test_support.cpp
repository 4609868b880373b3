/*
 * Lets tests run the report code on folders, files and deals made in memory, then read the results
 * back. A test fills `files`, often with `lin_text` or `add_varied_auctions`; `report_text` passes
 * the folder to `generate_report`, whose reads and writes come back through the overrides here,
 * and `text_tree_nodes` turns the finished text into nodes. Inputs are fixed or seeded, so runs
 * can be compared; only the temporary folder's name is random. Fill `files` before a run starts,
 * since the mutex covers just the reads.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace dravenor::testing {

namespace fs = std::filesystem;

RunObserver& quiet() {
  static RunObserver observer;
  return observer;
}

Status MemoryFolder::list_lin_files(const std::string& folder, std::vector<std::string>& names) {
  if (folder != kFolder) return Status::Error(Status::Code::kIoError, folder, kCannotReadFolder);
  // The map yields names in byte order, capitals first: "Monday.lin" comes before "friday.lin". A
  // caller that needs another order must sort.
  for (const auto& [name, bytes] : files) {
    if (name.find('/') == std::string::npos) names.push_back(name);
  }
  return Status::Ok();
}

Status MemoryFolder::list_lin_files_below(const std::string& folder,
                                          std::vector<std::string>& names, std::vector<Status>&) {
  if (folder != kFolder) return Status::Error(Status::Code::kIoError, folder, kCannotReadFolder);
  for (const auto& [name, bytes] : files) names.push_back(name);
  return Status::Ok();
}

std::string MemoryFolder::lin_path(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}

Status MemoryFolder::read_lin_file(const std::string& folder, const std::string& name,
                                   LinText& text) {
  const std::lock_guard<std::mutex> lock(mutex_);
  // Cleared before the lookup, so a failed read leaves no text of an earlier file behind.
  text.clear();
  const auto it = files.find(name);
  if (folder != kFolder || it == files.end()) return cannot_read_lin(lin_path(folder, name));
  text.assign(it->second);
  return Status::Ok();
}

Status MemoryFolder::write_file(const std::string& path, WriteMode mode,
                                const TextProducer& produce) {
  if (write_to_disk) return SystemFileSystem::write_file(path, mode, produce);
  // In memory the mode plays no part: the pieces are joined and replace whatever the path held,
  // with line feeds unchanged.
  std::string text;
  produce([&](std::string_view piece) { text += piece; });
  written[path] = std::move(text);
  return Status::Ok();
}

std::string report_text(MemoryFolder& folder, const Players& players, ReportOptions options,
                        RunSummary* summary, RunObserver* observer) {
  // A fixed time keeps two reports of the same folder equal byte for byte.
  if (options.made_at.empty()) options.made_at = "2026-12-16 04:05 UTC";
  // Without this, a run that writes nothing would return the previous report. The result is also
  // "" when `write_to_disk` is set, as `written` then gets nothing.
  folder.written.erase("r");
  const Status status = generate_report(MemoryFolder::kFolder, players, "r", folder,
                                        observer ? *observer : quiet(), options, summary);
  EXPECT_TRUE(status.ok()) << status.ToString();
  return folder.written["r"];
}

TempDir::TempDir() {
  // A random name, taken only when no folder of that name exists yet (mkdtemp's way, which
  // Windows lacks).
  std::random_device random;
  const fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, "dravenor-test-%08x", static_cast<unsigned>(random()));
    std::error_code ec;
    // Creating the folder is also the test for a free name: the call returns false when the folder
    // exists or cannot be made, and the loop tries another name.
    if (fs::create_directory(base / name, ec)) {
      path_ = base / name;
      return;
    }
  }
  std::abort();
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ / name, std::ios::binary) << bytes;
}

std::string lin_text(const std::vector<BoardSpec>& boards, const std::string& kind,
                     const std::vector<std::string>& hands) {
  std::string rs, mp, qx;
  for (std::size_t i = 0; i < boards.size(); ++i) {
    const BoardSpec& b = boards[i];
    if (i > 0) {
      rs += ",";
      mp += ",";
    }
    rs += b.result;
    // An empty score still gets its comma, so the places stay aligned: scores "2","" and then
    // "","1" give "2,,,1".
    mp += b.ns_score + "," + b.ew_score;
    const std::string n = std::to_string(i + 1);
    qx += "qx|o" + n + "|pn|" + b.names + "|st||md|" + std::string(1, b.dealer) +
          (i < hands.size() ? hands[i] : std::string("SAKQ,HJ,DA,C2")) + "|rh||ah|Board " + n +
          "|sv|o";
    std::istringstream calls(b.calls);
    for (std::string call; calls >> call;) qx += "|mb|" + call;
    qx += "|pc|SA|pg||\n";
  }
  return "vg|Club night," + kind + ",P,1," + std::to_string(boards.size()) + ",A,0,B,0|\n" + "rs|" +
         rs + "|\npw|x|\nmp|" + mp + "|\nbn|1|\npg||\n" + qx;
}

std::vector<TextTreeNode> text_tree_nodes(const std::string& report) {
  static const char* const kDealers[] = {"player", "lho", "partner", "rho"};
  std::vector<TextTreeNode> nodes;
  std::istringstream in(report);
  std::string dealer;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("RecurseAuction", 0) == 0) {
      // The dealer stands on an earlier line than the auction, so it is kept until the node is
      // made. "Dealer = 0, Depth = 5" gives 0, "player"; `stoi` stops at the comma.
      dealer = kDealers[std::stoi(line.substr(line.find("Dealer = ") + 9))];
    } else if (line.rfind("Initial Auction: ", 0) == 0) {
      // "1N - P - 2C" becomes "1N P 2C".
      const std::string_view calls = std::string_view(line).substr(17);
      std::string auction;
      for (std::size_t from = 0; from < calls.size();) {
        const std::size_t dash = calls.find(" - ", from);
        if (!auction.empty()) auction += ' ';
        // For "1N - P - 2C" the separators are found at 2 and 6, so the pieces start at 0, 5 and
        // 9; the last one runs to the end.
        auction += calls.substr(from, dash == std::string_view::npos ? dash : dash - from);
        if (dash == std::string_view::npos) break;
        from = dash + 3;
      }
      nodes.push_back({dealer, auction, 0, {}});
    } else if (!nodes.empty() && line.rfind("Bid | Count", 0) == 0) {
      nodes.back().boards = std::stoll(line.substr(line.rfind('=') + 1));
    } else if (!nodes.empty() && line.size() > 31 && line[4] == '|') {
      // " 1C |     2 | 0.50 |   1.500000 | 0.750000"
      std::string call = line.substr(0, 3);
      call.erase(0, call.find_first_not_of(' '));
      // Columns are fixed: the count fills 5 to 11 and the average 21 to 30, its leading blanks
      // kept. The size check above makes sure these columns exist.
      nodes.back().rows.push_back({call, std::stoll(line.substr(5, 7)), line.substr(21, 10)});
    }
  }
  return nodes;
}

void add_varied_auctions(MemoryFolder& folder, const std::string& names) {
  std::mt19937 random(11);
  const char* calls[] = {"1C", "1D", "1H", "1S", "1N", "2C", "p", "p", "d", "r", "3n"};
  for (int f = 0; f < 30; ++f) {
    std::vector<BoardSpec> boards;
    for (int b = 0; b < 12; ++b) {
      std::string auction;
      // Two to ten calls, drawn with no regard to the rules of bidding. Plain remainders of
      // `mt19937` give the same calls with each standard library, which the library distributions
      // do not promise.
      for (int c = 0, n = 2 + random() % 9; c < n; ++c) {
        auction += calls[random() % 11];
        auction += ' ';
      }
      // Braces fix the order of the two draws, left to right; as ordinary function arguments they
      // could be drawn either way round.
      const std::string score =
          cat({std::to_string(random() % 9), ".", std::to_string(random() % 10)});
      boards.push_back({"3NS=", score, "", names, char('1' + random() % 4), auction});
    }
    folder.files[cat({"f", std::to_string(f), ".lin"})] = lin_text(boards);
  }
}

std::string cat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

std::string text_on_disk(std::string_view text) {
#ifdef _WIN32
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
#else
  return std::string(text);
#endif
}

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string source_file(const std::string& path) {
  return slurp(fs::path(DRAVENOR_SOURCE_DIR) / path);
}

Deal deal_of(std::string_view north, std::string_view east, std::string_view south,
             std::string_view west) {
  Deal deal;
  const std::string_view hands[4] = {north, east, south, west};
  std::vector<bool> seen(52);
  for (Seat seat = kNorth; seat <= kWest; ++seat) {
    int suit = 0, held = 0;
    for (char c : hands[seat]) {
      if (c == '.') {
        ++suit;
        continue;
      }
      // The remainder keeps the index in range after a fourth dot, which the next line then
      // rejects. There `kNoCard` must be tested before `card` is used as an index into `seen`.
      const Card card = parse_card(std::string{kSuitLetters[suit % 4], c});
      if (suit > 3 || card == kNoCard || seen[card]) {
        ADD_FAILURE() << "not a hand of a deal: " << hands[seat];
        return deal;
      }
      seen[card] = true;
      deal.set_owner(card, seat);
      ++held;
    }
    if (held != 13) ADD_FAILURE() << "a hand of " << held << " cards: " << hands[seat];
  }
  return deal;
}

std::vector<Deal> random_deals(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Deal> deals(count);
  // One generator runs through all the deals, so a smaller count gives the first deals of a larger
  // one with the same seed.
  for (Deal& deal : deals) {
    std::vector<Card> cards(52);
    for (Card c = 0; c < 52; ++c) cards[c] = c;
    // The order `std::shuffle` makes from a seed may differ between standard libraries, so don't
    // write down expected cards.
    std::shuffle(cards.begin(), cards.end(), random);
    // Positions 0 to 12 go to seat 0 and 39 to 51 to seat 3, thirteen cards each.
    for (int i = 0; i < 52; ++i) deal.set_owner(cards[i], i / 13);
  }
  return deals;
}

std::map<std::string, std::string> club_files() {
  std::map<std::string, std::string> files;
  for (const char* name : {"Monday.lin", "friday.lin", "teams.LIN"}) {
    files[name] = source_file(std::string("tests/data/club/") + name);
  }
  return files;
}

}  // namespace dravenor::testing
