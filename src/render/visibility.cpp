#include "render/visibility.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "base/bits.h"
#include "base/parallel.h"
#include "mesh/inside_faces.h"
#include "mesh/mesh.h"
#include "render/pixel_ops.h"
#include "render/raster.h"
#include "render/spans.h"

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

int32_t WorkerCount(int32_t threads, size_t orientationCount)
{
    return std::max<int32_t>(
        1, std::min<int32_t>(ResolveThreadCount(threads), int32_t(orientationCount)));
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
    const FlatSpanData data{index, depth, kVisibilitySize, 0, kVisibilitySize};
    ForEachDrawnFace(points, vertexCount, faces,
                     [&](const ScreenPoint* p, const float* z, uint32_t face) {
                         RasterizeDepthTriangle(p, z, FlatSpanFixedRows, face, &data);
                     });
}

void DrawNearestDepth(float* depth, const ImagePoint* points, uint32_t vertexCount,
                      std::span<const Face> faces)
{
    const DepthMinSpanData data{depth, kVisibilitySize, {0, kVisibilitySize, 0, kVisibilitySize}};
    ForEachDrawnFace(points, vertexCount, faces,
                     [&](const ScreenPoint* p, const float* z, uint32_t) {
                         RasterizeDepthTriangle(p, z, DepthMinSpan, 0, &data);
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
        w.index.Reset(kImageCells, BlockFill::kAny);
        w.depth.Reset(kImageCells, BlockFill::kAny);
        w.points.Reset(size_t(vertexCount) + 1, BlockFill::kAny);
        w.flags.Reset(size_t(faceCount) + 1, BlockFill::kZero);
    }
    const std::span<const Face> faces{mesh.faces.data(), faceCount};
    const bool finished =
        RunOrientations(orientations.size(), workerCount, monitor, [&](uint32_t i, uint32_t k) {
            Worker& w = workers[k];
            ProjectToImage(w.points.data(), mesh.vertices.data(), vertexCount, orientations[i]);
            std::memset(w.index.data(), 0xFF, kImageCells * sizeof(uint32_t));  // kDeletedIndex
            FillImage(w.depth, kFacePassClear);
            DrawFaceIndices(w.index.data(), w.depth.data(), w.points.data(), vertexCount, faces);
            const uint32_t* cell = w.index.data();
            uint8_t* flags = w.flags.data();
            for (size_t c = 0; c < kImageCells; ++c)
                if (cell[c] < faceCount)
                    flags[cell[c]] = 1;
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
                if (FaceInChunk(mesh, f, *chunk))
                    chunkFaces[n++] = mesh.faces[f];
        }
        faces = {chunkFaces.data(), n};
    }
    const int32_t workerCount = WorkerCount(threads, orientations.size());
    struct Worker {
        Block<float> depth;
        Block<ImagePoint> points;
        Block<uint8_t> bits;
    };
    const size_t bitBytes = BitArrayBytes(vertexCount) + 30;
    std::vector<Worker> workers(static_cast<size_t>(workerCount));
    for (Worker& w : workers) {
        w.depth.Reset(kImageCells, BlockFill::kAny);
        w.points.Reset(size_t(vertexCount) + 1, BlockFill::kAny);
        w.bits.Reset(bitBytes, BlockFill::kZero);
    }
    const bool finished =
        RunOrientations(orientations.size(), workerCount, monitor, [&](uint32_t i, uint32_t k) {
            Worker& w = workers[k];
            ProjectToImage(w.points.data(), mesh.vertices.data(), vertexCount, orientations[i]);
            FillImage(w.depth, kVisibilityBackground);
            DrawNearestDepth(w.depth.data(), w.points.data(), vertexCount, faces);
            uint8_t* bits = w.bits.data();
            const ImagePoint* points = w.points.data();
            for (uint32_t v = 0; v < vertexCount; ++v)
                if (!TestBit(bits, v) && IsVertexSeen(w.depth.data(), points[v]))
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
