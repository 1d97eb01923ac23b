#include "base/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

TEST(ParallelRun, TellsEachThreadItsNumber)
{
    struct Case {
        int32_t count;
        int32_t expected;
    };
    // Counts past 64 run every thread too; counts outside the range are clamped to it.
    const Case cases[] = {{1, 1},     {3, 3}, {-1, 4}, {int32_t(tags::kMax), ProcessorCount()},
                          {100, 100}, {0, 1}, {-7, 1}, {5000, kMaxParallelThreads}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(ResolveThreadCount(c.count), c.expected);
        std::vector<std::atomic<int>> seen(kMaxParallelThreads + 1);
        const uint32_t base = 0x80000000u;
        ParallelRun(c.count, base, [&](uint32_t parameter) {
            ASSERT_EQ(parameter & 0xFFFF0000u, base);
            seen[parameter & 0xFFFF].fetch_add(1);
        });
        for (int i = 0; i <= kMaxParallelThreads; ++i)
            EXPECT_EQ(seen[size_t(i)].load(), i < c.expected ? 1 : 0) << i;
    }
}
