/*
 * Checks the marks laid over a rendered view: rectangular markers with optional pick values, chunk
 * markers, green edge lines and inside-vertex markers. One test calls DrawMarker directly on bare
 * buffers; the others put a small mesh in a Scene, change settings or the mesh's bit arrays, call
 * Render and examine pixels or picks. Settings and mesh data carry over from one Render to the
 * next within a test, so the order of the steps matters.
 */
#include "render/overlays.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "base/bits.h"
#include "render/view_buffers.h"
#include "render_fixture.h"

namespace {

using render_test::Scene;

// Two cubes side by side: two chunks (numbers 1 and 2; one face keeps number 0).
void MakeTwoCubes(Mesh& mesh)
{
    std::vector<Vertex> v;
    std::vector<Face> f;
    const Face cube[12] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                           {2, 3, 7}, {2, 7, 6}, {1, 2, 6}, {1, 6, 5}, {0, 4, 7}, {0, 7, 3}};
    for (float dx : {-2.0f, 2.0f}) {
        const uint32_t base = uint32_t(v.size());
        // Bits of the corner number choose the signs: with dx = -2, corner 6 lands at (-1, 1, 1).
        // The cubes span x from -3 to -1 and from 1 to 3 and share no vertex, which keeps them two
        // separate chunks.
        for (int i = 0; i < 8; ++i)
            v.push_back({(i == 1 || i == 2 || i == 5 || i == 6 ? 1.0f : -1.0f) + dx,
                         i % 4 >= 2 ? 1.0f : -1.0f, i >= 4 ? 1.0f : -1.0f});
        for (const Face& c : cube)
            f.push_back({c.a + base, c.b + base, c.c + base});
    }
    NullProgress progress;
    ReplaceMesh(mesh, v, f, progress);
}

size_t CountColour(const std::vector<uint32_t>& pixels, uint32_t colour)
{
    return size_t(std::count(pixels.begin(), pixels.end(), colour));
}

TEST(Overlays, MarkersWritePickValuesAndStayInsideTheView)
{
    ViewBuffers buffers;
    ResizeViewBuffers(buffers, 16, 8);
    const size_t pixels = 16 * 8;
    struct Case {
        const char* name;
        int32_t left, top;
        int32_t insideCount;  // pixels of the 7 x 8 block inside the view
    };
    // The counts are columns times rows left after clipping. From (-3, -5) the block covers
    // columns -3..3 and rows -5..2, leaving 4 x 3; from (12, 4) it covers columns 12..18 and rows
    // 4..11, leaving 4 x 4. Left 16 equals the width, so nothing remains.
    const Case cases[] = {
        {"inside", 4, 0, 56},
        {"over the top left corner", -3, -5, 4 * 3},
        {"over the bottom right corner", 12, 4, 4 * 4},
        {"wholly outside", 16, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(buffers.color.begin(), buffers.color.end(), 0u);
        std::fill(buffers.pick.begin(), buffers.pick.end(), kNoPick);
        DrawMarker(buffers, c.left, c.top, 7, 8, 0x00123456u, 7u);
        EXPECT_EQ(std::count(buffers.color.begin(), buffers.color.begin() + pixels, 0x00123456u),
                  c.insideCount);
        EXPECT_EQ(std::count(buffers.pick.begin(), buffers.pick.begin() + pixels, 7u),
                  c.insideCount);
        // Equal counts alone would not show that colour and pick value landed on the same pixels.
        for (size_t i = 0; i < pixels; ++i)
            EXPECT_EQ(buffers.color[i] == 0x00123456u, buffers.pick[i] == 7u) << i;
        EXPECT_EQ(std::count(buffers.color.begin() + pixels, buffers.color.end(), 0x00123456u), 0);
        EXPECT_EQ(std::count(buffers.pick.begin() + pixels, buffers.pick.end(), 7u), 0);
    }
    // Without a pick value only the colour is drawn.
    std::fill(buffers.pick.begin(), buffers.pick.end(), kNoPick);
    DrawMarker(buffers, 0, 0, 3, 3, 0x000FFFFFu);
    EXPECT_EQ(buffers.color[0], 0x000FFFFFu);
    EXPECT_EQ(std::count(buffers.pick.begin(), buffers.pick.end(), kNoPick),
              std::ptrdiff_t(buffers.pick.size()));
}

TEST(Overlays, ChunkMarkersPickTheirChunk)
{
    Scene scene(128, 64);
    MakeTwoCubes(scene.mesh);
    // The count leaves out number 0, so the picks accepted below run from 0 to 2.
    ASSERT_EQ(scene.mesh.chunkCount, 2u);
    scene.view.angleY = 10;
    // 5 is above both chunk numbers, so a stale pick that Render failed to clear trips the
    // ASSERT_LE below.
    std::fill(scene.buffers.pick.begin(), scene.buffers.pick.end(), 5u);  // stale picks
    scene.settings.showChunks = true;
    scene.Render();
    // Every pick value is a chunk, marked in that chunk's colour; both chunks are there.
    std::set<uint32_t> picked;
    const size_t pixels = scene.Pixels().size();
    for (size_t i = 0; i < pixels; ++i) {
        const uint32_t p = scene.buffers.pick[i];
        if (p == kNoPick)
            continue;
        ASSERT_LE(p, 2u) << i;
        ASSERT_EQ(scene.buffers.color[i], ChunkMarkerColour(p)) << i;
        picked.insert(p);
    }
    EXPECT_TRUE(picked.count(1) && picked.count(2));
    EXPECT_NE(ChunkMarkerColour(0), ChunkMarkerColour(1));
    // Off: no markers, and the pick buffer is left to others.
    std::fill(scene.buffers.pick.begin(), scene.buffers.pick.end(), kNoPick);
    scene.settings.showChunks = false;
    scene.Render();
    EXPECT_EQ(size_t(std::count(scene.buffers.pick.begin(), scene.buffers.pick.end(), kNoPick)),
              scene.buffers.pick.size());
}

TEST(Overlays, ValenceAndCollidedEdgesAreGreenLines)
{
    // A closed cube has no border edge: "draw valence edges" adds nothing until an edge is
    // marked collided and the collided edges are switched on.
    Scene scene(96, 64);
    render_test::MakeCube(scene.mesh);
    scene.view.angleY = 17;
    scene.view.angleX = 40;
    scene.settings.shadingMode = ShadingMode::kFlat;
    scene.Render();
    // Baseline for the comparisons below, taken before any edge switch is on; drawValenceEdges
    // then stays on to the end of the test.
    const std::vector<uint32_t> plain = scene.Pixels();
    scene.settings.drawValenceEdges = true;
    scene.Render();
    EXPECT_EQ(scene.Pixels(), plain);

    Mesh& mesh = scene.mesh;
    mesh.collidedEdgeBits = Block<uint8_t>(BitArrayBytes(mesh.edgeCount), BlockFill::kZero);
    SetBit(mesh.collidedEdgeBits.data(), 0);
    scene.Render();
    EXPECT_EQ(scene.Pixels(), plain) << "collided edges switched off";
    scene.settings.markCollidedEdges = true;
    scene.Render();
    // Counted against the baseline, since the shaded cube could already contain this green.
    EXPECT_GT(CountColour(scene.Pixels(), 0x0000FF00u), CountColour(plain, 0x0000FF00u) + 5);
    // A bit array shorter than the edges draws nothing.
    mesh.collidedEdgeBits = Block<uint8_t>(BitArrayBytes(mesh.edgeCount) - 1, BlockFill::kZero);
    // Bit 0 is set as before, so the missing byte is all that differs from the render that drew
    // the edge.
    SetBit(mesh.collidedEdgeBits.data(), 0);
    scene.Render();
    EXPECT_EQ(scene.Pixels(), plain);

    // An open triangle: all three edges are border edges.
    const Vertex v[3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
    const Face f[1] = {{0, 1, 2}};
    NullProgress progress;
    ReplaceMesh(mesh, v, f, progress);
    scene.settings.markCollidedEdges = false;
    scene.Render();
    EXPECT_GT(CountColour(scene.Pixels(), 0x0000FF00u), 60u);
}

TEST(Overlays, InsideVertexMarkersNeedBitsForEveryVertex)
{
    Scene scene(96, 64);
    render_test::MakeCube(scene.mesh);
    scene.view.angleY = 17;
    scene.view.zoom = 20.0f;  // every corner well inside the view
    Mesh& mesh = scene.mesh;
    const auto markers = [&] {
        scene.Render();
        return CountColour(scene.Pixels(), 0x000FFFFFu);
    };
    EXPECT_EQ(markers(), 0u) << "not analysed";
    // One byte holds a bit for each of the cube's eight corners. Here a cleared bit marks the
    // vertex, the reverse of collidedEdgeBits, so all ones means no vertex is inside.
    mesh.insideVertexBits = Block<uint8_t>(1, BlockFill::kOnes);
    ClearBit(mesh.insideVertexBits.data(), 3);  // vertex 3 is inside
    // One cleared bit gives one whole 3 x 3 marker; clipping at the view's edge would lower the
    // count.
    EXPECT_EQ(markers(), 9u);
    // An empty block must count as no analysis, not as eight cleared bits, which would mark all
    // corners.
    mesh.insideVertexBits = Block<uint8_t>(0, BlockFill::kZero);
    EXPECT_EQ(markers(), 0u);
}

}  // namespace
