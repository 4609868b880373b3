// Micro-benchmarks of the two halves of a report run: reading one LIN file's text, and writing
// the report for a set of counted boards. The boards come from the corpus generator, so that
// their auctions are as varied as those of a real folder.
//
//   dravenor-bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "analyzer.h"
#include "corpus.h"
#include "folder_run.h"

namespace {

constexpr std::uint64_t kSeed = 1;

class NoNotices : public dravenor::Notifier {
 public:
  void notice(const std::string&, const std::string&) override {}
};

const dravenor::Players& kestrel() {
  static const dravenor::Players players{"kestrel", "", "", ""};
  return players;
}

const dravenor::corpus::Generator& generator() {
  static const dravenor::corpus::Generator g(kSeed, "kestrel", "wren");
  return g;
}

// The counted boards of the first files of the corpus, at least `boards` of them.
dravenor::BoardSet board_set(std::int64_t boards) {
  dravenor::BoardSet set;
  dravenor::LinFile file;
  for (std::uint64_t f = 0; static_cast<std::int64_t>(set.boards.size()) < boards; ++f) {
    const std::string text = generator().file_text(f);
    if (!dravenor::read_lin(text, "bench.lin", kestrel(), file).ok()) std::abort();
    set.add(file);
  }
  return set;
}

void BM_ReadLin(benchmark::State& state) {
  const std::string text = generator().file_text(0);
  dravenor::LinFile file;
  for (auto _ : state) {
    const dravenor::Status status = dravenor::read_lin(text, "T00001.lin", kestrel(), file);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(file.boards.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetItemsProcessed(state.iterations() * dravenor::corpus::kBoardsPerFile);
}
BENCHMARK(BM_ReadLin);

// read_lin and BoardSet::add together: what each reader thread does per file.
void BM_ReadLinAndAdd(benchmark::State& state) {
  const std::string text = generator().file_text(0);
  dravenor::LinFile file;
  for (auto _ : state) {
    dravenor::BoardSet set;
    if (!dravenor::read_lin(text, "T00001.lin", kestrel(), file).ok()) std::abort();
    set.add(file);
    benchmark::DoNotOptimize(set.boards.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetItemsProcessed(state.iterations() * dravenor::corpus::kBoardsPerFile);
}
BENCHMARK(BM_ReadLinAndAdd);

// The same with the board records kept, as the HTML and JSON reports and the export read.
void BM_ReadLinAndAddRecords(benchmark::State& state) {
  const std::string text = generator().file_text(0);
  dravenor::LinFile file;
  dravenor::ReadOptions options;
  options.keep_records = true;
  dravenor::BoardSet set;
  for (auto _ : state) {
    set.clear();
    if (!dravenor::read_lin(text, "T00001.lin", kestrel(), file, options).ok()) std::abort();
    set.add(file);
    benchmark::DoNotOptimize(set.boards.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetItemsProcessed(state.iterations() * dravenor::corpus::kBoardsPerFile);
}
BENCHMARK(BM_ReadLinAndAddRecords);

// The report for the first state.range(0) boards, in the format state.range(1).
void BM_WriteReport(benchmark::State& state) {
  const dravenor::BoardSet set = board_set(state.range(0));
  const auto format = static_cast<dravenor::ReportFormat>(state.range(1));
  dravenor::ReportHeading heading;
  heading.players = kestrel();
  heading.made_at = "now";
  NoNotices notices;
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    dravenor::write_report(set, heading, format, notices, [&](std::string_view piece) {
      bytes += piece.size();
      benchmark::DoNotOptimize(piece.data());
    });
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set.boards.size()));
  state.counters["report_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteReport)
    ->ArgsProduct({{10'000, 100'000},
                   {static_cast<int>(dravenor::ReportFormat::kText),
                    static_cast<int>(dravenor::ReportFormat::kHtml),
                    static_cast<int>(dravenor::ReportFormat::kJson)}})
    ->ArgNames({"boards", "format"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
