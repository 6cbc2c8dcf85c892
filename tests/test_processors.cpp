#include "core/processors.h"

#include <sched.h>

#include <gtest/gtest.h>

namespace {

// The count follows the affinity mask of the calling thread: narrowed to
// one processor and then to two, it says so, and it comes back with the
// mask.
TEST(UsableProcessors, FollowsTheAffinityMask) {
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(sched_getaffinity(0, sizeof(original), &original), 0);
    const int all = CPU_COUNT(&original);
    EXPECT_EQ(usableProcessors(), all);

    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (!CPU_ISSET(cpu, &original)) continue;
        CPU_SET(cpu, &narrowed);
        ++taken;
        ASSERT_EQ(sched_setaffinity(0, sizeof(narrowed), &narrowed), 0);
        EXPECT_EQ(usableProcessors(), taken);
    }

    ASSERT_EQ(sched_setaffinity(0, sizeof(original), &original), 0);
    EXPECT_EQ(usableProcessors(), all);
}

}  // namespace
