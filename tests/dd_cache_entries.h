// Made-up entries of the double-dummy cache, the same in the cache tests and in the writer they
// start (dd_cache_writer): entry i is a deal whose bytes spell i and a table that follows from i.
#pragma once

#include <cstdint>

#include "deal.h"
#include "double_dummy.h"

namespace dravenor::testing {

inline Deal cache_deal(std::uint32_t i) {
  Deal d;
  for (int k = 0; k < 4; ++k) d.packed[k] = static_cast<std::uint8_t>(i >> (8 * k));
  d.packed[12] = 0x5A;
  return d;
}

inline DdTable cache_table(std::uint32_t i) {
  DdTable t;
  for (int s = 0; s < kNumStrains; ++s) {
    for (int d = 0; d < 4; ++d) t.tricks[s][d] = static_cast<std::int8_t>((i + 4 * s + d) % 14);
  }
  return t;
}

}  // namespace dravenor::testing
