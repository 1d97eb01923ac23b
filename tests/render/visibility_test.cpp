#include "render/visibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "../mesh/inside_fixtures.h"
#include "base/bits.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"
#include "render/raster.h"
#include "render/spans.h"

namespace {

constexpr size_t kCells = size_t(kVisibilitySize) * kVisibilitySize;

void Build(Mesh& mesh, const MeshData& data)
{
    NullProgress progress;
    ReplaceMesh(mesh, data.vertices, data.faces, progress);
}

// Stops a pass at its `stopAt`-th question.
class StoppingMonitor final : public PassMonitor {
public:
    explicit StoppingMonitor(int stopAt) : stopAt_(stopAt) {}
    bool Continue(uint32_t, uint32_t) override { return ++asked_ < stopAt_; }

private:
    int stopAt_, asked_ = 0;
};

std::vector<uint8_t> VisibleFaces(const Mesh& mesh, std::span<const Orientation> orientations,
                                  int32_t threads)
{
    Block<uint8_t> visible;
    UnstoppedPass monitor;
    EXPECT_TRUE(FindVisibleFaces(visible, mesh, orientations, threads, monitor));
    return {visible.data(), visible.data() + mesh.faceCount};
}

// Every fifth orientation of the marking: enough for the properties that do not depend on
// the full set, at a fifth of the time.
std::vector<Orientation> SomeInsideVertexOrientations()
{
    std::vector<Orientation> some;
    for (size_t i = 0; i < InsideVertexOrientations().size(); i += 5)
        some.push_back(InsideVertexOrientations()[i]);
    return some;
}

std::vector<bool> SeenVertices(
    const Mesh& mesh, std::optional<uint32_t> chunk, int32_t threads,
    uint32_t* insideCount = nullptr,
    std::span<const Orientation> orientations = InsideVertexOrientations())
{
    InsideVertexMarks marks;
    UnstoppedPass monitor;
    EXPECT_TRUE(FindInsideVertices(marks, mesh, chunk, orientations, threads, monitor));
    std::vector<bool> seen;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        seen.push_back(TestBit(marks.bits.data(), v));
    if (insideCount)
        *insideCount = marks.insideCount;
    return seen;
}

}  // namespace

TEST(Visibility, ImagesMatchTheDepthWalkerWithItsSpans)
{
    // Triangles of every size, many partly or wholly off the image: the passes skip the
    // triangles that cannot reach the image before the walker, and must draw exactly the
    // pixels and depths of the walker with FlatSpan (fixed rows) and DepthMinSpan.
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> wide(-1500, 2500), near(-3, 3);
    std::uniform_real_distribution<float> depth(0.0f, 1000.0f);
    std::vector<ImagePoint> points;
    std::vector<Face> faces;
    for (uint32_t i = 0; i < 3000; ++i) {
        const ImagePoint a{wide(random), wide(random), depth(random)};
        const bool tiny = i % 2 == 0;
        for (int k = 0; k < 3; ++k)
            points.push_back(tiny && k > 0
                                 ? ImagePoint{a.x + near(random), a.y + near(random), depth(random)}
                                 : ImagePoint{wide(random), wide(random), depth(random)});
        faces.push_back({3 * i, 3 * i + 1, 3 * i + 2});
    }
    const uint32_t vertexCount = uint32_t(points.size());

    std::vector<uint32_t> index(kCells, kDeletedIndex), refIndex = index;
    std::vector<float> depthImage(kCells, 60000.1f), refDepth = depthImage;
    DrawFaceIndices(index.data(), depthImage.data(), points.data(), vertexCount, faces);
    const FlatSpanData flat{refIndex.data(), refDepth.data(), kVisibilitySize, 0, kVisibilitySize};
    std::vector<float> nearest(kCells, 6000.1f), refNearest = nearest;
    DrawNearestDepth(nearest.data(), points.data(), vertexCount, faces);
    const DepthMinSpanData min{
        refNearest.data(), kVisibilitySize, {0, kVisibilitySize, 0, kVisibilitySize}};
    for (uint32_t f = 0; f < faces.size(); ++f) {
        ScreenPoint p[3];
        float z[3];
        const uint32_t corners[3] = {faces[f].a, faces[f].b, faces[f].c};
        for (int k = 0; k < 3; ++k) {
            p[k] = {points[corners[k]].x, points[corners[k]].y};
            z[k] = points[corners[k]].z;
        }
        RasterizeDepthTriangle(p, z, FlatSpanFixedRows, f, &flat);
        RasterizeDepthTriangle(p, z, DepthMinSpan, 0, &min);
    }
    EXPECT_TRUE(index == refIndex);
    EXPECT_TRUE(depthImage == refDepth);
    EXPECT_TRUE(nearest == refNearest);
    EXPECT_GT(
        std::count_if(index.begin(), index.end(), [](uint32_t v) { return v != kDeletedIndex; }),
        100000);
}

TEST(Visibility, TheDistinctOrientationsAreThoseOfTheFullSweep)
{
    // The sweep of four workers: A = 64k, 64k + 32, 64k + 64, B and C = 0, 32, .., 256, as
    // byte angles (256 is 0). Drawing each distinct one once gives the same faces.
    std::set<std::tuple<int, int, int>> sweep, distinct;
    for (int k = 0; k < 4; ++k)
        for (int a = 64 * k; a <= 64 * k + 64; a += 32)
            for (int b = 0; b <= 256; b += 32)
                for (int c = 0; c <= 256; c += 32)
                    sweep.insert({uint8_t(a), uint8_t(b), uint8_t(c)});
    for (const Orientation o : InsideFaceOrientations())
        distinct.insert({o.z, o.y, o.x});
    EXPECT_EQ(InsideFaceOrientations().size(), 512u);
    EXPECT_EQ(distinct, sweep);
}

TEST(Visibility, FacesInsideAClosedBoxAreNeverSeen)
{
    Mesh mesh;
    Build(mesh, CubeInCube());
    const std::vector<uint8_t> one = VisibleFaces(mesh, InsideFaceOrientations(), 1);
    for (uint32_t f = 0; f < mesh.faceCount; ++f)
        EXPECT_EQ(one[f] != 0, FaceHasCornerBeyond(mesh, mesh.faces[f], 0.5f)) << f;
    // Any number of workers gives the same flags.
    EXPECT_EQ(VisibleFaces(mesh, InsideFaceOrientations(), 3), one);

    // From near the rest orientation the cube's back face (z = 1) is never seen.
    Build(mesh, Cube());
    const std::vector<uint8_t> front = VisibleFaces(mesh, CropFrontOrientations(), 1);
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face face = mesh.faces[f];
        const bool back = mesh.vertices[face.a].z > 0 && mesh.vertices[face.b].z > 0 &&
                          mesh.vertices[face.c].z > 0;
        EXPECT_EQ(front[f] != 0, !back) << f;
    }
}

TEST(Visibility, InsideVerticesAreTheCornersHiddenByTheOuterBox)
{
    Mesh mesh;
    Build(mesh, Cube());
    uint32_t inside = 99;
    SeenVertices(mesh, std::nullopt, 2, &inside);
    EXPECT_EQ(inside, 0u);

    Build(mesh, CubeInCube());
    const std::vector<bool> seen = SeenVertices(mesh, std::nullopt, 1, &inside);
    EXPECT_EQ(inside, 8u);
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        EXPECT_EQ(seen[v], v < 8) << v;
    // Any number of workers gives the same marks.
    const std::vector<Orientation> some = SomeInsideVertexOrientations();
    EXPECT_EQ(SeenVertices(mesh, std::nullopt, 1, nullptr, some),
              SeenVertices(mesh, std::nullopt, 3, nullptr, some));

    // Only the inner cube's faces drawn (chunk 2): nothing hides its corners any more.
    ASSERT_EQ(mesh.chunkCount, 2u);
    SeenVertices(mesh, 2u, 2, &inside, some);
    EXPECT_EQ(inside, 0u);
}

TEST(Visibility, InsideVerticesAreThoseOfTheFullImages)
{
    // The marking pass skips faces far from the pixels it still has to read; its marks must
    // be those of drawing every face into every image and testing every vertex. A box in a
    // box with a ring of small faces through both, so that hidden and seen vertices mix.
    MeshData data = CubeInCube();
    const uint32_t base = uint32_t(data.vertices.size());
    constexpr uint32_t kRows = 12, kColumns = 40;
    for (uint32_t r = 0; r < kRows; ++r)
        for (uint32_t c = 0; c < kColumns; ++c) {
            const float a = 6.2831853f * float(r) / kRows, b = 6.2831853f * float(c) / kColumns;
            const float ring = 0.8f + 0.15f * std::cos(a);
            data.vertices.push_back({ring * std::cos(b), 0.15f * std::sin(a), ring * std::sin(b)});
        }
    for (uint32_t r = 0; r < kRows; ++r)
        for (uint32_t c = 0; c < kColumns; ++c) {
            const uint32_t v00 = base + r * kColumns + c,
                           v01 = base + r * kColumns + (c + 1) % kColumns;
            const uint32_t v10 = base + (r + 1) % kRows * kColumns + c;
            const uint32_t v11 = base + (r + 1) % kRows * kColumns + (c + 1) % kColumns;
            data.faces.push_back({v00, v01, v11});
            data.faces.push_back({v00, v11, v10});
        }
    Mesh mesh;
    Build(mesh, data);
    const std::vector<Orientation> some = SomeInsideVertexOrientations();

    std::vector<bool> expected(mesh.vertexCount, false);
    std::vector<ImagePoint> points(mesh.vertexCount);
    std::vector<float> image(kCells);
    for (const Orientation o : some) {
        ProjectToImage(points.data(), mesh.vertices.data(), mesh.vertexCount, o);
        std::fill(image.begin(), image.end(), kVisibilityBackground);
        DrawNearestDepth(image.data(), points.data(), mesh.vertexCount,
                         {mesh.faces.data(), mesh.faceCount});
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
            if (IsVertexSeen(image.data(), points[v]))
                expected[v] = true;
    }
    InsideVertexMarks marks;
    UnstoppedPass monitor;
    ASSERT_TRUE(FindInsideVertices(marks, mesh, std::nullopt, some, 2, monitor));
    std::vector<bool> seen;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        seen.push_back(TestBit(marks.bits.data(), v));
    EXPECT_EQ(seen, expected);
    const auto hidden = uint32_t(std::count(expected.begin(), expected.end(), false));
    EXPECT_EQ(marks.insideCount, hidden);
    EXPECT_GT(hidden, 8u);  // the inner box and the ring's hidden part
}

TEST(Visibility, AVertexIsLookedUpOnlyInItsOwnRowOfTheImage)
{
    // An image that is background everywhere but row 5, which holds depth 100 except 200 in
    // its last column (and row 6 starts with 100). Positions off the image are not seen,
    // however inviting the background: they must not wrap into some other pixel.
    std::vector<float> image(kCells, kVisibilityBackground);
    std::fill_n(image.begin() + 5 * kVisibilitySize, kVisibilitySize - 1, 100.0f);
    image[5 * kVisibilitySize + 999] = 200.0f;
    image[6 * kVisibilitySize] = 100.0f;
    std::fill_n(image.begin() + 5 * kVisibilitySize + 10, 2, 300.0f);  // columns 10, 11
    struct Case {
        const char* name;
        ImagePoint p;
        bool seen;
    };
    const Case cases[] = {
        {"background", {3, 4, 999.0f}, true},
        {"own depth", {3, 5, 100.00005f}, true},
        {"just in front of it", {3, 5, 99.9f}, false},
        {"behind it", {3, 5, 100.1f}, false},
        {"own depth two pixels right", {8, 5, 300.0f}, true},
        {"own depth three pixels right", {7, 5, 300.0f}, false},
        {"the row ends before the next row's depth", {999, 5, 100.0f}, false},
        {"left of the image", {-1, 5, 100.0f}, false},
        {"right of the image", {1000, 4, 999.0f}, false},
        {"above the image", {3, -1, 999.0f}, false},
        {"below the image", {3, 1000, 999.0f}, false},
        {"far below, where a wrapped offset would land in row 5", {3, 1053, 100.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsVertexSeen(image.data(), c.p), c.seen);
    }
}

TEST(Visibility, AStoppedPassLeavesItsResultsUntouched)
{
    Mesh mesh;
    Build(mesh, CubeInCube());
    for (const int stopAt : {1, 2}) {
        SCOPED_TRACE(stopAt);
        Block<uint8_t> visible;
        StoppingMonitor faces(stopAt);
        EXPECT_FALSE(FindVisibleFaces(visible, mesh, InsideFaceOrientations(), 2, faces));
        EXPECT_TRUE(visible.empty());
        InsideVertexMarks marks;
        marks.insideCount = 77;
        StoppingMonitor vertices(stopAt);
        EXPECT_FALSE(
            FindInsideVertices(marks, mesh, std::nullopt, InsideVertexOrientations(), 2, vertices));
        EXPECT_TRUE(marks.bits.empty());
        EXPECT_EQ(marks.insideCount, 77u);
    }
}

TEST(FixFaceOrientation, TurnsBackOnlyTheFacesSeenFromBehind)
{
    // Looking along +z (no rotation) the viewer sees the cube's z = -1 side. A face of that
    // side reversed by hand is turned back; a reversed face on the far side is not seen and
    // stays; a cube with every face outwards is left alone.
    Mesh mesh;
    Build(mesh, Cube());
    EXPECT_EQ(FixFaceOrientation(mesh, {0, 0, 0}), 0u);
    EXPECT_EQ(FixFaceOrientation(mesh, {40, 90, 200}), 0u);

    MeshData data = Cube();
    std::swap(data.faces[0].a, data.faces[0].b);  // (0 2 1) on the z = 0 side, near
    std::swap(data.faces[2].a, data.faces[2].b);  // (4 5 6) on the z = 1 side, far
    Build(mesh, data);
    const std::vector<Face> before = FacesOf(mesh);
    EXPECT_EQ(FixFaceOrientation(mesh, {0, 0, 0}), 1u);
    uint32_t changed = 0;
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        if (mesh.faces[f] == before[f])
            continue;
        ++changed;
        EXPECT_EQ(mesh.faces[f], (Face{before[f].b, before[f].a, before[f].c}));
        EXPECT_LT(mesh.vertices[mesh.faces[f].a].z, 0.0f);
    }
    EXPECT_EQ(changed, 1u);

    // A reversed face off the image to the left (its corner sum is negative) is not seen,
    // so it is not turned: its centroid is not taken from some other pixel.
    InstallMeshArrays(mesh,
                      std::vector<Vertex>{{-6, -0.1f, 0},
                                          {-6, 0.1f, 0},
                                          {-5.8f, 0, 0},
                                          {-0.5f, -0.5f, 0},
                                          {0.5f, -0.5f, 0},
                                          {0, 0.5f, 0}},
                      std::vector<Face>{{0, 2, 1}, {3, 4, 5}});
    mesh.faceNormals[0] = {0, 0, 1};  // turned away from the viewer
    mesh.faceNormals[1] = {0, 0, -1};
    EXPECT_EQ(FixFaceOrientation(mesh, {0, 0, 0}), 0u);
    EXPECT_EQ(mesh.faces[0], (Face{0, 2, 1}));
}
