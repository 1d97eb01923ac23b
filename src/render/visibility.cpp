#include "render/visibility.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/bits.h"
#include "base/parallel.h"
#include "mesh/chunks.h"
#include "mesh/inside_faces.h"
#include "mesh/mesh.h"
#include "render/pixel_ops.h"
#include "render/raster.h"
#include "render/triangle_walk.h"

namespace {

constexpr size_t kImageCells = size_t(kVisibilitySize) * kVisibilitySize;
constexpr float kFacePassClear = 60000.1f;     // the face-index pass's empty depth
constexpr uint32_t kOrientationsPerBatch = 4;  // per worker between two monitor calls

constexpr auto kInsideFaceOrientations = [] {
    std::array<Orientation, 512> t{};
    size_t i = 0;
    for (int a = 0; a < 256; a += 32)
        for (int b = 0; b < 256; b += 32)
            for (int c = 0; c < 256; c += 32)
                t[i++] = {uint8_t(a), uint8_t(b), uint8_t(c)};
    return t;
}();

constexpr auto kCropFrontOrientations = [] {
    std::array<Orientation, 27> t{};
    constexpr int kAngles[] = {-17, -1, 15};  // as bytes: 239, 255, 15
    size_t i = 0;
    for (int a : kAngles)
        for (int b : kAngles)
            for (int c : kAngles)
                t[i++] = {uint8_t(a), uint8_t(b), uint8_t(c)};
    return t;
}();

constexpr auto kInsideVertexOrientations = [] {
    std::array<Orientation, 1452> t{};
    size_t i = 0;
    for (int k = 0; k < 4; ++k)
        for (int a = 64 * k; a <= 64 * k + 48; a += 24)
            for (int b = 0; b <= 240; b += 24)
                for (int c = 0; c <= 240; c += 24)
                    t[i++] = {uint8_t(a), uint8_t(b), uint8_t(c)};
    return t;
}();

// Whether a triangle can give a span inside the image: the walker draws rows top.y ..
// bottom.y - 1, so one wholly above or below the image (or on one row) draws nothing and is
// skipped before the walker sets it up. Sideways the walker's rounded slopes may drift up
// to half a pixel per 1024 rows, at most 32 pixels over the int16 range: the margin keeps
// the skip exact.
inline bool MayTouchImage(const ImagePoint& a, const ImagePoint& b, const ImagePoint& c)
{
    constexpr int32_t kDrift = 40;
    const int32_t minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    const int32_t minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    return minY < maxY && maxY > 0 && minY < kVisibilitySize && maxX > -kDrift &&
           minX < kVisibilitySize + kDrift;
}

// A row of a span routine on the image: ordered ends clipped to columns 0 .. 999, z at the
// left end and the step, as the spans of render/spans compute them. False when empty.
struct ImageRow {
    int32_t xl, xr;
    float z, dz;
};
inline bool ClipImageRow(ImageRow& row, int32_t xa, int32_t xb, int32_t y, float za, float zb)
{
    if (y < 0 || y >= kVisibilitySize || xa == xb)
        return false;
    if (xa > xb) {
        std::swap(xa, xb);
        std::swap(za, zb);
    }
    if (xa >= kVisibilitySize || xb <= 0)
        return false;
    row.z = za;
    row.xr = std::min(xb, kVisibilitySize);
    if (xb - xa == 1) {  // one pixel at its left end: the step is never used
        row.dz = 0.0f;
        row.xl = xa;
        return true;
    }
    row.dz = (zb - za) / float(xb - xa);
    if (xa < 0) {
        row.z += row.dz * float(-xa);
        xa = 0;
    }
    row.xl = xa;
    return true;
}

// DepthMinSpan on the image: z stored where strictly nearer, z stepped by addition.
struct NearestDepthSpan {
    float* depth;
    void operator()(int32_t xa, int32_t xb, int32_t y, float za, float zb) const
    {
        ImageRow row;
        if (!ClipImageRow(row, xa, xb, y, za, zb))
            return;
        float* target = depth + size_t(y) * kVisibilitySize;
        float z = row.z;
        for (int32_t x = row.xl; x < row.xr; ++x, z += row.dz)
            if (z < target[x])
                target[x] = z;
    }
};

// FlatSpan with fixed rows on the image: the value and z written where z <= stored, four
// pixels at a time with z at pixel k = z + k dz, the rest stepped by addition (FlatSpan's
// arithmetic exactly).
struct FaceIndexSpan {
    uint32_t* index;
    float* depth;
    uint32_t value;
    void operator()(int32_t xa, int32_t xb, int32_t y, float za, float zb) const
    {
        ImageRow row;
        if (!ClipImageRow(row, xa, xb, y, za, zb))
            return;
        const size_t start = size_t(y) * kVisibilitySize;
        uint32_t* values = index + start;
        float* d = depth + start;
        int32_t x = row.xl;
        float z = row.z;
        if (row.xr - x >= 4) {
            __m128 z4 = _mm_add_ps(_mm_set1_ps(row.z),
                                   _mm_mul_ps(_mm_set1_ps(row.dz), _mm_setr_ps(0, 1, 2, 3)));
            const __m128 step4 = _mm_set1_ps(4.0f * row.dz);
            const __m128i value4 = _mm_set1_epi32(int32_t(value));
            for (; x + 4 <= row.xr; x += 4, z4 = _mm_add_ps(z4, step4)) {
                const __m128 stored = _mm_loadu_ps(d + x);
                const __m128 nearer = _mm_cmple_ps(z4, stored);
                if (_mm_movemask_ps(nearer) == 0)
                    continue;
                _mm_storeu_ps(d + x, _mm_blendv_ps(stored, z4, nearer));
                __m128i* v = reinterpret_cast<__m128i*>(values + x);
                _mm_storeu_si128(
                    v, _mm_blendv_epi8(_mm_loadu_si128(v), value4, _mm_castps_si128(nearer)));
            }
            z = _mm_cvtss_f32(z4);
        }
        for (; x < row.xr; ++x, z += row.dz) {
            if (z <= d[x]) {
                d[x] = z;
                values[x] = value;
            }
        }
    }
};

template <class Draw>
void ForEachDrawnFace(const ImagePoint* points, uint32_t vertexCount, std::span<const Face> faces,
                      Draw&& draw)
{
    for (size_t i = 0; i < faces.size(); ++i) {
        const Face f = faces[i];
        if (!CornersInRange(f, vertexCount))
            continue;
        const ImagePoint a = points[f.a], b = points[f.b], c = points[f.c];
        if (!MayTouchImage(a, b, c))
            continue;
        const ScreenPoint p[3] = {{a.x, a.y}, {b.x, b.y}, {c.x, c.y}};
        const float z[3] = {a.z, b.z, c.z};
        draw(p, z, uint32_t(i));
    }
}

// The marking pass reads an image only at the pixels of the vertices not seen yet (a
// vertex's own pixel and the two to its right). Once most vertices are seen, most faces
// cover none of those pixels: a mask of 8 x 8 tiles holding such pixels lets those faces be
// skipped before the walker. Every face over a marked tile is still drawn whole, so each
// pixel read holds the depth a full drawing gives it.
constexpr int32_t kTileShift = 3;
constexpr int32_t kTileColumns = (kVisibilitySize + 7) >> kTileShift;
constexpr size_t kTileCount = size_t(kTileColumns) * kTileColumns;

// Marks the tiles read for the vertices whose bit is clear; false when none is read.
bool MarkReadTiles(uint8_t* tiles, const ImagePoint* points, const uint8_t* seen,
                   uint32_t vertexCount)
{
    std::memset(tiles, 0, kTileCount);
    bool any = false;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        const ImagePoint p = points[v];
        if (TestBit(seen, v) || p.x < 0 || p.x >= kVisibilitySize || p.y < 0 ||
            p.y >= kVisibilitySize)
            continue;
        uint8_t* row = tiles + size_t(p.y >> kTileShift) * kTileColumns;
        row[p.x >> kTileShift] = 1;
        row[std::min(p.x + 2, kVisibilitySize - 1) >> kTileShift] = 1;
        any = true;
    }
    return any;
}

// Whether the triangle may draw into a marked tile: its rows, and its columns widened by
// the walker's drift (half a pixel per 1024 rows, plus the rounding down of the ends).
// A triangle over many tiles is simply drawn.
inline bool MayDrawReadTile(const uint8_t* tiles, const ImagePoint& a, const ImagePoint& b,
                            const ImagePoint& c)
{
    const int32_t minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    const int32_t drift = 2 + (maxY - minY) / 1024;
    const int32_t x0 = std::max(std::min({a.x, b.x, c.x}) - drift, 0);
    const int32_t x1 = std::min(std::max({a.x, b.x, c.x}) + drift, kVisibilitySize - 1);
    const int32_t y0 = std::max(minY, 0), y1 = std::min(maxY - 1, kVisibilitySize - 1);
    if (x0 > x1 || y0 > y1)
        return false;
    const int32_t tx0 = x0 >> kTileShift, tx1 = x1 >> kTileShift;
    const int32_t ty0 = y0 >> kTileShift, ty1 = y1 >> kTileShift;
    if ((tx1 - tx0 + 1) * (ty1 - ty0 + 1) > 64)
        return true;
    for (int32_t ty = ty0; ty <= ty1; ++ty)
        for (int32_t tx = tx0; tx <= tx1; ++tx)
            if (tiles[size_t(ty) * kTileColumns + size_t(tx)])
                return true;
    return false;
}

// Runs of consecutive faces, which in a mesh lie close together: a sphere around each run's
// corners, projected once per image, lets a whole run be skipped when it covers no marked
// tile, without reading its faces. (Turning keeps distances, so every corner stays within
// the projected radius of the projected centre.)
constexpr uint32_t kClusterFaces = 16;
struct FaceCluster {
    Vec3 centre;
    float radius;  // object units; negative: the run cannot be bounded on the image
};

void BuildClusters(Block<FaceCluster>& clusters, std::span<const Face> faces, const Vec3* vertices,
                   uint32_t vertexCount)
{
    const size_t count = (faces.size() + kClusterFaces - 1) / kClusterFaces;
    clusters.Reset(count + 1, BlockFill::kAny);
    for (size_t k = 0; k < count; ++k) {
        Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
        const size_t end = std::min(faces.size(), (k + 1) * kClusterFaces);
        for (size_t i = k * kClusterFaces; i < end; ++i) {
            const Face f = faces[i];
            if (!CornersInRange(f, vertexCount))
                continue;
            for (const uint32_t v : {f.a, f.b, f.c}) {
                const Vec3 p = vertices[v];
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
                hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            }
        }
        const Vec3 centre = (lo + hi) * 0.5f;
        const Vec3 half = (hi - lo) * 0.5f;
        const float radius = std::sqrt(Dot3(half, half)) * 1.0001f + 1e-6f;
        // Far from the centre the walker's corners saturate to the int16 range and no longer
        // follow the sphere; such runs (and empty or non-finite ones) are always drawn.
        const bool bounded = lo.x <= hi.x && std::sqrt(Dot3(centre, centre)) + radius < 60.0f;
        clusters[k] = {centre, bounded ? radius : -1.0f};
    }
}

// Counts of marked tiles above and left of each tile corner, for rectangle queries.
void SumTiles(uint32_t* sums, const uint8_t* tiles)
{
    constexpr size_t kRow = kTileColumns + 1;
    std::fill_n(sums, kRow, 0u);
    for (int32_t ty = 0; ty < kTileColumns; ++ty) {
        uint32_t run = 0;
        sums[size_t(ty + 1) * kRow] = 0;
        for (int32_t tx = 0; tx < kTileColumns; ++tx) {
            run += tiles[size_t(ty) * kTileColumns + size_t(tx)];
            sums[size_t(ty + 1) * kRow + size_t(tx + 1)] =
                sums[size_t(ty) * kRow + size_t(tx + 1)] + run;
        }
    }
}

// Whether the cluster's projected box (widened by rounding and the walker's drift) meets a
// marked tile.
inline bool ClusterMayDrawReadTile(const uint32_t* sums, const FaceCluster& cluster, const Mat3& m)
{
    if (cluster.radius < 0.0f)
        return true;
    const Vec3 c = cluster.centre;
    const float x = c.x * m(0, 0) + c.y * m(1, 0) + c.z * m(2, 0) + kVisibilityOffset;
    const float y = c.x * m(0, 1) + c.y * m(1, 1) + c.z * m(2, 1) + kVisibilityOffset;
    const float r = cluster.radius * kVisibilityScale;
    const float margin = r + 4.0f + (2.0f * r + 2.0f) / 1024.0f;
    const int32_t x0 = std::max(int32_t(std::floor(x - margin)), 0);
    const int32_t x1 = std::min(int32_t(std::ceil(x + margin)), kVisibilitySize - 1);
    const int32_t y0 = std::max(int32_t(std::floor(y - margin)), 0);
    const int32_t y1 = std::min(int32_t(std::ceil(y + margin)), kVisibilitySize - 1);
    if (x0 > x1 || y0 > y1)
        return false;
    constexpr size_t kRow = kTileColumns + 1;
    const size_t tx0 = size_t(x0 >> kTileShift), tx1 = size_t(x1 >> kTileShift) + 1;
    const size_t ty0 = size_t(y0 >> kTileShift), ty1 = size_t(y1 >> kTileShift) + 1;
    return sums[ty1 * kRow + tx1] + sums[ty0 * kRow + tx0] !=
           sums[ty0 * kRow + tx1] + sums[ty1 * kRow + tx0];
}

// Runs `work(orientationIndex, worker)` for every orientation, spread over the workers in
// batches; between batches the monitor sees the progress on the calling thread.
template <class Work>
bool RunOrientations(size_t orientationCount, int32_t workerCount, PassMonitor& monitor,
                     Work&& work)
{
    const uint32_t total = uint32_t(orientationCount);
    const uint32_t batch = uint32_t(workerCount) * kOrientationsPerBatch;
    for (uint32_t start = 0; start < total; start += batch) {
        if (!monitor.Continue(start, total))
            return false;
        const uint32_t end = std::min(total, start + batch);
        ParallelRun(workerCount, 0, [&](uint32_t worker) {
            for (uint32_t i = start + worker; i < end; i += uint32_t(workerCount))
                work(i, worker);
        });
    }
    return monitor.Continue(total, total);
}

void FillImage(Block<float>& image, float value)
{
    Fill32(image.data(), image.size(), std::bit_cast<uint32_t>(value));
}

// Each worker owns 8 MB of images and a copy of the projected vertices: beyond 16 workers
// the memory grows faster than the passes speed up.
constexpr int32_t kMaxWorkers = 16;

int32_t WorkerCount(int32_t threads, size_t orientationCount)
{
    return std::max<int32_t>(1, std::min<int32_t>({ResolveThreadCount(threads), kMaxWorkers,
                                                   int32_t(orientationCount)}));
}

}  // namespace

bool IsVertexSeen(const float* depth, ImagePoint p)
{
    if (p.x < 0 || p.x >= kVisibilitySize || p.y < 0 || p.y >= kVisibilitySize)
        return false;
    const float* row = depth + size_t(p.y) * kVisibilitySize;
    if (row[p.x] == kVisibilityBackground)
        return true;
    const int32_t last = std::min(p.x + 2, kVisibilitySize - 1);
    for (int32_t x = p.x; x <= last; ++x)
        if (row[x] - 0.0001f < p.z && p.z <= row[x] + 0.0001f)
            return true;
    return false;
}

std::span<const Orientation> InsideFaceOrientations() { return kInsideFaceOrientations; }
std::span<const Orientation> CropFrontOrientations() { return kCropFrontOrientations; }
std::span<const Orientation> InsideVertexOrientations() { return kInsideVertexOrientations; }

void ProjectToImage(ImagePoint* out, const Vec3* vertices, uint32_t count, Orientation o)
{
    Mat3 m = RotationMatrix(o.z, o.y, o.x);
    ScaleMatrix3(m, kVisibilityScale);
    for (uint32_t i = 0; i < count; ++i) {
        const Vec3 v = vertices[i];
        const float x = v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0) + kVisibilityOffset;
        const float y = v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1) + kVisibilityOffset;
        const float z = v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2) + kVisibilityOffset;
        const ScreenPoint p = ToScreenPoint(x, y);
        out[i] = {p.x, p.y, z};
    }
}

void DrawFaceIndices(uint32_t* index, float* depth, const ImagePoint* points, uint32_t vertexCount,
                     std::span<const Face> faces)
{
    ForEachDrawnFace(
        points, vertexCount, faces, [&](const ScreenPoint* p, const float* z, uint32_t face) {
            raster_detail::WalkDepthTriangle<true>(p, z, FaceIndexSpan{index, depth, face});
        });
}

void DrawNearestDepth(float* depth, const ImagePoint* points, uint32_t vertexCount,
                      std::span<const Face> faces)
{
    ForEachDrawnFace(points, vertexCount, faces,
                     [&](const ScreenPoint* p, const float* z, uint32_t) {
                         raster_detail::WalkDepthTriangle<true>(p, z, NearestDepthSpan{depth});
                     });
}

bool FindVisibleFaces(Block<uint8_t>& visible, const Mesh& mesh,
                      std::span<const Orientation> orientations, int32_t threads,
                      PassMonitor& monitor)
{
    visible.Release();
    const uint32_t faceCount = mesh.faceCount, vertexCount = mesh.vertexCount;
    const int32_t workerCount = WorkerCount(threads, orientations.size());
    struct Worker {
        Block<uint32_t> index;
        Block<float> depth;
        Block<ImagePoint> points;
        Block<uint8_t> flags;
    };
    std::vector<Worker> workers(static_cast<size_t>(workerCount));
    for (Worker& w : workers) {
        w.index.Reset(kImageCells, BlockFill::kOnes);  // kDeletedIndex: no face
        w.depth.Reset(kImageCells, BlockFill::kAny);
        FillImage(w.depth, kFacePassClear);
        w.points.Reset(size_t(vertexCount) + 1, BlockFill::kAny);
        w.flags.Reset(size_t(faceCount) + 1, BlockFill::kZero);
    }
    const std::span<const Face> faces{mesh.faces.data(), faceCount};
    const bool finished =
        RunOrientations(orientations.size(), workerCount, monitor, [&](uint32_t i, uint32_t k) {
            Worker& w = workers[k];
            const ImagePoint* points = w.points.data();
            ProjectToImage(w.points.data(), mesh.vertices.data(), vertexCount, orientations[i]);
            DrawFaceIndices(w.index.data(), w.depth.data(), points, vertexCount, faces);
            // Faces draw only between the highest and the lowest vertex row. Those rows are
            // read once, and cleared in the same pass for the next orientation (the images
            // start and end every orientation clear).
            int32_t top = kVisibilitySize, bottom = 0;
            for (uint32_t v = 0; v < vertexCount; ++v) {
                top = std::min(top, points[v].y);
                bottom = std::max(bottom, points[v].y);
            }
            top = std::max(top, 0);
            bottom = std::min(bottom, kVisibilitySize);
            if (top >= bottom)
                return;
            const size_t first = size_t(top) * kVisibilitySize;
            const size_t count = size_t(bottom - top) * kVisibilitySize;
            uint32_t* cell = w.index.data() + first;
            uint8_t* flags = w.flags.data();
            for (size_t c = 0; c < count; ++c) {
                if (cell[c] < faceCount) {
                    flags[cell[c]] = 1;
                    cell[c] = kDeletedIndex;
                }
            }
            Fill32(w.depth.data() + first, count, std::bit_cast<uint32_t>(kFacePassClear));
        });
    if (!finished)
        return false;
    visible = std::move(workers[0].flags);
    for (size_t k = 1; k < workers.size(); ++k)
        for (uint32_t f = 0; f < faceCount; ++f)
            visible[f] |= workers[k].flags[f];
    return true;
}

bool FindInsideVertices(InsideVertexMarks& marks, const Mesh& mesh, std::optional<uint32_t> chunk,
                        std::span<const Orientation> orientations, int32_t threads,
                        PassMonitor& monitor)
{
    const uint32_t faceCount = mesh.faceCount, vertexCount = mesh.vertexCount;
    // With a chunk, only its faces are drawn: collected once, not filtered per orientation.
    Block<Face> chunkFaces;
    std::span<const Face> faces{mesh.faces.data(), faceCount};
    if (chunk) {
        uint32_t n = 0;
        if (mesh.faceChunk.size() >= faceCount) {
            chunkFaces.Reset(size_t(faceCount) + 1, BlockFill::kAny);
            for (uint32_t f = 0; f < faceCount; ++f)
                if (FaceOfChunk(mesh.faceChunk[f], *chunk, mesh.chunkCount))
                    chunkFaces[n++] = mesh.faces[f];
        }
        faces = {chunkFaces.data(), n};
    }
    const int32_t workerCount = WorkerCount(threads, orientations.size());
    struct Worker {
        Block<float> depth;
        Block<ImagePoint> points;
        Block<uint8_t> bits;
        Block<uint8_t> tiles;
        Block<uint32_t> tileSums;
    };
    const size_t bitBytes = BitArrayBytes(vertexCount) + 30;
    std::vector<Worker> workers(static_cast<size_t>(workerCount));
    for (Worker& w : workers) {
        w.depth.Reset(kImageCells, BlockFill::kAny);
        w.points.Reset(size_t(vertexCount) + 1, BlockFill::kAny);
        w.bits.Reset(bitBytes, BlockFill::kZero);
        w.tiles.Reset(kTileCount, BlockFill::kAny);
        w.tileSums.Reset(size_t(kTileColumns + 1) * (kTileColumns + 1), BlockFill::kAny);
    }
    Block<FaceCluster> clusters;
    BuildClusters(clusters, faces, mesh.vertices.data(), vertexCount);
    const bool finished =
        RunOrientations(orientations.size(), workerCount, monitor, [&](uint32_t i, uint32_t k) {
            Worker& w = workers[k];
            ProjectToImage(w.points.data(), mesh.vertices.data(), vertexCount, orientations[i]);
            uint8_t* bits = w.bits.data();
            const ImagePoint* points = w.points.data();
            if (!MarkReadTiles(w.tiles.data(), points, bits, vertexCount))
                return;  // every vertex on the image is seen already
            FillImage(w.depth, kVisibilityBackground);
            float* depth = w.depth.data();
            const uint8_t* tiles = w.tiles.data();
            SumTiles(w.tileSums.data(), tiles);
            Mat3 m = RotationMatrix(orientations[i].z, orientations[i].y, orientations[i].x);
            ScaleMatrix3(m, kVisibilityScale);
            for (size_t c = 0; c * kClusterFaces < faces.size(); ++c) {
                if (!ClusterMayDrawReadTile(w.tileSums.data(), clusters[c], m))
                    continue;
                const std::span<const Face> run = faces.subspan(
                    c * kClusterFaces,
                    std::min<size_t>(kClusterFaces, faces.size() - c * kClusterFaces));
                ForEachDrawnFace(
                    points, vertexCount, run,
                    [&](const ScreenPoint* p, const float* z, uint32_t face) {
                        const Face f = run[face];
                        if (MayDrawReadTile(tiles, points[f.a], points[f.b], points[f.c]))
                            raster_detail::WalkDepthTriangle<true>(p, z, NearestDepthSpan{depth});
                    });
            }
            for (uint32_t v = 0; v < vertexCount; ++v)
                if (!TestBit(bits, v) && IsVertexSeen(depth, points[v]))
                    SetBit(bits, v);
        });
    if (!finished)
        return false;
    marks.bits = std::move(workers[0].bits);
    for (size_t k = 1; k < workers.size(); ++k)
        for (size_t b = 0; b < bitBytes; ++b)
            marks.bits[b] |= workers[k].bits[b];
    marks.insideCount = uint32_t(CountClearBits(marks.bits.data(), vertexCount));
    return true;
}

uint32_t FixFaceOrientation(Mesh& mesh, Orientation o)
{
    const uint32_t faceCount = mesh.faceCount, vertexCount = mesh.vertexCount;
    if (faceCount == 0 || mesh.faceNormals.size() < faceCount)
        return 0;
    Block<float> depth(kImageCells, BlockFill::kAny);
    Block<ImagePoint> points(size_t(vertexCount) + 1, BlockFill::kAny);
    Block<uint8_t> seen(faceCount, BlockFill::kZero);
    Block<Face> front(faceCount, BlockFill::kAny);
    ProjectToImage(points.data(), mesh.vertices.data(), vertexCount, o);
    const Mat3 m = RotationMatrix(o.z, o.y, o.x);
    uint32_t frontCount = 0;
    for (uint32_t f = 0; f < faceCount; ++f) {
        const Vec3 n = mesh.faceNormals[f];
        if (n.x * m(0, 2) + n.y * m(1, 2) + n.z * m(2, 2) < 0.0f)
            front[frontCount++] = mesh.faces[f];
    }
    Face* faces = mesh.faces.data();
    // Whether face f's centroid pixel shows the face's own depth (within 1.3). The centroid
    // is a third of the corner sum rounded down (one less at exact multiples of three),
    // summed in 64 bits so that corners far left or above cannot overflow into the image.
    const auto centroidSeen = [&](uint32_t f) {
        const Face face = faces[f];
        if (!CornersInRange(face, vertexCount))
            return false;
        const ImagePoint a = points[face.a], b = points[face.b], c = points[face.c];
        const int64_t cx = ((int64_t(a.x) + b.x + c.x) * 1431655765) >> 32;
        const int64_t cy = ((int64_t(a.y) + b.y + c.y) * 1431655765) >> 32;
        if (cx < 0 || cx >= kVisibilitySize || cy < 0 || cy >= kVisibilitySize)
            return false;
        const float cz = (a.z + b.z + c.z) * 0.333333f;
        const float d = depth[size_t(cy) * kVisibilitySize + size_t(cx)];
        return cz - 1.3f < d && d <= cz + 1.3f;
    };
    FillImage(depth, kVisibilityBackground);
    DrawNearestDepth(depth.data(), points.data(), vertexCount, {faces, faceCount});
    for (uint32_t f = 0; f < faceCount; ++f)
        seen[f] = centroidSeen(f);
    FillImage(depth, kVisibilityBackground);
    DrawNearestDepth(depth.data(), points.data(), vertexCount, {front.data(), frontCount});
    uint32_t turned = 0;
    for (uint32_t f = 0; f < faceCount; ++f) {
        if (!seen[f] || centroidSeen(f))
            continue;
        std::swap(faces[f].a, faces[f].b);
        ++turned;
    }
    return turned;
}
