#include "base/parallel.h"

#include "base/os.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// The frame and the analyses ask for 2 or 4 threads: those fit here without an allocation.
constexpr int32_t kInlineThreads = 16;

// How long a parked crew thread spins for the next run before it sleeps, and how long the
// calling thread spins for the crew to finish. The runs of a frame follow each other within
// a fraction of a millisecond; waking a sleeping thread takes tens of microseconds here.
constexpr auto kCrewSpin = std::chrono::microseconds(200);
constexpr auto kCallerSpin = std::chrono::microseconds(500);

// Waits until `value` differs from `seen` and returns the new value: spinning for `spin`,
// then sleeping in the atomic's wait.
template <class T, class Duration>
T AwaitChange(const std::atomic<T>& value, T seen, Duration spin)
{
    T now = value.load(std::memory_order_acquire);
    if (now != seen)
        return now;
    const auto until = std::chrono::steady_clock::now() + spin;
    for (uint32_t round = 1;; ++round) {
        _mm_pause();
        now = value.load(std::memory_order_acquire);
        if (now != seen)
            return now;
        if (round % 64 == 0 && std::chrono::steady_clock::now() >= until)
            break;
    }
    while ((now = value.load(std::memory_order_acquire)) == seen)
        value.wait(seen, std::memory_order_acquire);
    return now;
}
}  // namespace

struct WorkerCrew::Shared {
    std::vector<std::thread> threads;
    // Bumped to wake the parked threads for a run (and once more to stop them).
    std::atomic<uint32_t> generation{0};
    // The current run's shares as one word: the share count in the high half, the next share
    // to take in the low half. Any thread of the run takes shares from it until none is left,
    // so that a thread that is late (not yet woken, or waiting for a processor that another
    // program holds) leaves its shares to those that are running instead of holding up the
    // run. Count and next are read together: a thread that wakes after its run has ended
    // takes nothing from it, and one that takes a share of a later run takes it with that
    // run's count.
    std::atomic<uint64_t> shares{0};
    std::atomic<int32_t> done{0};   // shares of the current run that have returned
    std::atomic<bool> busy{false};  // a run is in flight
    // Set once, by the destructor. A thread may be late for a run that has ended long
    // before, so it reads this without any run ordering it.
    std::atomic<bool> stopping{false};
    // The run's routine and its arguments: written before the run's shares are published,
    // and not changed before all of them have returned, so a thread that holds a share reads
    // them safely.
    ParallelRoutine routine = nullptr;
    void* context = nullptr;
    uint32_t parameterBase = 0;

    // Takes the next share of the current run: its number, or -1 when none is left. `count`
    // gets the run's share count.
    int32_t Take(int32_t& count)
    {
        const uint64_t word = shares.fetch_add(1, std::memory_order_acq_rel);
        count = int32_t(word >> 32);
        const int32_t share = int32_t(uint32_t(word));
        return share < count ? share : -1;
    }

    // Runs shares of the current run until none is left; returns how many it ran (`count`
    // as Take gives it).
    int32_t RunShares(int32_t& count)
    {
        int32_t ran = 0;
        for (int32_t share = Take(count); share >= 0; share = Take(count), ++ran)
            routine(context, parameterBase | uint32_t(share));
        return ran;
    }

    static void Loop(Shared* s, uint32_t seen)
    {
        for (;;) {
            seen = AwaitChange(s->generation, seen, kCrewSpin);
            if (s->stopping.load(std::memory_order_acquire))
                return;
            // The run stays in flight until these shares are counted done, so `count` is
            // still its count.
            int32_t count = 0;
            const int32_t ran = s->RunShares(count);
            if (ran > 0 && s->done.fetch_add(ran, std::memory_order_acq_rel) + ran == count)
                s->done.notify_one();
        }
    }
};

WorkerCrew::WorkerCrew() : shared_(std::make_unique<Shared>()) {}
WorkerCrew::WorkerCrew(WorkerCrew&&) noexcept = default;
WorkerCrew& WorkerCrew::operator=(WorkerCrew&& other) noexcept
{
    if (this != &other) {
        WorkerCrew old(std::move(*this));
        shared_ = std::move(other.shared_);
    }
    return *this;
}

WorkerCrew::~WorkerCrew()
{
    if (!shared_ || shared_->threads.empty())
        return;
    shared_->stopping.store(true, std::memory_order_release);
    shared_->generation.fetch_add(1, std::memory_order_release);
    shared_->generation.notify_all();
    for (std::thread& t : shared_->threads)
        t.join();
}

int32_t WorkerCrew::ThreadCount() const { return shared_ ? int32_t(shared_->threads.size()) : 0; }

void WorkerCrew::Run(ParallelRoutine routine, void* context, uint32_t parameterBase,
                     int32_t threadCount)
{
    const int32_t count = ResolveThreadCount(threadCount);
    if (count == 1) {
        routine(context, parameterBase);
        return;
    }
    Shared* s = shared_.get();
    if (!s || s->busy.exchange(true, std::memory_order_acquire)) {
        ParallelRun(routine, context, parameterBase, count);
        return;
    }
    const uint32_t seen = s->generation.load(std::memory_order_relaxed);
    while (int32_t(s->threads.size()) < count - 1) {
        try {
            s->threads.emplace_back(Shared::Loop, s, seen);
        } catch (const std::system_error&) {
            break;  // the shares without a thread run on the calling thread below
        }
    }
    s->routine = routine;
    s->context = context;
    s->parameterBase = parameterBase;
    s->done.store(0, std::memory_order_relaxed);
    // Share 0 is the caller's: the others are taken from 1 on.
    s->shares.store(uint64_t(count) << 32 | 1u, std::memory_order_release);
    if (!s->threads.empty()) {
        s->generation.fetch_add(1, std::memory_order_release);
        s->generation.notify_all();
    }
    routine(context, parameterBase);
    int32_t taken = count;
    const int32_t ran = 1 + s->RunShares(taken);
    int32_t finished = s->done.fetch_add(ran, std::memory_order_acq_rel) + ran;
    while (finished != count)
        finished = AwaitChange(s->done, finished, kCallerSpin);
    s->busy.store(false, std::memory_order_release);
}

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
