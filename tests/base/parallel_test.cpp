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
    const Case cases[] = {{1, 1}, {3, 3}, {-1, 4}, {int32_t(tags::kMax), ProcessorCount()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<std::atomic<int>> seen(64);
        const uint32_t base = 0x80000000u;
        ParallelRun(c.count, base, [&](uint32_t parameter) {
            ASSERT_EQ(parameter & 0xFFFF0000u, base);
            seen[parameter & 0xFFFF].fetch_add(1);
        });
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(seen[size_t(i)].load(), i < c.expected ? 1 : 0) << i;
    }
}
