#include "mesh/cracks.h"

#include <gtest/gtest.h>

#include "mesh/rebuild.h"
#include "mesh_fixtures.h"
#include "topology_checks.h"

namespace {

// A T-junction in the z = 0 plane: face (o, a, b) above the edge a-b, and below it two
// faces that meet at w, which lies `offset` off the edge line at `along` (0 = a, 2 = b).
// Every face faces +z. The rebuild keeps these coordinates (the object already spans
// [-1, 1] on y and x is only shifted).
MeshData TJunction(float along, float offset)
{
    // o = 0, a = 1, b = 2, w = 3, p = 4
    return {{{1, 1, 0}, {0, 0, 0}, {2, 0, 0}, {along, -offset, 0}, {1, -1, 0}},
            {{0, 1, 2}, {1, 4, 3}, {3, 4, 2}}};
}

Vec3 Normal(const Mesh& m, Face f)
{
    const Vertex* p = m.vertices.data();
    return Cross3(p[f.b] - p[f.a], p[f.c] - p[f.a]);
}

bool HasFaceOn(const Mesh& m, uint32_t a, uint32_t b)
{
    for (uint32_t f = 0; f < m.faceCount; ++f) {
        const Face x = m.faces[f];
        if ((x.a == a || x.b == a || x.c == a) && (x.a == b || x.b == b || x.c == b))
            return true;
    }
    return false;
}

}  // namespace

// The face on the long edge is split at w; both halves face the same side as the old
// face, also for a face in an axis plane (normal (0, 0, z)).
TEST(RemoveCracks, SplitsTheFaceOnTheLongEdgeKeepingItsSide)
{
    Mesh mesh;
    NullProgress progress;
    Install(mesh, TJunction(1.0f, 0.0f));
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    ASSERT_TRUE(HasFaceOn(mesh, 1, 2));
    EXPECT_EQ(RemoveCracks(mesh, progress), 2u);
    EXPECT_EQ(mesh.faceCount, 4u);
    EXPECT_FALSE(HasFaceOn(mesh, 1, 2));
    for (uint32_t f = 0; f < mesh.faceCount; ++f)
        EXPECT_GT(Normal(mesh, mesh.faces[f]).z, 0.0f) << f;
    RebuildMeshData(mesh, DerivedArrays::kReallocate, progress);
    EXPECT_EQ(CheckTopology(mesh).unpairedSides, 4u);  // only the outer rim is open
}

TEST(RemoveCracks, SplitsOnlyForAVertexOnTheEdge)
{
    struct Case {
        const char* name;
        float along, offset;
        uint32_t added;
    } const cases[] = {
        {"on the edge", 1.0f, 0.0f, 2},
        {"within the tolerance", 1.0f, 0.0005f, 2},
        {"just off the line", 1.0f, 0.002f, 0},
        // Its length excess is within the tolerance on a unit edge: still no crack.
        {"0.019 off the line", 1.0f, 0.019f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh mesh;
        NullProgress progress;
        Install(mesh, TJunction(c.along, c.offset));
        RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
        EXPECT_EQ(RemoveCracks(mesh, progress), c.added);
    }
}

TEST(RemoveCracks, LeavesAClosedObjectAndAnEmptyOneAlone)
{
    Mesh mesh;
    RecordingProgress progress;
    Install(mesh, Cube());
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    progress.texts.clear();
    EXPECT_EQ(RemoveCracks(mesh, progress), 0u);
    EXPECT_EQ(mesh.faceCount, 12u);
    EXPECT_EQ(progress.texts, std::vector<std::string>{"Remove cracks.."});
    Mesh empty;
    EXPECT_EQ(RemoveCracks(empty, progress), 0u);
}
