#pragma once
// The steps of MergeVertices (vertex_cleanup.h), each readable and testable alone:
//   1. FindWeldRanges: the vertex range the weld may touch (a chunk, or all).
//   2. MarkEligibleVertices: the vertices inside the selection window.
//   3. BuildWeldGrid: the eligible vertices in a grid of cells at least 2t wide, each cell
//      sorted by the x of the view normal.
//   4. WeldPartners: for each vertex in ascending order, its partners from the cells its
//      square [p - t, p + t) touches; each partner records its welder.
//   5. ApplyWelds: every face's corners pointed at their welders, in the order the welds
//      happened (welder ascending, then partner ascending).
#include <cstdint>

#include "base/block.h"
#include "base/vecmath.h"
#include "mesh/vertex_cleanup.h"

struct Mesh;

// The selection window in the search space: p is inside when min <= p < max on x and y.
struct WeldWindow {
    float x1, y1, x2, y2;
    float XLo() const { return x1 < x2 ? x1 : x2; }
    float XHi() const { return x1 < x2 ? x2 : x1; }
    float YLo() const { return y1 < y2 ? y1 : y2; }
    float YHi() const { return y1 < y2 ? y2 : y1; }
};

// The vertices a weld may touch: lo .. hi - 1, and the chunk table entries it may consult.
struct WeldRanges {
    bool valid = true;  // false: the chosen chunk is not in the table
    uint32_t lo = 0, hi = 0;
    uint32_t tableEntries = 0;  // chunkCount + 1, at most the table's size
};
WeldRanges FindWeldRanges(const Mesh& mesh, const MergeOptions& options);

// A vertex in its cell. Within a cell the items are ordered by a band of the z of their
// view normal (`band`, bands 2c wide) and then by the x of their view normal: partners need
// both within (n - c, n + c], so a search in at most two bands finds the few worth testing
// in a dense cell. (The z band keeps the far side of an object, which shares its cells with
// the near side but faces the other way, out of the search: measured 1.6 times faster than
// a y band.) The item carries the vertex's position and normal so that scanning a cell reads
// one contiguous run instead of scattered arrays; 32 bytes, two to a cache line.
struct WeldItem {
    uint64_t order;  // the band of normal z (0 when no band width was given), then the
                     // order of normal x: one comparison sorts a cell
    Vec3 p;
    float ny, nz;
    uint32_t vertex;
    uint32_t Band() const { return uint32_t(order >> 32); }
};

// The items of one band in one cell: start .. end - 1. `end` drops as partners are welded
// away, so a run holds only vertices that can still be partners.
struct WeldRun {
    uint32_t band;
    uint32_t start, end;
};

inline constexpr uint32_t kNoWelder = 0xFFFFFFFFu;

// Everything the steps share. A vertex leaves the search (its bit in `excluded`) when it
// is outside the window, has a NaN, or has been welded away.
struct WeldState {
    Block<uint8_t> excluded;  // one bit per vertex
    float x0 = 0, y0 = 0;     // lower corner of the grid
    float cell = 1;           // cell size, at least twice the tolerance
    uint32_t columns = 1, rows = 1;
    Block<uint32_t> cellRuns;  // columns * rows + 1 offsets into runs: a cell's bands, ascending
    Block<WeldRun> runs;
    Block<WeldItem> items;   // eligible vertices, by cell, band and the x of their normal
    Block<uint32_t> keys;    // per item: the order of its normal x. A binary search reads
                             // 8 keys per cache line where it would read 2 items
    float binWidth = 0;      // band width of normal z; 0: one band
    Block<uint32_t> welder;  // per vertex: the vertex it was welded to, or kNoWelder

    uint32_t Column(float x) const;
    uint32_t Row(float y) const;
};

// Sets the exclusion bit of every vertex outside the window or with a NaN in its depth or
// normal (every comparison with it would fail: it can neither have nor be a partner).
// Returns the number of eligible vertices.
uint32_t MarkEligibleVertices(WeldState& state, const Vec3* positions, const Vec3* normals,
                              uint32_t vertexCount, WeldWindow window);

// Sorts the eligible vertices into the grid. Cells are 2t wide (a hair wider), doubled
// until there are at most 2^22 of them: a coarser grid gives the same welds, only slower.
// Within a cell the items are ordered by the band of their normal z (bands
// 2 x normalToleranceZ wide; one band when it is 0), each band is a run, and within a run
// the items are ordered by the x of their normal. threadCount 0 chooses one worker for a
// small grid and one per processor (at most 8) for a large one; the grid is the same.
void BuildWeldGrid(WeldState& state, const Vec3* positions, const Vec3* normals,
                   uint32_t vertexCount, uint32_t eligibleCount, WeldWindow window, float tolerance,
                   float normalToleranceZ = 0.0f, int32_t threadCount = 0);

// For each eligible vertex i in ascending order (within its range): the partners j near
// in position and alike in normal, each excluded and recorded in state.welder as welded to
// i. The faces are not touched: ApplyWelds does that afterwards, in one pass.
void WeldPartners(Mesh& mesh, WeldState& state, const MergeOptions& options, WeldRanges ranges);

// Points the faces at the welders as welding each partner j of each vertex i in turn would
// (i ascending, then j ascending; a weld of j rewrites the corners equal to j of the faces
// that had j as a corner to begin with). Faces with a corner out of range are left.
// threadCount 0 chooses one worker for few faces and one per processor for many.
void ApplyWelds(Mesh& mesh, const uint32_t* welder, int32_t threadCount = 0);
