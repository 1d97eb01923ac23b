// The record sort of the topological operations: the radix sort the program uses against
// the classic three-phase scheme (scramble, mean-pivot quicksort that leaves short ranges,
// insertion pass; explicit stack) and std::sort, on 3,000,000 records (three per face of
// a 1,000,000-face mesh) with keys below 500,000 (vertex numbers), random and in face order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "mesh/sort.h"

namespace {

// The three-phase sort, kept here as the yardstick the radix sort has to beat.
void ThreePhaseSort(SortPair* a, SortPair* temp, size_t n)
{
    if (n < 2)
        return;
    if (n > 100) {
        SortPair* src = a;
        SortPair* dst = temp;
        for (int pass = 0; pass < 6; ++pass) {
            const size_t q = n / 4;
            size_t o = 0;
            for (size_t i = 0; i < q; ++i) {
                dst[o++] = src[i];
                dst[o++] = src[q + i];
                dst[o++] = src[2 * q + i];
                dst[o++] = src[3 * q + i];
            }
            for (size_t i = 4 * q; i < n; ++i)
                dst[o++] = src[i];
            std::swap(src, dst);
        }
    }
    // Quicksort on 1 .. n - 1 with an explicit stack in the (now free) temporary buffer.
    struct Range {
        int64_t lo, hi;
    };
    Range* stack = reinterpret_cast<Range*>(temp);
    size_t top = 0;
    stack[top++] = {1, int64_t(n) - 1};
    while (top) {
        const Range r = stack[--top];
        if (r.hi - r.lo < 5)
            continue;
        const uint32_t pivot = uint32_t(a[r.lo].key + a[r.hi].key) >> 1;
        int64_t i = r.lo, j = r.hi;
        while (i <= j) {
            while (a[i].key < pivot)
                ++i;
            while (a[j].key > pivot)
                --j;
            if (i <= j)
                std::swap(a[i++], a[j--]);
        }
        if (r.lo < j)
            stack[top++] = {r.lo, j};
        if (i < r.hi)
            stack[top++] = {i, r.hi};
    }
    for (size_t i = 1; i < n; ++i) {
        const SortPair x = a[i];
        size_t j = i;
        while (j > 0 && a[j - 1].key > x.key) {
            a[j] = a[j - 1];
            --j;
        }
        a[j] = x;
    }
}

std::vector<SortPair> Records(bool random)
{
    const size_t n = 3'000'000;
    std::vector<SortPair> r(n);
    std::mt19937 rng(1);
    for (size_t i = 0; i < n; ++i)
        r[i] = {random ? uint32_t(rng() % 500'000) : uint32_t((i / 3) / 2 + (i % 3) * 7),
                uint32_t(i)};
    return r;
}

template <class Sort>
void Run(benchmark::State& state, Sort sort)
{
    const std::vector<SortPair> input = Records(state.range(0) != 0);
    std::vector<SortPair> work(input.size()), temp(input.size());
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(work.data(), input.data(), input.size() * sizeof(SortPair));
        state.ResumeTiming();
        sort(work.data(), temp.data(), work.size());
    }
    state.SetLabel(state.range(0) ? "random keys" : "face order");
}

void BM_RadixSortPairs(benchmark::State& s) { Run(s, SortPairs); }
void BM_ThreePhaseSort(benchmark::State& s) { Run(s, ThreePhaseSort); }
void BM_StdSort(benchmark::State& s)
{
    Run(s, [](SortPair* a, SortPair*, size_t n) {
        std::sort(a, a + n, [](const SortPair& x, const SortPair& y) { return x.key < y.key; });
    });
}

// Random keys (1) and keys in face order (0), each sort measured the same way.
void SortRuns(benchmark::internal::Benchmark* b)
{
    b->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);
    b->DisplayAggregatesOnly(true);
}

}  // namespace

BENCHMARK(BM_RadixSortPairs)->Apply(SortRuns);
BENCHMARK(BM_ThreePhaseSort)->Apply(SortRuns);
BENCHMARK(BM_StdSort)->Apply(SortRuns);

BENCHMARK_MAIN();
