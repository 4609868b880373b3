/*
 * Counts the processors open to this process and, on Linux, pushes the calling thread off its
 * current one by briefly narrowing its affinity mask.
 */
#include "processors.h"

#include <algorithm>
#include <bit>
#include <thread>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

namespace dravenor {

int available_cores() {
#ifdef _WIN32
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
    return std::popcount(static_cast<unsigned long long>(process));
  }
#elif defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
#endif
  // hardware_concurrency gives 0 when the count is unknown.
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void make_room_for_new_thread() {
#ifdef __linux__
  cpu_set_t all;
  if (sched_getaffinity(0, sizeof all, &all) != 0 || CPU_COUNT(&all) < 2) return;
  const int here = sched_getcpu();
  if (here < 0 || !CPU_ISSET(here, &all)) return;
  cpu_set_t others = all;
  CPU_CLR(here, &others);
  // The narrowed mask makes the kernel migrate the thread at once; without restoring `all`, it
  // would stay barred from `here`.
  if (sched_setaffinity(0, sizeof others, &others) == 0) sched_setaffinity(0, sizeof all, &all);
#endif
}

}  // namespace dravenor
