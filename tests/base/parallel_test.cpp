#include "base/parallel.h"

#include <gtest/gtest.h>

#include <array>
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

TEST(WorkerCrew, RunsEveryShareOnceAcrossRunsOfChangingSize)
{
    WorkerCrew crew;
    const int32_t counts[] = {2, 4, 3, 1, 8, 2, 2, 5};
    std::vector<std::atomic<int>> seen(8);
    for (int round = 0; round < 200; ++round) {
        const int32_t count = counts[round % 8];
        for (auto& s : seen)
            s.store(0);
        crew.Run(
            [](void* c, uint32_t p) {
                ASSERT_EQ(p & 0xFFFF0000u, 0x40000000u);
                (*static_cast<std::vector<std::atomic<int>>*>(c))[p & 0xFFFF].fetch_add(1);
            },
            &seen, 0x40000000u, count);
        // Every share has returned when Run returns.
        for (int32_t i = 0; i < 8; ++i)
            ASSERT_EQ(seen[size_t(i)].load(), i < count ? 1 : 0)
                << "round " << round << " share " << i;
    }
    // The threads are kept: as many as the largest run needed besides the caller.
    EXPECT_EQ(crew.ThreadCount(), 7);
}

TEST(WorkerCrew, SharesLeftByLateThreadsRunOnceOnAnyThread)
{
    // Runs of trivial shares in quick succession: the caller often takes every share before
    // a crew thread wakes, and a late thread may wake into the next run. Each share still
    // runs exactly once per run, on whichever thread took it.
    WorkerCrew crew;
    std::array<std::atomic<int>, 4> seen{};
    for (int round = 0; round < 5000; ++round) {
        const int32_t count = 2 + round % 3;
        for (auto& s : seen)
            s.store(0);
        crew.Run([](void* c, uint32_t p) { (*static_cast<decltype(seen)*>(c))[p].fetch_add(1); },
                 &seen, 0, count);
        for (int32_t i = 0; i < 4; ++i)
            ASSERT_EQ(seen[size_t(i)].load(), i < count ? 1 : 0)
                << "round " << round << " share " << i;
    }
}

TEST(WorkerCrew, AShareThatRunsOnTheSameCrewFallsBackToThreadsOfItsOwn)
{
    struct Context {
        WorkerCrew crew;
        std::atomic<int> inner{0};
    } c;
    for (int round = 0; round < 20; ++round) {
        c.inner.store(0);
        c.crew.Run(
            [](void* p, uint32_t) {
                auto& ctx = *static_cast<Context*>(p);
                ctx.crew.Run(
                    [](void* q, uint32_t) { static_cast<Context*>(q)->inner.fetch_add(1); }, &ctx,
                    0, 3);
            },
            &c, 0, 2);
        EXPECT_EQ(c.inner.load(), 6);
    }
}
