#pragma once
// Parallel work has one shape: the same routine on N threads at once, each told its own
// number, and the caller waits until all have returned. Work is split statically by the
// callers from the thread number alone; workers only read shared data and write disjoint
// parts of their outputs.
#include <cstdint>
#include <memory>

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

// The same shape on threads kept between runs. A frame runs its shares several times
// (vertex pass, binning, the regions) every few milliseconds; starting a thread for each
// costs tens of microseconds, hundreds on a busy machine, and the frames of a small object
// take two or three milliseconds. The crew starts its threads on the first run that needs
// them and parks them between runs: they spin for a moment (the next run of a frame usually
// comes within it), then sleep until woken.
// A run asked for while another is in flight on the same crew (a share that runs work of
// its own) falls back to ParallelRun, so a crew can be used from anywhere; it is meant to be
// owned by one record and used by one thread at a time.
class WorkerCrew {
public:
    WorkerCrew();
    ~WorkerCrew();  // wakes the threads to stop, and joins them
    WorkerCrew(WorkerCrew&&) noexcept;
    WorkerCrew& operator=(WorkerCrew&&) noexcept;
    WorkerCrew(const WorkerCrew&) = delete;
    WorkerCrew& operator=(const WorkerCrew&) = delete;

    // What ParallelRun does, except that the shares are not bound to threads: share 0 runs
    // on the calling thread, and every other share on whichever thread of the run takes it
    // first, the caller included once its own share is done. Every share runs exactly once,
    // and Run returns after all have returned. The shares must not wait for one another
    // (two may run one after the other on one thread): a thread of the crew that is late,
    // because it was asleep or another program holds the processors, then leaves its
    // shares to the threads that run instead of holding up the whole run.
    void Run(ParallelRoutine routine, void* context, uint32_t parameterBase, int32_t threadCount);

    // The threads started so far (for tests).
    int32_t ThreadCount() const;

private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
};

// ParallelRun on the crew when there is one, else with threads of its own.
inline void ParallelRun(WorkerCrew* crew, ParallelRoutine routine, void* context,
                        uint32_t parameterBase, int32_t threadCount)
{
    if (crew)
        crew->Run(routine, context, parameterBase, threadCount);
    else
        ParallelRun(routine, context, parameterBase, threadCount);
}

// Number of processors this process may run on (at least 1).
int32_t ProcessorCount();
