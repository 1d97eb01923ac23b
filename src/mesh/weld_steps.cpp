#include "mesh/weld_steps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "base/bits.h"
#include "base/parallel.h"
#include "mesh/mesh.h"

namespace {
constexpr uint64_t kMaxCells = uint64_t(1) << 22;
// Below this many eligible vertices the grid is built on one thread: starting workers
// would cost more than they save.
constexpr uint32_t kParallelItems = 200000;
constexpr uint32_t kMaxGridWorkers = 8;  // each holds a count per cell

// The band of a normal's z. Bands are counted from the middle of the 32-bit range, so
// that negative y keep their order; the clamp keeps huge values in range.
uint32_t NormalBand(float y, float width)
{
    if (!(width > 0.0f))
        return 0;
    const double band = std::floor(double(y / width)) + 2147483648.0;
    return band <= 0.0 ? 0u : band >= 4294967295.0 ? 4294967295u : uint32_t(band);
}

// A float's order as an unsigned integer (for non-NaN values; -0 counts as +0, as it
// compares equal to it).
uint32_t OrderOf(float x)
{
    x += 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

// The first index in lo .. hi - 1 whose key is above `value` (hi if none): a binary search
// without branches on the keys, whose outcomes no predictor can guess (measured: the
// branching search was a third of the partner search).
uint32_t FirstKeyAbove(const uint32_t* keys, uint32_t lo, uint32_t hi, uint32_t value)
{
    if (lo == hi)
        return lo;
    const uint32_t* base = keys + lo;
    uint32_t length = hi - lo;
    while (length > 1) {
        const uint32_t half = length / 2;
        base = base[half] <= value ? base + half : base;
        length -= half;
    }
    return uint32_t(base - keys) + (*base <= value);
}
}  // namespace

uint32_t WeldState::Column(float x) const
{
    const float c = std::floor((x - x0) / cell);
    return c <= 0 ? 0 : c >= float(columns - 1) ? columns - 1 : uint32_t(c);
}

uint32_t WeldState::Row(float y) const
{
    const float r = std::floor((y - y0) / cell);
    return r <= 0 ? 0 : r >= float(rows - 1) ? rows - 1 : uint32_t(r);
}

WeldRanges FindWeldRanges(const Mesh& mesh, const MergeOptions& options)
{
    WeldRanges r;
    const uint32_t vertexCount = mesh.vertexCount;
    r.hi = vertexCount;
    r.tableEntries =
        uint32_t(std::min<uint64_t>(uint64_t(mesh.chunkCount) + 1, mesh.chunkTable.size()));
    if (options.restrictToChunk) {
        if (options.chunk >= r.tableEntries) {
            r.valid = false;
            return r;
        }
        const ChunkRecord& c = mesh.chunkTable[options.chunk];
        r.lo = std::min(c.firstVertex, vertexCount);
        r.hi = uint32_t(std::min<uint64_t>(uint64_t(c.firstVertex) + c.vertexCount, vertexCount));
    }
    return r;
}

uint32_t MarkEligibleVertices(WeldState& state, const Vec3* positions, const Vec3* normals,
                              uint32_t vertexCount, WeldWindow window)
{
    state.excluded.Reset(BitArrayBytes(vertexCount), BlockFill::kZero);
    uint8_t* excluded = state.excluded.data();
    const float xLo = window.XLo(), xHi = window.XHi(), yLo = window.YLo(), yHi = window.YHi();
    uint32_t eligibleCount = 0;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        const Vec3 p = positions[v];
        const Vec3 n = normals[v];
        // NaN is outside too.
        if (!(p.x >= xLo && p.x < xHi && p.y >= yLo && p.y < yHi) || p.z != p.z || n.x != n.x ||
            n.y != n.y || n.z != n.z)
            SetBit(excluded, v);
        else
            ++eligibleCount;
    }
    return eligibleCount;
}

void BuildWeldGrid(WeldState& state, const Vec3* positions, const Vec3* normals,
                   uint32_t vertexCount, uint32_t eligibleCount, WeldWindow window, float tolerance,
                   float normalToleranceZ, int32_t threadCount)
{
    state.binWidth = 2.0f * normalToleranceZ;
    // Partners of i lie within [p_i - t, p_i + t) on x and y. On cells 2t wide that square
    // mostly covers 2 x 2 cells where cells t wide put it on 3 x 3: fewer, larger cells to
    // search, each costing a binary search (measured: 7 % faster on a 3,000,000-vertex
    // soup; 4t was no faster).
    const float xLo = window.XLo(), xHi = window.XHi(), yLo = window.YLo(), yHi = window.YHi();
    state.x0 = xLo, state.y0 = yLo;
    state.cell = 2.0f * tolerance * 1.0001f;
    for (;;) {
        const double columns = std::ceil(double(xHi - xLo) / state.cell) + 1;
        const double rows = std::ceil(double(yHi - yLo) / state.cell) + 1;
        if (columns * rows <= double(kMaxCells)) {
            state.columns = uint32_t(columns), state.rows = uint32_t(rows);
            break;
        }
        state.cell *= 2;
    }
    const size_t cellCount = size_t(state.columns) * state.rows;
    // Each worker takes a share of the vertices to count and place, then a share of the
    // cells to sort. Within a cell the vertices of the first share come first, each share in
    // ascending order: the grid is the same for any number of workers.
    uint32_t workers = uint32_t(threadCount > 0                  ? threadCount
                                : eligibleCount < kParallelItems ? 1
                                                                 : ResolveThreadCount(tags::kMax));
    workers = std::clamp(workers, 1u, kMaxGridWorkers);
    const uint8_t* excluded = state.excluded.data();
    auto cellOf = [&](uint32_t v) {
        return state.Row(positions[v].y) * state.columns + state.Column(positions[v].x);
    };
    auto shareOf = [](uint32_t count, uint32_t w, uint32_t parts) {
        return uint32_t(uint64_t(count) * w / parts);
    };
    // 1. Each worker counts its vertices per cell. The cell is found twice rather than
    //    stored: recomputing it is cheaper than fresh memory.
    Block<uint32_t> counts(size_t(workers) * cellCount, BlockFill::kZero);
    ParallelRun(int32_t(workers), 0, [&](uint32_t w) {
        uint32_t* count = counts.data() + size_t(w) * cellCount;
        for (uint32_t v = shareOf(vertexCount, w, workers);
             v < shareOf(vertexCount, w + 1, workers); ++v)
            if (!TestBit(excluded, v))
                ++count[cellOf(v)];
    });
    // 2. Where each worker's vertices go in each cell; start[cell] is where the cell begins.
    Block<uint32_t> start(cellCount + 1, BlockFill::kAny);
    uint32_t next = 0;
    for (size_t cell = 0; cell < cellCount; ++cell) {
        start[cell] = next;
        for (uint32_t w = 0; w < workers; ++w) {
            uint32_t& count = counts[size_t(w) * cellCount + cell];
            const uint32_t n = count;
            count = next;
            next += n;
        }
    }
    start[cellCount] = next;
    // 3. Each worker places its vertices.
    state.items.Reset(eligibleCount, BlockFill::kAny);
    WeldItem* items = state.items.data();
    ParallelRun(int32_t(workers), 0, [&](uint32_t w) {
        uint32_t* fill = counts.data() + size_t(w) * cellCount;
        for (uint32_t v = shareOf(vertexCount, w, workers);
             v < shareOf(vertexCount, w + 1, workers); ++v) {
            if (TestBit(excluded, v))
                continue;
            const Vec3 n = normals[v];
            const uint64_t order = uint64_t(NormalBand(n.z, state.binWidth)) << 32 | OrderOf(n.x);
            items[fill[cellOf(v)]++] = {order, positions[v], n.y, n.z, v};
        }
    });
    // 4. Each worker sorts the cells of its share of the items by band and normal x, and
    //    counts each cell's runs (in cellRuns, summed below).
    state.cellRuns.Reset(cellCount + 1, BlockFill::kAny);
    uint32_t* cellRuns = state.cellRuns.data();
    auto firstCellOf = [&](uint32_t w) {
        return size_t(std::lower_bound(start.data(), start.data() + cellCount,
                                       shareOf(eligibleCount, w, workers)) -
                      start.data());
    };
    auto bandChanges = [items](uint32_t k, uint32_t lo) {
        return k == lo || items[k].Band() != items[k - 1].Band();
    };
    ParallelRun(int32_t(workers), 0, [&](uint32_t w) {
        const size_t end = w + 1 == workers ? cellCount : firstCellOf(w + 1);
        for (size_t cell = w == 0 ? 0 : firstCellOf(w); cell < end; ++cell) {
            const uint32_t lo = start[cell], hi = start[cell + 1];
            if (hi - lo > 1)
                std::sort(items + lo, items + hi,
                          [](const WeldItem& a, const WeldItem& b) { return a.order < b.order; });
            uint32_t runs = 0;
            for (uint32_t k = lo; k < hi; ++k)
                runs += bandChanges(k, lo);
            cellRuns[cell] = runs;
        }
    });
    uint32_t runCount = 0;
    for (size_t cell = 0; cell <= cellCount; ++cell) {
        const uint32_t runs = cell < cellCount ? cellRuns[cell] : 0;
        cellRuns[cell] = runCount;
        runCount += runs;
    }
    // 5. Each worker writes the keys and the runs of its cells.
    state.keys.Reset(eligibleCount, BlockFill::kAny);
    state.runs.Reset(runCount, BlockFill::kAny);
    uint32_t* keys = state.keys.data();
    WeldRun* runs = state.runs.data();
    ParallelRun(int32_t(workers), 0, [&](uint32_t w) {
        const size_t end = w + 1 == workers ? cellCount : firstCellOf(w + 1);
        for (size_t cell = w == 0 ? 0 : firstCellOf(w); cell < end; ++cell) {
            uint32_t run = cellRuns[cell];
            const uint32_t lo = start[cell], hi = start[cell + 1];
            for (uint32_t k = lo; k < hi; ++k) {
                keys[k] = uint32_t(items[k].order);
                if (bandChanges(k, lo))
                    runs[run++] = {items[k].Band(), k, k};
                ++runs[run - 1].end;
            }
        }
    });
}

namespace {

// The partners of vertex i (at p, with normal n) from the cells around it, in
// no particular order. Every partner is welded away at once by the caller, so it leaves
// its cell here, in the same pass over the cell: the cells never hold a vertex that can no
// longer be a partner, and later searches do not read it again (measured: reading such
// vertices over and over was three quarters of the weld of a 3,000,000-vertex soup).
uint32_t FindPartners(uint32_t* partners, WeldState& state, const MergeOptions& options,
                      const WeldRanges& range, uint32_t i, Vec3 p, Vec3 n)
{
    WeldItem* items = state.items.data();
    uint32_t* keys = state.keys.data();
    WeldRun* runs = state.runs.data();
    const uint32_t* cellRuns = state.cellRuns.data();
    const float t = options.tolerance;
    const Vec3 c = options.normalTolerance;
    // Partners have n.z - c.z < z <= n.z + c.z: their bands lie between these two (the
    // division rounds the same way for both ends and for every item).
    const uint32_t bandLo = NormalBand(n.z - c.z, state.binWidth);
    const uint32_t bandHi = NormalBand(n.z + c.z, state.binWidth);
    // Keys above n.x - c.x and at most n.x + c.x.
    const uint32_t above = OrderOf(n.x - c.x), top = OrderOf(n.x + c.x);
    // Partners have p - t <= pj < p + t on x and y, with the bounds computed as in the test
    // below, and a point's cell never decreases as it moves up or right: their cells lie
    // between those of the two corners, mostly 2 x 2 cells on cells 2t wide.
    // (A tolerance so huge that the cell is infinite makes a single cell, and an infinite
    // corner over it has no cell: search them all.)
    const bool oneCell = !(state.cell < std::numeric_limits<float>::infinity());
    const uint32_t q0 = oneCell ? 0 : state.Column(p.x - t);
    const uint32_t q1 = oneCell ? state.columns - 1 : state.Column(p.x + t);
    const uint32_t r0 = oneCell ? 0 : state.Row(p.y - t);
    const uint32_t r1 = oneCell ? state.rows - 1 : state.Row(p.y + t);
    // The runs to search are gathered first, then every binary search is done, then every
    // scan: the searches of different runs do not wait for each other's memory, and each
    // scan's first items are on their way while the others are searched (measured: the
    // first item of a scan was a sixth of the weld, waiting for memory).
    constexpr uint32_t kBatch = 32;
    WeldRun* batch[kBatch];
    uint32_t firsts[kBatch];
    uint32_t batchCount = 0;
    uint32_t partnerCount = 0;
    auto searchBatch = [&] {
        for (uint32_t b = 0; b < batchCount; ++b) {
            firsts[b] = FirstKeyAbove(keys, batch[b]->start, batch[b]->end, above);
            __builtin_prefetch(items + firsts[b]);
        }
        for (uint32_t b = 0; b < batchCount; ++b) {
            WeldRun& run = *batch[b];
            const uint32_t hi = run.end;
            uint32_t k = firsts[b];
            // Every item in a run can still be a partner (welded vertices left their runs),
            // and the tests below are unpredictable: the loop has no branch but its end, and
            // writes each item back whether it stays or not.
            uint32_t kept = k;  // the items that stay are written back in key order
            for (; k < hi && keys[k] <= top; ++k) {
                const WeldItem item = items[k];
                const uint32_t j = item.vertex;
                const Vec3 pj = item.p;
                const bool near = (p.x - t <= pj.x) & (pj.x < p.x + t) & (p.y - t <= pj.y) &
                                  (pj.y < p.y + t) &
                                  ((!options.useZ) | ((p.z - t <= pj.z) & (pj.z < p.z + t)));
                const bool alike = (n.y - c.y < item.ny) & (item.ny <= n.y + c.y) &
                                   (n.z - c.z < item.nz) & (item.nz <= n.z + c.z);
                const bool match = near & alike & (j != i) & (j >= range.lo) & (j < range.hi);
                partners[partnerCount] = j;
                partnerCount += match;
                const uint32_t key = keys[k];
                items[kept] = item;
                keys[kept] = key;
                kept += !match;
            }
            if (kept != k) {
                std::copy(items + k, items + hi, items + kept);
                std::copy(keys + k, keys + hi, keys + kept);
                run.end -= k - kept;
            }
        }
        batchCount = 0;
    };
    for (uint32_t r = r0; r <= r1; ++r) {
        for (uint32_t q = q0; q <= q1; ++q) {
            const uint32_t cell = r * state.columns + q;
            for (uint32_t u = cellRuns[cell]; u < cellRuns[cell + 1]; ++u) {
                if (runs[u].band < bandLo)
                    continue;
                if (runs[u].band > bandHi)
                    break;
                batch[batchCount++] = &runs[u];
                if (batchCount == kBatch)
                    searchBatch();
            }
        }
    }
    searchBatch();
    return partnerCount;
}

}  // namespace

void WeldPartners(Mesh& mesh, WeldState& state, const MergeOptions& options, WeldRanges ranges)
{
    const uint32_t vertexCount = mesh.vertexCount;
    const Vec3* positions = mesh.screenVertices.data();
    const Vec3* normals = mesh.viewVertexNormals.data();
    const ChunkRecord* table = mesh.chunkTable.data();
    state.welder.Reset(vertexCount, BlockFill::kOnes);
    uint32_t* welder = state.welder.data();
    // The search writes one slot past its last partner.
    Block<uint32_t> partners(state.items.size() + 1, BlockFill::kAny);
    // With partners only from a vertex's own chunk: the chunks whose ranges have begun, by
    // table position, so the first entry holding i is the smallest one whose range has not
    // ended (entries that ended leave lazily: i only grows).
    std::vector<uint32_t> byStart, open;
    size_t nextStart = 0;
    if (options.ownChunkOnly) {
        for (uint32_t k = 0; k < ranges.tableEntries; ++k)
            if (table[k].vertexCount > 0)
                byStart.push_back(k);
        std::stable_sort(byStart.begin(), byStart.end(), [table](uint32_t a, uint32_t b) {
            return table[a].firstVertex < table[b].firstVertex;
        });
    }
    auto ends = [table](uint32_t k) {
        return uint64_t(table[k].firstVertex) + table[k].vertexCount;
    };
    for (uint32_t i = 0; i < vertexCount; ++i) {
        if (options.ownChunkOnly) {
            // The chunk whose vertex range holds i; if none does, the previous range stays.
            for (; nextStart < byStart.size() && table[byStart[nextStart]].firstVertex <= i;
                 ++nextStart) {
                open.push_back(byStart[nextStart]);
                std::push_heap(open.begin(), open.end(), std::greater<>());
            }
            while (!open.empty() && ends(open.front()) <= i) {
                std::pop_heap(open.begin(), open.end(), std::greater<>());
                open.pop_back();
            }
            if (!open.empty()) {
                ranges.lo = table[open.front()].firstVertex;
                ranges.hi = uint32_t(std::min<uint64_t>(ends(open.front()), 0xFFFFFFFFu));
            }
        }
        if (TestBit(state.excluded.data(), i) || i < ranges.lo || i >= ranges.hi)
            continue;
        const uint32_t count =
            FindPartners(partners.data(), state, options, ranges, i, positions[i], normals[i]);
        for (uint32_t k = 0; k < count; ++k) {
            welder[partners[k]] = i;
            SetBit(state.excluded.data(), partners[k]);
        }
    }
}

void ApplyWelds(Mesh& mesh, const uint32_t* welder, int32_t threadCount)
{
    const uint32_t faceCount = mesh.faceCount, vertexCount = mesh.vertexCount;
    Face* faces = mesh.faces.data();
    const int32_t workers = threadCount > 0              ? threadCount
                            : faceCount < kParallelItems ? 1
                                                         : ResolveThreadCount(tags::kMax);
    ParallelRun(workers, 0, [&](uint32_t w) {
        const uint32_t end = uint32_t(uint64_t(faceCount) * (w + 1) / uint32_t(workers));
        for (uint32_t f = uint32_t(uint64_t(faceCount) * w / uint32_t(workers)); f < end; ++f) {
            Face& face = faces[f];
            if (!CornersInRange(face, vertexCount))
                continue;
            // The welds of this face's corners, in the order they happened: by welder, then
            // by welded vertex.
            uint32_t welded[3], count = 0;
            for (const uint32_t v : {face.a, face.b, face.c}) {
                bool seen = false;
                for (uint32_t k = 0; k < count; ++k)
                    seen |= welded[k] == v;
                if (welder[v] != kNoWelder && !seen)
                    welded[count++] = v;
            }
            if (count == 0)
                continue;
            auto before = [welder](uint32_t a, uint32_t b) {
                return welder[a] != welder[b] ? welder[a] < welder[b] : a < b;
            };
            // At most three: sorted by exchanges.
            for (uint32_t k = 1; k < count; ++k)
                for (uint32_t m = k; m > 0 && before(welded[m], welded[m - 1]); --m)
                    std::swap(welded[m], welded[m - 1]);
            for (uint32_t k = 0; k < count; ++k) {
                const uint32_t j = welded[k], i = welder[j];
                face.a = face.a == j ? i : face.a;
                face.b = face.b == j ? i : face.b;
                face.c = face.c == j ? i : face.c;
            }
        }
    });
}
