#include "base/parallel.h"

#include "base/os.h"

#include <algorithm>
#include <array>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// The frame and the analyses ask for 2 or 4 threads: those fit here without an allocation.
constexpr int32_t kInlineThreads = 16;
}  // namespace

int32_t ProcessorCount() { return os::ProcessorCount(); }

int32_t ResolveThreadCount(int32_t threadCount)
{
    if (uint32_t(threadCount) == tags::kMax)
        threadCount = ProcessorCount();
    else if (threadCount == -1)
        threadCount = 4;
    return std::clamp(threadCount, 1, kMaxParallelThreads);
}

void ParallelRun(ParallelRoutine routine, void* context, uint32_t parameterBase,
                 int32_t threadCount)
{
    const int32_t count = ResolveThreadCount(threadCount);
    if (count == 1) {
        routine(context, parameterBase);
        return;
    }
    // Threads keep the process's affinity: pinning buys nothing measurable here and would
    // fight other programs for the same processors. The calling thread does share 0 itself
    // while the others run: one thread fewer to start and to wait for (a start costs tens of
    // microseconds, hundreds on a busy machine, against frames of a few milliseconds).
    std::array<std::thread, kInlineThreads> inlineThreads;
    std::vector<std::thread> manyThreads;
    std::thread* threads = inlineThreads.data();
    if (count > kInlineThreads) {
        manyThreads.resize(size_t(count));
        threads = manyThreads.data();
    }
    for (int32_t i = 1; i < count; ++i) {
        try {
            threads[size_t(i)] = std::thread(routine, context, parameterBase | uint32_t(i));
        } catch (const std::system_error&) {
            routine(context, parameterBase | uint32_t(i));
        }
    }
    routine(context, parameterBase);
    for (int32_t i = 1; i < count; ++i)
        if (threads[size_t(i)].joinable())
            threads[size_t(i)].join();
}
