#include "base/parallel.h"

#include "base/os.h"

#include <array>
#include <cassert>
#include <system_error>
#include <thread>

namespace {
constexpr int32_t kMaxThreads = 64;  // as many as one wait can cover
}

int32_t ProcessorCount() { return os::ProcessorCount(); }

int32_t ResolveThreadCount(int32_t threadCount)
{
    if (uint32_t(threadCount) == tags::kMax)
        return ProcessorCount();
    if (threadCount == -1)
        return 4;
    return threadCount;
}

void ParallelRun(ParallelRoutine routine, void* context, uint32_t parameterBase, int32_t threadCount)
{
    const int32_t count = ResolveThreadCount(threadCount);
    assert(count >= 1 && count <= kMaxThreads);
    if (count <= 1) {
        if (count == 1)
            routine(context, parameterBase);
        return;
    }
    // Threads keep the process's affinity: pinning buys nothing measurable here and would
    // fight other programs for the same processors.
    std::array<std::thread, kMaxThreads> threads;
    const int32_t started = count < kMaxThreads ? count : kMaxThreads;
    for (int32_t i = 0; i < started; ++i) {
        try {
            threads[size_t(i)] = std::thread(routine, context, parameterBase | uint32_t(i));
        } catch (const std::system_error&) {
            routine(context, parameterBase | uint32_t(i));
        }
    }
    for (int32_t i = 0; i < started; ++i)
        if (threads[size_t(i)].joinable())
            threads[size_t(i)].join();
}
