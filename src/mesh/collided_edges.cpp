#include "mesh/collided_edges.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <span>

#include "base/bits.h"
#include "base/parallel.h"
#include "mesh/mesh.h"
#include "mesh/sort.h"

bool SegmentHitsTriangle(Vec3 origin, Vec3 direction, float length, Vec3 v0, Vec3 v1, Vec3 v2,
                         float& t)
{
    constexpr float e = kSegmentEpsilon;
    const Vec3 e1 = v1 - v0, e2 = v2 - v0;
    const Vec3 p = Cross3(direction, e2);
    const float det = Dot3(e1, p);
    // Either side counts, so the sign of det is not tested; a zero or non-finite det (an
    // edge in the face's plane, a degenerate face, a zero-length edge) is no hit.
    if (det == 0.0f || !std::isfinite(det))
        return false;
    const float inv = 1.0f / det;
    const Vec3 s = origin - v0;
    const float u = Dot3(s, p) * inv;
    if (!(-e < u && u <= 1.0f + e))
        return false;
    const Vec3 q = Cross3(s, e1);
    const float v = Dot3(direction, q) * inv;
    if (!(-e < v && u + v <= 1.0f + e))
        return false;
    t = Dot3(e2, q) * inv;
    if (!(e < t && t <= length))
        return false;
    // Meeting the triangle is not yet passing through it. An end within the tolerance of
    // the face's plane only touches the face: a vertex of one part lying on a face of
    // another where the parts meet, a copy of one of the face's corners (a seam), or the
    // whole edge lying in the plane. Both ends are tested alike, so that whether an edge
    // collides does not depend on which of its ends has the smaller number (the origin). A
    // hit within the tolerance of a corner grazes the face's vertex. These tests run only
    // once the cheaper ones have passed.
    // note: the sides are distances from the plane times |normal|, compared squared. A
    // square root here, with its library fallback, made the search run 2% more
    // instructions on a mesh without a single hit and 7% more on one with many.
    const Vec3 normal = Cross3(e1, e2);
    const float limit = e * e * Dot3(normal, normal);
    const float originSide = Dot3(s, normal);
    const float endSide = originSide + length * Dot3(direction, normal);
    if (originSide * originSide <= limit || endSide * endSide <= limit)
        return false;
    const Vec3 hit = origin + direction * t;
    for (const Vec3 corner : {v0, v1, v2}) {
        const Vec3 d = hit - corner;
        if (Dot3(d, d) <= e * e)
            return false;
    }
    return true;
}

namespace {

constexpr float kSweepMargin = 0.001f;  // a face counts while its min x is within this
constexpr uint32_t kSingleThreadFaces = 400;
constexpr int32_t kMaxWorkers = 31;

struct Box {
    Vec3 lo, hi;
};

Box FaceBox(Vec3 a, Vec3 b, Vec3 c)
{
    return {{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::min({a.z, b.z, c.z})},
            {std::max({a.x, b.x, c.x}), std::max({a.y, b.y, c.y}), std::max({a.z, b.z, c.z})}};
}

// The faces in sweep order, with what the search reads of each kept side by side.
struct SweepOrder {
    uint32_t count = 0;        // faces with every corner in range
    Block<uint32_t> face;      // position -> face index
    Block<Face> corners;       // position -> corners
    Block<Box> boxes;          // position -> bounding box
    Block<float> runningMinX;  // position -> largest min x of positions 0 .. position
};

void BuildSweepOrder(SweepOrder& order, const Mesh& mesh)
{
    const Vertex* p = mesh.vertices.data();
    Block<SortPair> pairs(mesh.faceCount, BlockFill::kAny);
    uint32_t n = 0;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face c = mesh.faces[f];
        if (!CornersInRange(c, mesh.vertexCount))
            continue;
        const float minX = std::min({p[c.a].x, p[c.b].x, p[c.c].x});
        // The object sits in the unit box, so keys lie near 30,000 .. 50,000; an object not
        // fitted yet is clamped into the sort's key range instead of wrapping.
        const double key = std::nearbyint(10000.0 * double(minX) + 40000.0);
        pairs[n++] = {uint32_t(std::clamp(key, 0.0, 2147483647.0)), f};
    }
    Block<SortPair> temporary(n, BlockFill::kAny);
    SortPairs(pairs.data(), temporary.data(), n);

    order.count = n;
    order.face.Reset(n, BlockFill::kAny);
    order.corners.Reset(n, BlockFill::kAny);
    order.boxes.Reset(n, BlockFill::kAny);
    order.runningMinX.Reset(n, BlockFill::kAny);
    float running = -INFINITY;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t f = pairs[i].payload;
        const Face c = mesh.faces[f];
        order.face[i] = f;
        order.corners[i] = c;
        order.boxes[i] = FaceBox(p[c.a], p[c.b], p[c.c]);
        running = std::max(running, order.boxes[i].lo.x);
        order.runningMinX[i] = running;
    }
}

// One edge as the tests see it.
struct EdgeProbe {
    uint32_t u, w;
    Vec3 origin, direction;
    float length;
    Box box;
};

bool MakeProbe(EdgeProbe& probe, const Mesh& mesh, uint32_t e)
{
    const Edge edge = mesh.edges[e];
    if (edge.a >= mesh.vertexCount || edge.b >= mesh.vertexCount)
        return false;
    const Vec3 pu = mesh.vertices[edge.a], pw = mesh.vertices[edge.b];
    const Vec3 d = pw - pu;
    const float length = std::sqrt(Dot3(d, d));
    if (!(length > 0.0f))
        return false;  // a zero-length edge has no direction and hits nothing
    probe = {edge.a,
             edge.b,
             pu,
             d * (1.0f / length),
             length,
             {{std::min(pu.x, pw.x), std::min(pu.y, pw.y), std::min(pu.z, pw.z)},
              {std::max(pu.x, pw.x), std::max(pu.y, pw.y), std::max(pu.z, pw.z)}}};
    return true;
}

// The sweep's tests of one face, shared by both searches so that they cannot disagree.
bool FaceCounts(const EdgeProbe& e, const SweepOrder& order, const Vertex* p, uint32_t position)
{
    const Box& b = order.boxes[position];
    // Apart on every axis: skipped. One axis where the boxes meet lets the exact test run.
    const bool meets = (b.lo.x <= e.box.hi.x && e.box.lo.x < b.hi.x) ||
                       (b.lo.y <= e.box.hi.y && e.box.lo.y < b.hi.y) ||
                       (b.lo.z <= e.box.hi.z && e.box.lo.z < b.hi.z);
    if (!meets)
        return false;
    const Face c = order.corners[position];
    if (c.a == e.u || c.b == e.u || c.c == e.u || c.a == e.w || c.b == e.w || c.c == e.w)
        return false;
    float t;
    return SegmentHitsTriangle(e.origin, e.direction, e.length, p[c.a], p[c.b], p[c.c], t);
}

// Whether the sweep stops before the position: its min x, or one before it, lies more than
// the margin right of the edge's larger x. The running maximum makes that one comparison,
// and every later position is past too.
bool PastSweep(const SweepOrder& order, uint32_t position, float maxX)
{
    return order.runningMinX[position] - kSweepMargin > maxX;
}

struct GridItem {
    Box reach;
    uint32_t position;
};

// Faces in uniform cells of their boxes, each cell's list in sweep order. A face box is
// widened before it is binned: the segment test accepts points slightly outside the
// triangle (barycentric overshoot of kSegmentEpsilon on each coordinate, at most about
// 2 x 1.8 x epsilon x the box extent) and float rounding, so every face an edge can hit
// lies in a cell that the edge's box touches.
struct FaceGrid {
    Vec3 origin{};
    float inverseCell = 1.0f;
    int32_t dims[3] = {1, 1, 1};
    Block<uint32_t> cellStart;  // cells + 1 entries
    // The lists: each item carries its face's widened box (no hit can lie outside it), so
    // that the test which rejects most faces reads the list in order instead of jumping
    // into per-face arrays.
    Block<GridItem> items;

    int32_t Cell(float v, int axis) const
    {
        const float o = axis == 0 ? origin.x : axis == 1 ? origin.y : origin.z;
        const float c = (v - o) * inverseCell;
        if (!(c > 0.0f))
            return 0;
        return int32_t(std::min(c, float(dims[axis] - 1)));
    }
    void Range(const Box& b, int32_t lo[3], int32_t hi[3]) const
    {
        lo[0] = Cell(b.lo.x, 0), lo[1] = Cell(b.lo.y, 1), lo[2] = Cell(b.lo.z, 2);
        hi[0] = Cell(b.hi.x, 0), hi[1] = Cell(b.hi.y, 1), hi[2] = Cell(b.hi.z, 2);
    }
};

Box Widened(const Box& b, float absolute)
{
    const float extent = std::max({b.hi.x - b.lo.x, b.hi.y - b.lo.y, b.hi.z - b.lo.z});
    const float m = 8.0f * kSegmentEpsilon * extent + absolute;
    return {{b.lo.x - m, b.lo.y - m, b.lo.z - m}, {b.hi.x + m, b.hi.y + m, b.hi.z + m}};
}

void BuildFaceGrid(FaceGrid& grid, const SweepOrder& order)
{
    const uint32_t n = order.count;
    Box all{{INFINITY, INFINITY, INFINITY}, {-INFINITY, -INFINITY, -INFINITY}};
    float scale = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        const Box& b = order.boxes[i];
        all.lo = {std::min(all.lo.x, b.lo.x), std::min(all.lo.y, b.lo.y),
                  std::min(all.lo.z, b.lo.z)};
        all.hi = {std::max(all.hi.x, b.hi.x), std::max(all.hi.y, b.hi.y),
                  std::max(all.hi.z, b.hi.z)};
    }
    // The typical face size: the median extent of up to 1,024 faces spread over the order
    // (the median, not the mean: a few long slivers must not make every cell coarse).
    std::array<float, 1024> sample;
    const uint32_t step = n / uint32_t(sample.size()) + 1;
    size_t samples = 0;
    for (uint32_t i = 0; i < n; i += step) {
        const Box& b = order.boxes[i];
        sample[samples++] = std::max({b.hi.x - b.lo.x, b.hi.y - b.lo.y, b.hi.z - b.lo.z});
    }
    float typical = 0.0f;
    if (samples != 0) {
        std::nth_element(sample.begin(), sample.begin() + samples / 2, sample.begin() + samples);
        typical = sample[samples / 2];
    }
    if (n == 0)
        all = {};
    scale = std::max({std::fabs(all.lo.x), std::fabs(all.lo.y), std::fabs(all.lo.z),
                      std::fabs(all.hi.x), std::fabs(all.hi.y), std::fabs(all.hi.z)});
    const float absolute = 1e-5f * scale + 1e-30f;
    all = Widened(all, absolute + 8.0f * kSegmentEpsilon * 2.0f * scale);
    const Vec3 size = all.hi - all.lo;
    const float longest = std::max({size.x, size.y, size.z, 1e-30f});

    // Cells about twice the typical face size, no more cells than about four per face; a
    // mesh of very unequal faces puts its large ones into many cells, so the cell grows
    // until the lists stay within a bound (the search stays correct with any cell size).
    float cell = std::max(2.0f * typical, longest / 1024.0f);
    const uint64_t cellLimit = 4ull * n + 8;
    const uint64_t itemLimit = 12ull * n + 4096;
    Block<uint32_t>& start = grid.cellStart;
    for (;;) {
        for (int a = 0; a < 3; ++a) {
            const float s = a == 0 ? size.x : a == 1 ? size.y : size.z;
            grid.dims[a] = int32_t(std::clamp(std::ceil(s / cell), 1.0f, 1024.0f));
        }
        const uint64_t cells = uint64_t(grid.dims[0]) * grid.dims[1] * grid.dims[2];
        if (cells > cellLimit) {
            cell *= 1.25f;
            continue;
        }
        grid.origin = all.lo;
        grid.inverseCell = 1.0f / cell;
        uint64_t items = 0;
        for (uint32_t i = 0; i < n && items <= itemLimit; ++i) {
            int32_t lo[3], hi[3];
            grid.Range(Widened(order.boxes[i], absolute), lo, hi);
            items += uint64_t(hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
        }
        if (items > itemLimit && cells > 1) {
            cell *= 2.0f;
            continue;
        }
        start.Reset(cells + 1, BlockFill::kZero);
        grid.items.Reset(items, BlockFill::kAny);
        break;
    }

    const int32_t dx = grid.dims[0], dxy = grid.dims[0] * grid.dims[1];
    auto forCells = [&](uint32_t i, auto&& visit) {
        int32_t lo[3], hi[3];
        grid.Range(Widened(order.boxes[i], absolute), lo, hi);
        for (int32_t z = lo[2]; z <= hi[2]; ++z)
            for (int32_t y = lo[1]; y <= hi[1]; ++y)
                for (int32_t x = lo[0]; x <= hi[0]; ++x)
                    visit(uint32_t(z * dxy + y * dx + x));
    };
    // start[c] counts cell c, then holds the end of its list; filling from the last position
    // down moves it to the list's start, leaving each list ascending.
    for (uint32_t i = 0; i < n; ++i)
        forCells(i, [&](uint32_t c) { ++start[c]; });
    for (size_t c = 1; c < start.size(); ++c)
        start[c] += start[c - 1];
    for (uint32_t i = n; i-- > 0;)
        forCells(i, [&, reach = Widened(order.boxes[i], absolute)](uint32_t c) {
            grid.items[--start[c]] = {reach, i};
        });
}

struct SearchJob {
    const Mesh* mesh;
    const SweepOrder* order;
    const FaceGrid* grid;
    uint32_t* firstHitFace;
    int32_t workers;
};

// The edges of one worker: worker k of T takes edgeCount / T edges from k x that on, the
// last one also the remainder. Each edge writes only its own entry.
void SearchEdges(const SearchJob& job, uint32_t worker)
{
    const Mesh& mesh = *job.mesh;
    const SweepOrder& order = *job.order;
    const FaceGrid& grid = *job.grid;
    const Vertex* p = mesh.vertices.data();
    const uint32_t share = mesh.edgeCount / uint32_t(job.workers);
    const uint32_t first = worker * share;
    const uint32_t end = worker + 1 == uint32_t(job.workers) ? mesh.edgeCount : first + share;
    const int32_t dx = grid.dims[0], dxy = grid.dims[0] * grid.dims[1];
    for (uint32_t e = first; e < end; ++e) {
        job.firstHitFace[e] = kNoHit;
        EdgeProbe probe;
        if (!MakeProbe(probe, mesh, e))
            continue;
        // The best position so far that pierces; a face the sweep would not reach (its
        // running min x already past the edge) bounds the search the same way, but is no hit.
        uint32_t best = kNoHit;
        bool bestCounts = false;
        int32_t lo[3], hi[3];
        grid.Range(probe.box, lo, hi);
        for (int32_t z = lo[2]; z <= hi[2]; ++z)
            for (int32_t y = lo[1]; y <= hi[1]; ++y)
                for (int32_t x = lo[0]; x <= hi[0]; ++x) {
                    const uint32_t c = uint32_t(z * dxy + y * dx + x);
                    for (uint32_t k = grid.cellStart[c]; k < grid.cellStart[c + 1]; ++k) {
                        const GridItem& item = grid.items[k];
                        if (item.position >= best)
                            break;  // the list is in sweep order: nothing earlier follows
                        const Box& r = item.reach;
                        if (r.lo.x > probe.box.hi.x || r.hi.x < probe.box.lo.x ||
                            r.lo.y > probe.box.hi.y || r.hi.y < probe.box.lo.y ||
                            r.lo.z > probe.box.hi.z || r.hi.z < probe.box.lo.z)
                            continue;  // too far for any hit
                        if (FaceCounts(probe, order, p, item.position)) {
                            best = item.position;
                            bestCounts = !PastSweep(order, best, probe.box.hi.x);
                            break;
                        }
                    }
                }
        if (best != kNoHit && bestCounts)
            job.firstHitFace[e] = order.face[best];
    }
}

uint32_t CountHits(const uint32_t* firstHitFace, uint32_t edgeCount)
{
    uint32_t hits = 0;
    for (uint32_t e = 0; e < edgeCount; ++e)
        hits += firstHitFace[e] != kNoHit;
    return hits;
}

bool EdgesUsable(const Mesh& mesh)
{
    return mesh.edges.size() >= mesh.edgeCount && mesh.vertices.size() >= mesh.vertexCount &&
           mesh.faces.size() >= mesh.faceCount;
}

}  // namespace

uint32_t FindFirstHits(uint32_t* firstHitFace, const Mesh& mesh, int32_t threadCount)
{
    if (!EdgesUsable(mesh))
        return 0;
    SweepOrder order;
    BuildSweepOrder(order, mesh);
    FaceGrid grid;
    BuildFaceGrid(grid, order);
    int32_t workers = threadCount;
    if (workers == 0)
        workers = mesh.faceCount <= kSingleThreadFaces
                      ? 1
                      : std::min(ResolveThreadCount(tags::kMax), kMaxWorkers);
    workers = std::clamp(ResolveThreadCount(workers), 1, int32_t(std::max(mesh.edgeCount, 1u)));
    SearchJob job{&mesh, &order, &grid, firstHitFace, workers};
    if (workers == 1)
        SearchEdges(job, 0);
    else
        ParallelRun(workers, 0, [&job](uint32_t parameter) { SearchEdges(job, parameter); });
    return CountHits(firstHitFace, mesh.edgeCount);
}

uint32_t FindFirstHitsBySweep(uint32_t* firstHitFace, const Mesh& mesh)
{
    if (!EdgesUsable(mesh))
        return 0;
    SweepOrder order;
    BuildSweepOrder(order, mesh);
    const Vertex* p = mesh.vertices.data();
    for (uint32_t e = 0; e < mesh.edgeCount; ++e) {
        firstHitFace[e] = kNoHit;
        EdgeProbe probe;
        if (!MakeProbe(probe, mesh, e))
            continue;
        for (uint32_t i = 0; i < order.count; ++i) {
            if (order.boxes[i].lo.x - kSweepMargin > probe.box.hi.x)
                break;
            if (FaceCounts(probe, order, p, i)) {
                firstHitFace[e] = order.face[i];
                break;
            }
        }
    }
    return CountHits(firstHitFace, mesh.edgeCount);
}

namespace {

// The sum over the corners at each vertex of the sine of the face's angle there: about 2 pi
// for a vertex inside a smooth surface, less where the surface around it is open or folded.
void ComputeOpenness(Block<float>& openness, const Mesh& mesh)
{
    openness.Reset(mesh.vertexCount, BlockFill::kZero);
    const Vertex* p = mesh.vertices.data();
    auto sine = [](Vec3 a, Vec3 b) {
        const float la = Dot3(a, a), lb = Dot3(b, b);
        if (!(la > 0.0f && lb > 0.0f))
            return 0.0f;
        const float c = Dot3(a, b) / std::sqrt(la * lb);
        return std::sqrt(std::max(0.0f, 1.0f - c * c));
    };
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face c = mesh.faces[f];
        if (!CornersInRange(c, mesh.vertexCount))
            continue;
        const Vec3 a = p[c.a], b = p[c.b], d = p[c.c];
        openness[c.a] += sine(b - a, d - a);
        openness[c.b] += sine(d - b, a - b);
        openness[c.c] += sine(a - d, b - d);
    }
}

uint32_t ApplySmoothing(Mesh& mesh, CollisionMode mode, const uint32_t* firstHitFace)
{
    Block<float> openness;
    if (mode == CollisionMode::kSmoothOpenness)
        ComputeOpenness(openness, mesh);
    // Every move is computed from the positions before the pass; moves land here first and
    // are copied in at the end, the later edge's move of a vertex replacing the earlier one.
    Block<Vec3> moved(mesh.vertexCount, BlockFill::kAny);
    Block<uint8_t> movedBits(BitArrayBytes(mesh.vertexCount), BlockFill::kZero);
    const Vertex* p = mesh.vertices.data();
    for (uint32_t e = 0; e < mesh.edgeCount; ++e) {
        const uint32_t f = firstHitFace[e];
        if (f == kNoHit)
            continue;
        EdgeProbe probe;
        if (!MakeProbe(probe, mesh, e))
            continue;
        const Face c = mesh.faces[f];
        float t;
        if (!SegmentHitsTriangle(probe.origin, probe.direction, probe.length, p[c.a], p[c.b],
                                 p[c.c], t))
            continue;
        const Vec3 hit = probe.origin + probe.direction * t;
        const Vec3 before = hit - probe.direction * kSmoothOffset;
        const Vec3 after = hit + probe.direction * kSmoothOffset;
        uint32_t vertex;
        Vec3 target;
        if (mode == CollisionMode::kSmoothBehind) {
            // The end on the back side of the pierced face is the one that went through.
            const Vec3 normal = Cross3(p[c.b] - p[c.a], p[c.c] - p[c.a]);
            if (Dot3(hit - p[probe.w], normal) < 0.0f)
                vertex = probe.u, target = before;
            else
                vertex = probe.w, target = after;
        } else {
            const float su = openness[probe.u], sw = openness[probe.w];
            if (su >= kOpennessThreshold && sw >= kOpennessThreshold)
                continue;
            vertex = sw > su ? probe.u : probe.w;
            const Vec3 from = p[vertex];
            const Vec3 db = before - from, da = after - from;
            target = Dot3(db, db) <= Dot3(da, da) ? before : after;
        }
        moved[vertex] = target;
        SetBit(movedBits.data(), vertex);
    }
    uint32_t count = 0;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        if (TestBit(movedBits.data(), v)) {
            mesh.vertices[v] = moved[v];
            ++count;
        }
    return count;
}

uint32_t SplitPiercedFaces(Mesh& mesh, const uint32_t* firstHitFace, uint32_t hits)
{
    const uint32_t oldVertices = mesh.vertexCount, oldFaces = mesh.faceCount;
    Block<Vertex> vertices(size_t(oldVertices) + hits, BlockFill::kAny);
    Block<Face> faces(size_t(oldFaces) + 3ull * hits, BlockFill::kAny);
    std::copy(mesh.vertices.data(), mesh.vertices.data() + oldVertices, vertices.data());
    std::copy(mesh.faces.data(), mesh.faces.data() + oldFaces, faces.data());
    Block<uint8_t> split(BitArrayBytes(oldFaces), BlockFill::kZero);
    uint32_t vertexCount = oldVertices, faceCount = oldFaces;
    for (uint32_t e = 0; e < mesh.edgeCount; ++e) {
        const uint32_t f = firstHitFace[e];
        if (f == kNoHit || TestBit(split.data(), f))
            continue;  // a face pierced by several edges is split once, by the first
        EdgeProbe probe;
        if (!MakeProbe(probe, mesh, e))
            continue;
        const Face old = mesh.faces[f];
        const uint32_t a = old.a, b = old.b, c = old.c;
        float t;
        const Vertex* p = mesh.vertices.data();
        if (!SegmentHitsTriangle(probe.origin, probe.direction, probe.length, p[c], p[a], p[b], t))
            continue;  // lost to rounding with the corners in another order: the face stays
        SetBit(split.data(), f);
        const uint32_t n = vertexCount++;
        vertices[n] = probe.origin + probe.direction * t;
        faces[f] = kDeletedFace;
        // Three faces around the new vertex, each with the old face's winding.
        faces[faceCount++] = {b, c, n};
        faces[faceCount++] = {a, n, c};
        faces[faceCount++] = {n, a, b};
    }
    const uint32_t added = vertexCount - oldVertices;
    if (added != 0) {
        InstallMeshArrays(mesh, std::span<const Vertex>(vertices.data(), vertexCount),
                          std::span<const Face>(faces.data(), faceCount));
    }
    return added;
}

}  // namespace

CollisionResult CollidedEdgePass(Mesh& mesh, CollisionMode mode, Progress& progress)
{
    const bool smoothing =
        mode == CollisionMode::kSmoothBehind || mode == CollisionMode::kSmoothOpenness;
    progress.Show(smoothing ? "Smooth inside edges.." : "Collided edges detecting..");
    CollisionResult result;
    if (!EdgesUsable(mesh)) {
        mesh.collidedEdgeBits.Release();
        mesh.collidedEdgeCount = 0;
        return result;
    }
    Block<uint32_t> firstHit(mesh.edgeCount, BlockFill::kAny);
    result.collidedEdges = FindFirstHits(firstHit.data(), mesh);

    switch (mode) {
    case CollisionMode::kMark:
        mesh.collidedEdgeBits.Reset(BitArrayBytes(mesh.edgeCount), BlockFill::kZero);
        for (uint32_t e = 0; e < mesh.edgeCount; ++e)
            if (firstHit[e] != kNoHit)
                SetBit(mesh.collidedEdgeBits.data(), e);
        mesh.collidedEdgeCount = result.collidedEdges == 0 ? 0 : result.collidedEdges - 1;
        break;
    case CollisionMode::kSmoothBehind:
    case CollisionMode::kSmoothOpenness:
        result.movedVertices = ApplySmoothing(mesh, mode, firstHit.data());
        break;
    case CollisionMode::kSplitPierced:
        result.splitFaces = SplitPiercedFaces(mesh, firstHit.data(), result.collidedEdges);
        mesh.collidedEdgeBits.Release();
        mesh.collidedEdgeCount = 0;
        break;
    }
    return result;
}
