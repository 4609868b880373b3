#include "analyzer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <new>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "format.h"

namespace dravenor {

namespace {

// Passes each distinct notice on once per report.
class OnceNotifier : public Notifier {
 public:
  explicit OnceNotifier(Notifier& inner) : inner_(inner) {}
  void notice(const std::string& text, const std::string& title) override {
    if (seen_.emplace(text, title).second) inner_.notice(text, title);
  }

 private:
  Notifier& inner_;
  std::set<std::pair<std::string, std::string>> seen_;
};

constexpr std::uint8_t kIndexMask = 0x3F;

void notice_odd_strain(Notifier& notices) { notices.notice("Error", "Bad strain in to_index."); }

// The call index of a stored call, raising the notice to_index raises for an odd strain.
CallIndex converted(std::uint8_t call, Notifier& notices) {
  if (call & CountedBoard::kOddStrain) notice_odd_strain(notices);
  return call & kIndexMask;
}

// The call as the board keeps it: its index, flagged when converting it raises the odd-strain
// notice, which is then raised wherever the report converts it.
std::uint8_t stored_call(const Bid& bid) {
  struct Flag : Notifier {
    bool raised = false;
    void notice(const std::string&, const std::string&) override { raised = true; }
  } odd;
  // parse_bid only makes levels 1 to 7, so the index fits in six bits.
  const auto index = static_cast<std::uint8_t>(to_index(bid, odd));
  return odd.raised ? index | CountedBoard::kOddStrain : index;
}

void append_summary_block(std::string& out, const char* heading, double imps, std::int32_t boards,
                          std::int32_t total_boards) {
  out += heading;
  out += "\t";
  append_fixed(out, imps);
  out += " total IMPS\n\t";
  append_int(out, boards);
  out += " boards\n\t";
  append_fixed(out, imps / boards);
  out += " IMPs/board\n\t";
  append_fixed(out, static_cast<double>(boards) / total_boards);
  out += " boards/total\n";
}

void append_average_line(std::string& out, const char* heading, float sum, std::int32_t num,
                         std::int32_t total_boards) {
  out += heading;
  append_fixed(out, num == 0 ? 0.0 : static_cast<double>(sum) / num);
  out += "/";
  append_int(out, num);
  out += "=";
  append_fixed(out, static_cast<double>(num) / total_boards);
  out += "%\n";
}

}  // namespace

void BoardSet::add(const LinFile& file) {
  ++files;
  if (!file.imp_pairs) ++files_not_imp_pairs;
  const std::size_t visited = file.visited_boards();
  for (std::size_t h = 0; h < visited; ++h) {
    const Contract& c = file.boards[h];
    if (c.player_seat == kNotAtTable) continue;
    CountedBoard b;
    const float sign = c.player_seat % 2 == 0 ? 1.0f : -1.0f;
    b.imps = c.imps * sign;
    const Seat declarer = seat_of_letter(c.declarer);
    if (declarer != kNotAtTable) b.declarer_role = static_cast<std::int8_t>(role_of(declarer, c.player_seat));
    if (c.dealer != kNoDealer) b.dealer_role = static_cast<std::int8_t>(role_of(c.dealer, c.player_seat));
    b.num_calls = static_cast<std::uint8_t>(std::min<std::size_t>(c.auction.size(), kTreeDepth));
    for (int i = 0; i < b.num_calls; ++i) b.calls[i] = stored_call(c.auction[i]);
    boards.push_back(b);
  }
}

void BoardSet::append(const BoardSet& other) {
  boards.insert(boards.end(), other.boards.begin(), other.boards.end());
  files += other.files;
  files_not_imp_pairs += other.files_not_imp_pairs;
}

// One board's share of the summary.
static void tally_declarer(const CountedBoard& b, float sum[4], std::int32_t num[4]) {
  if (b.declarer_role < 0) return;
  sum[b.declarer_role] += b.imps;
  num[b.declarer_role] += 1;
}

void write_summary(const BoardSet& g_files, std::string& report) {
  float sum[4] = {0, 0, 0, 0};
  std::int32_t num[4] = {0, 0, 0, 0};
  for (const CountedBoard& b : g_files.boards) tally_declarer(b, sum, num);

  const std::int32_t total_boards = num[0] + num[2] + num[1] + num[3];
  // The two side totals stay in double precision; the grand total is added in double in this
  // order and rounded once to float before it is printed and divided.
  const double imps_decl = static_cast<double>(sum[0]) + sum[2];
  const double imps_def = static_cast<double>(sum[1]) + sum[3];
  const float total_imps =
      static_cast<float>(((static_cast<double>(sum[0]) + sum[2]) + sum[1]) + sum[3]);

  append_summary_block(report, "Stats for declaring:\n", imps_decl, num[0] + num[2], total_boards);
  append_summary_block(report, "Stats for defending:\n", imps_def, num[1] + num[3], total_boards);
  report += "IMPS won total: ";
  append_fixed(report, total_imps);
  report += "/";
  append_int(report, total_boards);
  report += "=";
  append_fixed(report, static_cast<double>(total_imps) / total_boards);
  report += "\n";
  append_average_line(report, "Player average = ", sum[0], num[0], total_boards);
  append_average_line(report, "Partner average = ", sum[2], num[2], total_boards);
}

namespace {

constexpr int kOpeningRows = 36;  // the contract bids and the pass

struct OpeningTables {
  float player_open[kOpeningRows] = {};
  std::int32_t player_open_num[kOpeningRows] = {};
  float partner_open[kOpeningRows] = {};
  std::int32_t partner_open_num[kOpeningRows] = {};
};

// One board's share of the opening tables: the first call of the player's side when it calls
// first or second. A double or redouble there, or no call at all, leaves the board out.
void tally_opening(const CountedBoard& b, OpeningTables& t, Notifier& notices) {
  if (b.num_calls == 0 || b.dealer_role < 0) return;
  bool for_player = false;
  std::uint8_t call = 0;
  switch (b.dealer_role) {
    case kPlayer: for_player = true; call = b.calls[0]; break;
    case kPartner: call = b.calls[0]; break;
    case kRightHandOpponent:
    case kLeftHandOpponent:
      if (b.calls[0] != kPassIndex || b.num_calls < 2) return;
      for_player = b.dealer_role == kRightHandOpponent;
      call = b.calls[1];
      break;
    default: return;
  }
  // The call is converted once for the IMP table and once for the count table.
  const CallIndex i = converted(call, notices);
  converted(call, notices);
  if (i >= kOpeningRows) return;
  if (for_player) {
    t.player_open[i] += b.imps;
    t.player_open_num[i] += 1;
  } else {
    t.partner_open[i] += b.imps;
    t.partner_open_num[i] += 1;
  }
}

void append_opening_row(std::string& out, int i, float imps, std::int32_t num, std::int32_t all) {
  append_right(out, call_name(i), 3);
  out += " | ";
  append_fixed(out, all == 0 ? 0.0 : static_cast<double>(num) / all, 2);
  out += " | ";
  append_fixed(out, num == 0 ? 0.0 : static_cast<double>(imps) / num, 6, 10);
  out += " | ";
  append_fixed(out, all == 0 ? 0.0 : static_cast<double>(imps) / all);
  out += "\n";
}

}  // namespace

void write_opening_tables(const BoardSet& g_files, std::string& report, Notifier& notices) {
  OpeningTables t;
  for (const CountedBoard& b : g_files.boards) tally_opening(b, t, notices);

  std::int32_t I = 0, J = 0;
  for (int i = 0; i < kOpeningRows; ++i) {
    I += t.player_open_num[i];
    J += t.partner_open_num[i];
  }
  report += "Player\nopening | frequency | average IMPs | freq*avgIMPs - num open=";
  append_int(report, I);
  report += "\n";
  for (int i = 0; i < kOpeningRows; ++i) {
    append_opening_row(report, i, t.player_open[i], t.player_open_num[i], I);
  }
  report += "Partner\nopening | frequency | average IMPs - num open=";
  append_int(report, J);
  report += "\n";
  for (int i = 0; i < kOpeningRows; ++i) {
    append_opening_row(report, i, t.partner_open[i], t.partner_open_num[i], J);
    // The partner's tables become the totals as they are written.
    t.partner_open_num[i] += t.player_open_num[i];
    t.partner_open[i] += t.player_open[i];
  }
  const std::int32_t T = J + I;
  report += "Total\nopening | frequency | average IMPs - num open=";
  append_int(report, T);
  report += "\n";
  for (int i = 0; i < kOpeningRows; ++i) {
    append_opening_row(report, i, t.partner_open[i], t.partner_open_num[i], T);
  }
}

namespace {

const char* const kDealerLines[4] = {"Dealer: Player\n", "Dealer: Left-hand Opponent\n",
                                     "Dealer: Partner\n", "Dealer: Right-hand Opponent\n"};

struct NodeTally {
  float call_imps[kNumCalls] = {};
  std::uint32_t call_count[kNumCalls] = {};
};

// One board's share of a node: its call after the prefix. `k` is the prefix's length.
void tally_next_call(const CountedBoard& b, std::size_t k, NodeTally& gr, Notifier& notices) {
  if (b.num_calls <= k) return;
  const CallIndex i = converted(b.calls[k], notices);
  gr.call_imps[i] += b.imps;
  gr.call_count[i] += 1;
}

}  // namespace

// The boards of a node's children: the members grouped by their next call, in visiting order
// within each group; the boards of call i are grouped[start[i] .. start[i + 1]).
struct Children {
  std::vector<std::uint32_t> grouped;
  std::uint32_t start[kNumCalls + 1] = {};
  std::uint32_t call_count[kNumCalls] = {};

  std::span<const std::uint32_t> of(int i) const {
    return std::span<const std::uint32_t>(grouped).subspan(start[i], start[i + 1] - start[i]);
  }
};

// Writes the block of the node `prefix` and returns its children. `members` are the boards, in
// visiting order, of this dealer role whose auction begins with `prefix`; tallying them in that
// order adds each node's floats exactly as a rescan of all boards would.
static Children write_node(const std::vector<CallIndex>& prefix, Role dealer_role, int depth,
                           std::string& report, const std::vector<CountedBoard>& boards,
                           std::span<const std::uint32_t> members, Notifier& notices) {
  const std::size_t k = prefix.size();
  report += "RecurseAuction : AuctionSize = ";
  append_int(report, static_cast<std::int64_t>(k));
  report += ", Dealer = ";
  append_int(report, dealer_role);
  report += ", Depth = ";
  append_int(report, depth);
  report += "\n";

  NodeTally gr;
  for (std::uint32_t m : members) tally_next_call(boards[m], k, gr, notices);

  report += kDealerLines[dealer_role];
  report += "Initial Auction: ";
  int first_row = 0;
  for (std::size_t c = 0; c < k; ++c) {
    if (c > 0) report += " - ";
    report += call_name(prefix[c]);
    if (prefix[c] < kPassIndex) first_row = prefix[c] + 1;
  }
  report += "\n";

  std::uint32_t total = 0;
  for (std::uint32_t count : gr.call_count) total += count;
  report += "Bid | Count | Freq | Avg IMPs   | freq*avgIMPs - num open=";
  // The count is unsigned and printed with %d, as a 32-bit signed value.
  append_int(report, static_cast<std::int32_t>(total));
  report += "\n";
  for (int i = first_row; i < kNumCalls; ++i) {
    const std::uint32_t count = gr.call_count[i];
    if (count == 0) continue;
    append_right(report, call_name(i), 3);
    report += " | ";
    append_int(report, static_cast<std::int32_t>(count), 5);
    report += " | ";
    append_fixed(report, static_cast<double>(count) / total, 2);
    report += " | ";
    append_fixed(report, static_cast<double>(gr.call_imps[i]) / count, 6, 10);
    report += " | ";
    append_fixed(report, static_cast<double>(gr.call_imps[i]) / total);
    report += "\n";
  }
  report += "\n==========================================================\n";

  Children children;
  std::copy(std::begin(gr.call_count), std::end(gr.call_count), children.call_count);
  if (depth == 1) return children;  // the children would write nothing
  // A call with an odd strain matches no child, since the children's calls are canonical.
  for (std::uint32_t m : members) {
    const CountedBoard& b = boards[m];
    if (b.num_calls > k && !(b.calls[k] & CountedBoard::kOddStrain)) ++children.start[b.calls[k] + 1];
  }
  for (int i = 0; i < kNumCalls; ++i) children.start[i + 1] += children.start[i];
  children.grouped.resize(children.start[kNumCalls]);
  std::uint32_t next[kNumCalls];
  std::copy(children.start, children.start + kNumCalls, next);
  for (std::uint32_t m : members) {
    const CountedBoard& b = boards[m];
    if (b.num_calls > k && !(b.calls[k] & CountedBoard::kOddStrain)) {
      children.grouped[next[b.calls[k]]++] = m;
    }
  }
  return children;
}

// The report on its way out: handed to the sink in pieces of about kPieceSize bytes, so that
// the text is never held whole.
struct ReportBuffer {
  static constexpr std::size_t kPieceSize = 64 * 1024;
  std::string text;
  const TextSink& sink;

  void flush_if_full() {
    if (text.size() < kPieceSize) return;
    sink(text);
    text.clear();
  }
};

// Writes the node of `prefix` and, after it, the sub-tree of every next call seen more than
// once, depth first in call-index order.
static void RecurseAuction(std::vector<CallIndex>& prefix, Role dealer_role, int depth,
                           ReportBuffer& report, const std::vector<CountedBoard>& boards,
                           std::span<const std::uint32_t> members, Notifier& notices) {
  if (depth == 0) return;
  const Children children =
      write_node(prefix, dealer_role, depth, report.text, boards, members, notices);
  report.flush_if_full();
  if (depth == 1) return;
  for (int i = 0; i < kNumCalls; ++i) {
    if (children.call_count[i] <= 1) continue;
    prefix.push_back(i);
    RecurseAuction(prefix, dealer_role, depth - 1, report, boards, children.of(i), notices);
    prefix.pop_back();
  }
}

static void write_auction_trees(const BoardSet& g_files, ReportBuffer& report,
                                Notifier& notices) {
  for (Role dealer_role : {kPlayer, kPartner, kLeftHandOpponent, kRightHandOpponent}) {
    std::vector<std::uint32_t> members;
    for (std::size_t i = 0; i < g_files.boards.size(); ++i) {
      if (g_files.boards[i].dealer_role == dealer_role) members.push_back(static_cast<std::uint32_t>(i));
    }
    std::vector<CallIndex> empty_auction;
    RecurseAuction(empty_auction, dealer_role, kTreeDepth, report, g_files.boards, members,
                   notices);
  }
}

void write_auction_trees(const BoardSet& g_files, std::string& report, Notifier& notices) {
  const TextSink append = [&](std::string_view piece) { report += piece; };
  ReportBuffer buffer{{}, append};
  write_auction_trees(g_files, buffer, notices);
  report += buffer.text;
}

void write_report(const BoardSet& g_files, Notifier& notices, const TextSink& sink) {
  OnceNotifier once(notices);
  ReportBuffer report{{}, sink};
  write_summary(g_files, report.text);
  write_opening_tables(g_files, report.text, once);
  write_auction_trees(g_files, report, once);
  if (!report.text.empty()) sink(report.text);
}

std::string write_report(const BoardSet& g_files, Notifier& notices) {
  std::string report;
  write_report(g_files, notices, [&](std::string_view piece) { report += piece; });
  return report;
}

bool lin_name_less(const std::string& a, const std::string& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto upper = [](char c) {
      return static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
    };
    const unsigned char x = upper(a[i]), y = upper(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

namespace {

struct FileResult {
  std::unique_ptr<Status> failure;  // kept apart: most files have none, and results are many
  BoardSet boards;
  std::atomic<bool> ready{false};
};

// Reads and tallies the files on several threads. The results join `all` in name order as soon
// as every earlier file is done, so the report does not depend on which thread read which file
// and the per-file results do not pile up.
Status read_all(const std::string& folder, const std::vector<std::string>& names,
                const Players& players, Platform& platform, unsigned threads, BoardSet& all) {
  const std::size_t n = names.size();
  std::vector<FileResult> results(n);
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> first_failure{n};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable finished;
  std::size_t workers_left = threads;

  auto work = [&] {
    std::string text;
    LinFile file;
    for (;;) {
      const std::size_t i = next.fetch_add(1);
      if (i >= n || stop.load() || i > first_failure.load()) break;
      const std::string path = (std::filesystem::path(folder) / names[i]).string();
      FileResult& r = results[i];
      Status status;
      try {
        status = platform.read_file(path, text);
        if (status.ok()) {
          status = read_lin(text, names[i], players, file);
          if (status.ok()) {
            r.boards.add(file);
          } else {
            status = Status::Error(status.code(), path, status.message(), status.box_text(),
                                   status.box_title());
          }
        }
      } catch (const std::bad_alloc&) {
        // A file too large for the memory there is; nothing else here throws.
        file = LinFile();
        text = std::string();
        status = cannot_read_lin(path);
      }
      if (!status.ok()) {
        r.failure = std::make_unique<Status>(std::move(status));
        std::size_t seen = first_failure.load();
        while (i < seen && !first_failure.compare_exchange_weak(seen, i)) {
        }
      }
      r.ready.store(true, std::memory_order_release);
      done.fetch_add(1);
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (--workers_left == 0) finished.notify_all();
  };

  std::size_t merged = 0;
  const auto merge_ready = [&] {
    for (; merged < n && results[merged].ready.load(std::memory_order_acquire); ++merged) {
      if (results[merged].failure) return;
      all.append(results[merged].boards);
      results[merged].boards = BoardSet();
    }
  };

  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  {
    std::unique_lock<std::mutex> lock(mutex);
    while (!finished.wait_for(lock, std::chrono::milliseconds(25), [&] { return workers_left == 0; })) {
      lock.unlock();
      merge_ready();
      platform.progress(done.load(), n);
      if (platform.cancelled()) stop.store(true);
      lock.lock();
    }
  }
  for (std::thread& t : pool) t.join();
  if (stop.load() || platform.cancelled()) {
    return Status::Error(Status::Code::kCancelled, "", "The report was cancelled.");
  }
  platform.progress(n, n);

  if (first_failure.load() < n) return *results[first_failure.load()].failure;
  merge_ready();
  return Status::Ok();
}

}  // namespace

static unsigned threads_for(const ReportOptions& options) {
  if (options.threads != 0) return options.threads;
  return std::max(1u, std::thread::hardware_concurrency());
}

Status read_folder(const std::string& lin_directory, const Players& players, Platform& platform,
                   BoardSet& g_files, const ReportOptions& options) {
  g_files = BoardSet();
  std::vector<std::string> names;
  Status status = platform.list_lin_files(lin_directory, names);
  if (!status.ok()) return status;
  std::sort(names.begin(), names.end(), lin_name_less);
  const unsigned threads = static_cast<unsigned>(
      std::clamp<std::size_t>(threads_for(options), 1, std::max<std::size_t>(1, names.size())));
  return read_all(lin_directory, names, players, platform, threads, g_files);
}

RunSummary BoardSet::summary() const {
  RunSummary s;
  s.files_read = files;
  s.files_not_imp_pairs = files_not_imp_pairs;
  s.boards_counted = boards.size();
  return s;
}

Status build_report(const std::string& lin_directory, const Players& players, Platform& platform,
                    std::string& report, RunSummary* summary, const ReportOptions& options) {
  BoardSet g_files;
  Status status = read_folder(lin_directory, players, platform, g_files, options);
  if (!status.ok()) return status;
  report = write_report(g_files, platform);
  if (summary) *summary = g_files.summary();
  return Status::Ok();
}

Status generate_report(const std::string& lin_directory, const std::string& player,
                       const std::string& partner, const std::string& opponent1,
                       const std::string& opponent2, const std::string& output_path,
                       Platform& platform, RunSummary* summary, const ReportOptions& options) {
  // Every file is read before the report file is touched.
  BoardSet g_files;
  Status status = read_folder(lin_directory, Players{player, partner, opponent1, opponent2},
                              platform, g_files, options);
  if (!status.ok()) return status;
  // A relative report path names a file in the LIN folder, without changing the working
  // directory of the process.
  const std::string target = output_path.empty()
                                 ? output_path
                                 : (std::filesystem::path(lin_directory) / output_path).string();
  status = platform.stream_to_file(
      target, [&](const TextSink& sink) { write_report(g_files, platform, sink); });
  if (status.ok() && summary) *summary = g_files.summary();
  return status;
}

}  // namespace dravenor
