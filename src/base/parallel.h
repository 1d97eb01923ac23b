#pragma once
// Parallel work has one shape: the same routine on N threads at once, each told its own
// number, and the caller waits until all have returned. Work is split statically by the
// callers from the thread number alone; workers only read shared data and write disjoint
// parts of their outputs.
#include <cstdint>

#include "base/tag_code.h"

// Called on each worker with the caller's context and parameterBase | threadIndex.
using ParallelRoutine = void (*)(void* context, uint32_t parameter);

// Thread numbers live in the low bits of the parameter, below the callers' flag bits.
inline constexpr int32_t kMaxParallelThreads = 1024;

// The thread-count argument: a count, tags::kMax for ProcessorCount(), or -1 for 4. The
// result is clamped to 1 .. kMaxParallelThreads: that many threads run, no more, no fewer.
int32_t ResolveThreadCount(int32_t threadCount);

// Runs routine for every share 0 .. count - 1 of the resolved count at once, share 0 on the
// calling thread and each other share on a thread of its own, and returns when every one has
// returned. A thread that cannot be started runs its share on the calling thread instead, so
// the work is always done.
void ParallelRun(ParallelRoutine routine, void* context, uint32_t parameterBase,
                 int32_t threadCount);

// The same for a callable taking the combined parameter.
template <class F>
void ParallelRun(int32_t threadCount, uint32_t parameterBase, F&& routine)
{
    ParallelRun([](void* c, uint32_t p) { (*static_cast<F*>(c))(p); }, &routine, parameterBase,
                threadCount);
}

// Number of processors this process may run on (at least 1).
int32_t ProcessorCount();
