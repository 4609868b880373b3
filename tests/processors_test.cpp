// Making room for a new thread moves the caller for a moment only: it may run where it could
// before, however many processors that is.
#include "processors.h"

#include <gtest/gtest.h>

#include <vector>

#ifdef __linux__
#include <sched.h>
#endif

namespace dravenor {
namespace {

#ifdef __linux__
TEST(Processors, MakingRoomForANewThreadLeavesTheCallersProcessorsAsTheyWere) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  // The whole mask, then two processors of it, then one.
  std::vector<cpu_set_t> masks{before};
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE && cpus.size() < 2; ++c) {
    if (CPU_ISSET(c, &before)) cpus.push_back(c);
  }
  for (std::size_t n = cpus.size(); n >= 1; --n) {
    cpu_set_t some;
    CPU_ZERO(&some);
    for (std::size_t i = 0; i < n; ++i) CPU_SET(cpus[i], &some);
    masks.push_back(some);
  }
  for (const cpu_set_t& mask : masks) {
    SCOPED_TRACE(CPU_COUNT(&mask));
    ASSERT_EQ(sched_setaffinity(0, sizeof mask, &mask), 0);
    const int cores = available_cores();
    make_room_for_new_thread();
    cpu_set_t after;
    ASSERT_EQ(sched_getaffinity(0, sizeof after, &after), 0);
    EXPECT_TRUE(CPU_EQUAL(&after, &mask));
    EXPECT_EQ(available_cores(), cores);
    EXPECT_TRUE(CPU_ISSET(sched_getcpu(), &mask));
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
}
#else
TEST(Processors, MakingRoomForANewThreadLeavesTheCallersProcessorsAsTheyWere) {
  make_room_for_new_thread();  // nothing to look at here but that it returns
  EXPECT_GE(available_cores(), 1);
}
#endif

}  // namespace
}  // namespace dravenor
