#include "mesh/tessellate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/bits.h"
#include "mesh/edges.h"
#include "mesh/rebuild.h"
#include "mesh_fixtures.h"
#include "topology_checks.h"

namespace {

// Installs the split arrays as the command does and rebuilds.
void Install(Mesh& mesh, TessellationResult& r)
{
    NullProgress progress;
    mesh.vertices = std::move(r.vertices);
    mesh.faces = std::move(r.faces);
    mesh.vertexCount = r.vertexCount;
    mesh.faceCount = r.faceCount;
    RebuildMeshData(mesh, DerivedArrays::kReallocate, progress);
}

Mesh Rebuilt(const MeshData& data)
{
    Mesh mesh;
    NullProgress progress;
    ::Install(mesh, data);
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    return mesh;
}

Vec3 Normal(const Vertex* p, Face f) { return Cross3(p[f.b] - p[f.a], p[f.c] - p[f.a]); }

}  // namespace

TEST(TessellateMidpoints, SplitsOneTriangleIntoFourWoundAlike)
{
    Mesh mesh = Rebuilt({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}});
    TessellationResult r = TessellateMidpoints(mesh, {});
    ASSERT_EQ(r.status, TessellationStatus::kDone);
    EXPECT_EQ(r.splitCount, 1u);
    ASSERT_EQ(r.faceCount, 4u);
    const Vec3 n = Normal(mesh.vertices.data(), mesh.faces[0]);
    for (uint32_t f = 0; f < 4; ++f)
        EXPECT_GT(Dot3(Normal(r.vertices.data(), r.faces[f]), n), 0.0f) << f;
    Install(mesh, r);
    EXPECT_EQ(mesh.faceCount, 4u);
    EXPECT_EQ(mesh.vertexCount, 6u);
}

// Every face of a closed object split: four times the faces, one new vertex per edge, and
// still closed and wound one way (no T-junction, no flipped quarter).
TEST(TessellateMidpoints, KeepsAClosedObjectClosed)
{
    for (const MeshData& data : {Cube(), Tetrahedron()}) {
        Mesh mesh = Rebuilt(data);
        const uint32_t faces = mesh.faceCount, vertices = mesh.vertexCount;
        const uint32_t edges = mesh.edgeCount;
        TessellationResult r = TessellateMidpoints(mesh, {});
        Install(mesh, r);
        EXPECT_EQ(mesh.faceCount, 4 * faces);
        EXPECT_EQ(mesh.vertexCount, vertices + edges);
        const Topology t = CheckTopology(mesh);
        EXPECT_EQ(t.borderEdges, 0u);
        EXPECT_EQ(t.unpairedSides, 0u);
    }
}

// The view only selects: with a zoom so small that every screen position collapses onto
// the centre, the object keeps its exact coordinates and the midpoints are exact.
TEST(TessellateMidpoints, ComputesNewVerticesInObjectSpace)
{
    Mesh mesh = Rebuilt(Cube());
    TessellationChoice choice;
    choice.wholeObject = false;
    choice.scaledViewMatrix = IdentityMatrix3();
    ScaleMatrix3(choice.scaledViewMatrix, 1e-30f);
    choice.centreX = 100, choice.centreY = 100;
    const float area[4] = {90, 90, 110, 110};
    std::copy(area, area + 4, choice.area);
    TessellationResult r = TessellateMidpoints(mesh, choice);
    ASSERT_EQ(r.splitCount, mesh.faceCount);
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        EXPECT_EQ(r.vertices[v].x, mesh.vertices[v].x);
        EXPECT_EQ(r.vertices[v].y, mesh.vertices[v].y);
        EXPECT_EQ(r.vertices[v].z, mesh.vertices[v].z);
    }
    for (uint32_t e = 0; e < mesh.edgeCount; ++e) {
        const Vertex m = r.vertices[mesh.vertexCount + e];
        const Edge edge = mesh.edges[e];
        EXPECT_EQ(m.x, (mesh.vertices[edge.a].x + mesh.vertices[edge.b].x) * 0.5f);
        EXPECT_EQ(m.y, (mesh.vertices[edge.a].y + mesh.vertices[edge.b].y) * 0.5f);
    }
}

TEST(TessellateMidpoints, SplitsOnlyTheChosenFaces)
{
    Mesh mesh = Rebuilt(Cube());
    // Faces turned towards the viewer (identity view: normal z < 0): the two of the z = 0
    // side.
    TessellationChoice front;
    front.frontFacesOnly = true;
    EXPECT_EQ(TessellateMidpoints(mesh, front).splitCount, 2u);

    // An area holding the screen positions of the x = 0 corners only (zoom 1, centre 0):
    // a face needs all three corners inside.
    TessellationChoice area;
    area.wholeObject = false;
    const float rect[4] = {-2, -2, -0.5f, 2};
    std::copy(rect, rect + 4, area.area);
    EXPECT_EQ(TessellateMidpoints(mesh, area).splitCount, 2u);
}

// Through a view turned about all three axes (the turn the renderer builds from its three
// angles), a face is chosen when its corners lie in the area as the renderer places them
// (the row vector times the matrix, plus the centre), and for the front-face option when
// its normal turned the same way points towards the viewer (z < 0). A split face keeps its
// number with its first quarter in it, so the chosen faces are those that changed.
TEST(TessellateMidpoints, ChoosesThroughAViewTurnedAboutEveryAxis)
{
    Mesh mesh = Rebuilt(TwoCubes());
    TessellationChoice choice;
    choice.wholeObject = false;
    choice.scaledViewMatrix = RotationMatrix(100, 70, 40);
    ScaleMatrix3(choice.scaledViewMatrix, 200.0f);
    choice.centreX = 320, choice.centreY = 240;
    std::vector<Vec3> screen(mesh.vertexCount);
    TransformArray(choice.scaledViewMatrix, mesh.vertices.data(), screen.data(), mesh.vertexCount);
    for (Vec3& s : screen)
        s = s + Vec3{choice.centreX, choice.centreY, 0};
    // The area around the second cube as it is seen (corners 8 .. 15), given crossed.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (uint32_t v = 8; v < 16; ++v) {
        x0 = std::min(x0, screen[v].x), x1 = std::max(x1, screen[v].x + 1);
        y0 = std::min(y0, screen[v].y), y1 = std::max(y1, screen[v].y + 1);
    }
    const float area[4] = {x1, y1, x0, y0};
    std::copy(area, area + 4, choice.area);
    const auto inside = [&](uint32_t v) {
        return screen[v].x >= x0 && screen[v].x < x1 && screen[v].y >= y0 && screen[v].y < y1;
    };
    for (const bool front : {false, true}) {
        SCOPED_TRACE(front ? "front faces" : "every face");
        choice.frontFacesOnly = front;
        const TessellationResult r = TessellateMidpoints(mesh, choice);
        uint32_t chosen = 0;
        for (uint32_t f = 0; f < mesh.faceCount; ++f) {
            const Face face = mesh.faces[f];
            const Vec3 n =
                TransformVector(choice.scaledViewMatrix, Normal(mesh.vertices.data(), face));
            const bool expected =
                inside(face.a) && inside(face.b) && inside(face.c) && (!front || n.z < 0.0f);
            EXPECT_EQ(!(r.faces[f] == face), expected) << f;
            chosen += expected;
        }
        EXPECT_EQ(r.splitCount, chosen);
        EXPECT_EQ(chosen, front ? 6u : 12u);  // three sides turned towards the viewer
    }
}

// The face the chunk fill leaves at number 0 belongs to the last chunk: picking that
// chunk (or the 0 marker) splits the whole cube, which must stay closed; the other cube
// stays as it was.
TEST(TessellateMidpoints, CountsTheFaceNumberedZeroInItsChunk)
{
    for (uint32_t picked : {2u, 0u}) {
        SCOPED_TRACE(picked);
        Mesh mesh = Rebuilt(TwoCubes());
        ASSERT_EQ(mesh.chunkCount, 2u);
        TessellationChoice choice;
        choice.restrictToChunk = true;
        choice.chunk = picked;
        TessellationResult r = TessellateMidpoints(mesh, choice);
        EXPECT_EQ(r.splitCount, 12u);
        Install(mesh, r);
        EXPECT_EQ(mesh.faceCount, 48u + 12u);
        const Topology t = CheckTopology(mesh);
        EXPECT_EQ(t.borderEdges, 0u);
        EXPECT_EQ(t.unpairedSides, 0u);
    }
}

TEST(TessellateMidpoints, InsideAndCollidedNeedsBothAnalyses)
{
    Mesh mesh = Rebuilt(Cube());
    TessellationChoice tiv;
    tiv.insideAndCollided = true;
    EXPECT_EQ(TessellateMidpoints(mesh, tiv).status, TessellationStatus::kNoAnalysis);

    // Every vertex seen but vertex 0 (bit clear), every edge clean but one of vertex 0's.
    mesh.insideVertexBits.Reset(1, BlockFill::kOnes);
    ClearBit(mesh.insideVertexBits.data(), 0);
    mesh.collidedEdgeBits.Reset(BitArrayBytes(mesh.edgeCount), BlockFill::kZero);
    uint32_t edge = 0;
    while (mesh.edges[edge].a != 0)
        ++edge;
    SetBit(mesh.collidedEdgeBits.data(), edge);
    TessellationResult r = TessellateMidpoints(mesh, tiv);
    ASSERT_EQ(r.status, TessellationStatus::kDone);
    // The faces on that edge have vertex 0 as a corner: both are split, nothing else.
    EXPECT_EQ(r.splitCount, 2u);

    // Bit arrays shorter than the mesh (left from a smaller object) are not read.
    mesh.collidedEdgeBits.Reset(1, BlockFill::kOnes);
    EXPECT_EQ(TessellateMidpoints(mesh, tiv).status, TessellationStatus::kNoAnalysis);
}

TEST(TessellateMidpoints, StopsAtAFaceWhoseSideIsMissingFromTheEdgeTable)
{
    Mesh mesh = Rebuilt(Cube());
    mesh.edgeCount = 0;
    const TessellationResult r = TessellateMidpoints(mesh, {});
    EXPECT_EQ(r.status, TessellationStatus::kStaleEdges);
    EXPECT_EQ(r.splitCount, 0u);
    EXPECT_EQ(r.faceCount, mesh.faceCount);
}
