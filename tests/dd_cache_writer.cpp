// A helper of the cache tests: stores made-up tables in a double-dummy cache, a transaction a
// batch, so that the tests can kill it partway or run two at once.
//   dd_cache_writer PATH FIRST COUNT BATCH
// stores the tables of entries FIRST .. FIRST + COUNT - 1 (dd_cache_entries.h), BATCH entries a
// transaction. Exits 0 when all are stored, 1 (saying why) when one store fails, 2 on wrong
// arguments.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "dd_cache.h"
#include "dd_cache_entries.h"

namespace {

class Quiet : public dravenor::Notifier {
 public:
  void notice(const std::string& text, const std::string&) override {
    std::fprintf(stderr, "notice: %s\n", text.c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  using namespace dravenor;
  if (argc != 5) return 2;
  const std::uint32_t first = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const std::uint32_t count = static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10));
  const std::uint32_t batch = static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10));
  if (batch == 0) return 2;
  Quiet notices;
  std::unique_ptr<DdCache> cache;
  Status status = DdCache::open(argv[1], notices, cache);
  std::vector<DdCache::TableEntry> entries;
  for (std::uint32_t begin = 0; status.ok() && begin < count; begin += batch) {
    entries.clear();
    for (std::uint32_t i = begin; i < count && i < begin + batch; ++i) {
      entries.push_back({testing::cache_deal(first + i), testing::cache_table(first + i)});
    }
    status = cache->store(entries, {});
  }
  if (!status.ok()) {
    std::fprintf(stderr, "%s\n", status.ToString().c_str());
    return 1;
  }
  return 0;
}
