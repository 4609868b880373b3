// Times the double-dummy engine against the solver library's own batch call on the same distinct
// deals, in the same run:
//
//   dravenor-dd-bench [--deals N] [--boards-per-deal K] [--seed S] [--threads T] [--batch B]
//                     [--library-batch L] [--cache PATH] [--rounds R]
//                     [--only library|engine|warm]
//
// makes N shuffled deals (default 100) and then, R times (default 1; the library first in odd
// rounds, last in even ones), unless --only says otherwise,
//   1. the library: CalcAllTables on the N deals, L deals a call (default 32), from one thread;
//   2. the engine, cold: solve_double_dummy on K boards per deal (default 1), each board asking
//      for its deal's table and, from the second board of a deal on, for an opening lead of a
//      random contract (the third board's the same as the second's, as both rooms of a match
//      often are), with a new cache at PATH (default dravenor-dd-bench.sqlite3 in the working
//      folder, removed first);
//   3. the engine, warm: the same again with the cache of step 2.
// It checks that the engine's tables equal the library's and prints the wall and processor times,
// their medians over the rounds, the ratios of the medians and the process's peak resident
// memory. With --only, one of the runs alone, so that the peak memory is that run's: the library,
// the engine cold, or the engine warm on the cache that an earlier run left at PATH. --threads
// defaults to the processors the process may use; --batch to the engine's own choice.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <dds/dll.h>

#include "dd_cache.h"
#include "dd_engine.h"
#include "deal.h"
#include "double_dummy.h"

namespace {

using namespace dravenor;

// splitmix64: the same deals on every platform and library.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

std::vector<Deal> make_deals(std::size_t n, std::uint64_t seed) {
  Random random{seed};
  std::vector<Deal> deals(n);
  for (Deal& deal : deals) {
    Card cards[52];
    for (Card c = 0; c < 52; ++c) cards[c] = c;
    for (int i = 51; i > 0; --i) std::swap(cards[i], cards[random.below(i + 1)]);
    for (int i = 0; i < 52; ++i) deal.set_owner(cards[i], i / 13);
  }
  return deals;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The process's processor time so far, all threads, user and system.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peak_rss_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The library's own batch call on `deals`, `batch` a call; the tables into `tables`.
bool library_tables(const std::vector<Deal>& deals, int threads, std::size_t batch,
                    std::vector<DdTable>& tables) {
  SetMaxThreads(threads);
  auto in = std::make_unique<ddTableDeals>();
  auto out = std::make_unique<ddTablesRes>();
  auto par = std::make_unique<allParResults>();
  int filter[DDS_STRAINS] = {0, 0, 0, 0, 0};
  tables.assign(deals.size(), DdTable());
  for (std::size_t begin = 0; begin < deals.size(); begin += batch) {
    const std::size_t end = std::min(deals.size(), begin + batch);
    in->noOfTables = static_cast<int>(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
      for (int h = 0; h < 4; ++h) {
        for (int s = 0; s < 4; ++s) in->deals[i - begin].cards[h][s] = deals[i].holding(h, s);
      }
    }
    if (CalcAllTables(in.get(), -1, filter, out.get(), par.get()) != RETURN_NO_FAULT) return false;
    for (std::size_t i = begin; i < end; ++i) {
      for (int s = 0; s < 5; ++s) {
        for (int h = 0; h < 4; ++h) {
          tables[i].tricks[s][h] = static_cast<std::int8_t>(out->results[i - begin].resTable[s][h]);
        }
      }
    }
  }
  FreeMemory();
  return true;
}

// K boards a deal: the deal's table each time, and from the second board on an opening lead of
// a random contract (the third board's the same as the second's).
DdRequest make_request(const std::vector<Deal>& deals, int boards_per_deal, std::uint64_t seed) {
  Random random{seed ^ 0x5EEDull};
  DdRequest request;
  for (const Deal& deal : deals) {
    LeadQuery last;
    for (int b = 0; b < boards_per_deal; ++b) {
      request.tables.push_back(deal);
      if (b == 0) continue;
      LeadQuery q = last;
      if (b != 2) {
        q = {deal, static_cast<Strain>(random.below(5)), random.below(4), kNoCard};
        std::vector<Card> held;
        for (Card c = 0; c < 52; ++c) {
          if (deal.owner(c) == opening_leader(q.declarer)) held.push_back(c);
        }
        q.lead = held[random.below(13)];
      }
      request.leads.push_back(q);
      last = q;
    }
  }
  return request;
}

class Printer : public Notifier {
 public:
  void notice(const std::string& text, const std::string&) override {
    std::fprintf(stderr, "notice: %s\n", text.c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::size_t n = 100, library_batch = 32, batch = 0;
  int boards_per_deal = 1, threads = 0, rounds = 1;
  std::uint64_t seed = 1;
  std::string cache_path = "dravenor-dd-bench.sqlite3", only;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const char* value = argv[i + 1];
    if (option == "--deals") n = std::strtoull(value, nullptr, 10);
    else if (option == "--boards-per-deal") boards_per_deal = std::atoi(value);
    else if (option == "--seed") seed = std::strtoull(value, nullptr, 10);
    else if (option == "--threads") threads = std::atoi(value);
    else if (option == "--batch") batch = std::strtoull(value, nullptr, 10);
    else if (option == "--library-batch") library_batch = std::strtoull(value, nullptr, 10);
    else if (option == "--cache") cache_path = value;
    else if (option == "--only") only = value;
    else if (option == "--rounds") rounds = std::atoi(value);
    else {
      std::fprintf(stderr, "dravenor-dd-bench: unknown option %s\n", option.c_str());
      return 2;
    }
  }
  if (threads <= 0) threads = available_cores();
  if (n == 0 || boards_per_deal < 1 || library_batch < 1 || library_batch > 40 || rounds < 1) {
    return 2;
  }

  if (only != "" && only != "library" && only != "engine" && only != "warm") return 2;
  const std::vector<Deal> deals = make_deals(n, seed);
  const DdRequest request = make_request(deals, boards_per_deal, seed);
  std::printf("deals %zu, boards %zu, leads asked %zu, threads %d\n", n, request.tables.size(),
              request.leads.size(), threads);

  Printer notices;
  SolverOptions options;
  options.threads = threads;
  options.table_batch = batch;
  std::vector<DdTable> library;
  // Wall and processor seconds of each round: the library, the engine cold, the engine warm.
  std::vector<double> wall[3], cpu[3];
  const auto run_library = [&] {
    const auto start = std::chrono::steady_clock::now();
    const double before = cpu_seconds();
    if (!library_tables(deals, threads, library_batch, library)) return false;
    wall[0].push_back(seconds_since(start));
    cpu[0].push_back(cpu_seconds() - before);
    std::printf("  library CalcAllTables, %zu a call: %.3f s (CPU %.3f s)\n", library_batch,
                wall[0].back(), cpu[0].back());
    return true;
  };
  const auto run_engine = [&](int warm) {
    if (!warm) {
      for (const char* end : {"", "-wal", "-shm"}) std::remove((cache_path + end).c_str());
    }
    std::unique_ptr<DdCache> cache;
    const auto start = std::chrono::steady_clock::now();
    const double before = cpu_seconds();
    Status status = DdCache::open(cache_path, notices, cache);
    DdAnswers answers;
    DdRunCounts counts;
    if (status.ok()) {
      status = solve_double_dummy(request, cache.get(), options, notices, {}, answers, &counts);
    }
    wall[1 + warm].push_back(seconds_since(start));
    cpu[1 + warm].push_back(cpu_seconds() - before);
    if (!status.ok()) {
      std::fprintf(stderr, "dravenor-dd-bench: %s\n", status.ToString().c_str());
      return false;
    }
    std::printf(
        "  engine %s (batch %zu): %.3f s (CPU %.3f s); tables solved %zu, from the cache "
        "%zu; leads solved %zu, from the cache %zu\n",
        warm ? "warm" : "cold", DoubleDummySolver(options).table_batch(), wall[1 + warm].back(),
        cpu[1 + warm].back(), counts.tables_solved, counts.tables_from_cache, counts.leads_solved,
        counts.leads_from_cache);
    for (std::size_t i = 0; i < library.size(); ++i) {
      if (answers.table(deals[i]) == nullptr || !(*answers.table(deals[i]) == library[i])) {
        std::fprintf(stderr, "dravenor-dd-bench: deal %zu differs from the library's\n", i);
        return false;
      }
    }
    return true;
  };
  for (int round = 0; round < rounds; ++round) {
    std::printf("round %d\n", round + 1);
    // The two take turns at going first, so that a machine getting busier favours neither.
    const bool library_first = round % 2 == 0;
    if (only == "warm") {
      if (!run_engine(1)) return 1;
      continue;
    }
    if (only != "engine" && library_first && !run_library()) return 1;
    if (only != "library" && (!run_engine(0) || (only.empty() && !run_engine(1)))) return 1;
    if (only != "engine" && !library_first && !run_library()) return 1;
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  const char* names[3] = {"library", "engine cold", "engine warm"};
  for (int k = 0; k < 3; ++k) {
    if (!wall[k].empty()) {
      std::printf("median %s: %.3f s (CPU %.3f s)\n", names[k], median(wall[k]), median(cpu[k]));
    }
  }
  if (!wall[0].empty() && !wall[1].empty()) {
    std::printf("engine cold / library: %.3f (CPU %.3f)\n", median(wall[1]) / median(wall[0]),
                median(cpu[1]) / median(cpu[0]));
  }
  if (!wall[0].empty() && !wall[2].empty()) {
    std::printf("engine warm / library: %.4f\n", median(wall[2]) / median(wall[0]));
  }
  std::printf("peak RSS %.1f MB\n", peak_rss_kb() / 1024.0);
  return 0;
}
