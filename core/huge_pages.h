// Large tables that a run fills from end to end (a million board records, say) are asked to be
// given in huge pages where the system can, so that filling them costs one fault of the memory
// every 2 MiB instead of every 4 KiB.
#pragma once

#include <cstddef>

namespace dravenor {

// Asks for the 2 MiB-aligned pages within `bytes` from `data` to be huge pages (Linux's
// madvise(MADV_HUGEPAGE)); a hint only, which changes nothing that the program sees. Does
// nothing elsewhere, or for less than two such pages.
void prefer_huge_pages(const void* data, std::size_t bytes);

}  // namespace dravenor
