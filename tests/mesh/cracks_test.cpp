#include "mesh/cracks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "mesh/rebuild.h"
#include "mesh_fixtures.h"
#include "topology_checks.h"

namespace {

// The corners of a face turned so the smallest index comes first: the cycle, and so the
// side the face faces, is kept.
Face Turned(Face f)
{
    if (f.b < f.a && f.b < f.c)
        return {f.b, f.c, f.a};
    if (f.c < f.a && f.c < f.b)
        return {f.c, f.a, f.b};
    return f;
}

std::vector<Face> Sorted(std::vector<Face> faces)
{
    for (Face& f : faces)
        f = Turned(f);
    std::sort(faces.begin(), faces.end(),
              [](Face x, Face y) { return std::tie(x.a, x.b, x.c) < std::tie(y.a, y.b, y.c); });
    return faces;
}

// The roles of a T-junction in the z = 0 plane: the face (a, b, o) above the line a-b, and
// w on that line (`along` from a, `offset` below it), where one or two faces below meet it,
// each with p. Every face faces +z.
enum Role { kO, kA, kB, kW, kP, kRoleCount };
using Numbering = std::array<uint32_t, kRoleCount>;

// Which faces below the line meet at w: both, or only the one on a's or on b's side
// (then w is joined to that end alone and the rest of the side stays open).
enum class Below { kBoth, kAOnly, kBOnly };

struct Junction {
    MeshData data;
    std::vector<Face> below;  // the faces below, unchanged by the repair
    Numbering n;
};

// `side` chooses which side of the upper face, as listed, is the open one (0: its first
// and second corner); `upperLast` lists the upper face after the faces below.
Junction MakeJunction(const Numbering& n, Below below, int side, bool upperLast, float along = 1.0f,
                      float offset = 0.0f)
{
    Junction j;
    j.n = n;
    const Vertex position[kRoleCount] = {
        {1, 1, 0}, {0, 0, 0}, {2, 0, 0}, {along, -offset, 0}, {1, -1, 0}};
    j.data.vertices.resize(kRoleCount);  // every numbering is a permutation of 0 .. 4
    for (int r = 0; r < kRoleCount; ++r)
        j.data.vertices[n[r]] = position[r];
    const uint32_t upper[3] = {n[kA], n[kB], n[kO]};
    const Face upperFace{upper[side], upper[(side + 1) % 3], upper[(side + 2) % 3]};
    if (below != Below::kBOnly)
        j.below.push_back({n[kA], n[kP], n[kW]});
    if (below != Below::kAOnly)
        j.below.push_back({n[kW], n[kP], n[kB]});
    j.data.faces = j.below;
    j.data.faces.insert(upperLast ? j.data.faces.end() : j.data.faces.begin(), upperFace);
    return j;
}

// The faces after the upper face was split at w.
std::vector<Face> Repaired(const Junction& j)
{
    std::vector<Face> faces = j.below;
    faces.push_back({j.n[kA], j.n[kW], j.n[kO]});
    faces.push_back({j.n[kW], j.n[kB], j.n[kO]});
    return Sorted(faces);
}

// Installed and rebuilt as after a load: the vertex numbers stay (every vertex is used).
Mesh Rebuilt(const MeshData& data)
{
    Mesh mesh;
    NullProgress progress;
    Install(mesh, data);
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    return mesh;
}

// The numberings: the junction's side (a, b) first, in the middle and last in the edge
// table (the highest numbers), w numbered above and below both ends.
constexpr Numbering kNumberings[] = {
    {0, 1, 2, 3, 4},  // o a b w p
    {4, 3, 2, 1, 0},  // w below both ends, the side in the middle
    {0, 3, 4, 1, 2},  // the side (3, 4) is the last edge
    {2, 4, 3, 0, 1},  // the side again last, its ends swapped, w numbered 0
    {1, 0, 4, 2, 3},  // a numbered 0, b the highest
};

}  // namespace

// Every position of the junction: the open side as first, second or third side of its
// face, the face first or last, w joined to both ends or to one (either one), under every
// numbering. The upper face is replaced by exactly its two halves, wound as it was.
TEST(RemoveCracks, SplitsTheFaceOnTheOpenSideWhereverTheJunctionIs)
{
    const char* belowNames[] = {"both ends", "a only", "b only"};
    for (const Numbering& n : kNumberings)
        for (Below below : {Below::kBoth, Below::kAOnly, Below::kBOnly})
            for (int side = 0; side < 3; ++side)
                for (bool upperLast : {false, true}) {
                    SCOPED_TRACE(testing::Message()
                                 << "o a b w p = " << n[kO] << n[kA] << n[kB] << n[kW] << n[kP]
                                 << ", w joined to " << belowNames[int(below)] << ", side " << side
                                 << (upperLast ? ", upper face last" : ""));
                    const Junction j = MakeJunction(n, below, side, upperLast);
                    Mesh mesh = Rebuilt(j.data);
                    NullProgress progress;
                    EXPECT_EQ(RemoveCracks(mesh, progress), 2u);
                    EXPECT_EQ(Sorted(FacesOf(mesh)), Repaired(j));
                }
}

TEST(RemoveCracks, SplitsOnlyForAVertexOnTheSegment)
{
    struct Case {
        const char* name;
        float along, offset;
        bool split;
    } const cases[] = {
        {"on the edge", 1.0f, 0.0f, true},
        {"within the tolerance", 1.0f, 0.0005f, true},
        {"near an end", 0.01f, 0.0f, true},
        {"just off the line", 1.0f, 0.002f, false},
        // Its length excess is within the tolerance on a unit edge: still no crack.
        {"0.019 off the line", 1.0f, 0.019f, false},
    };
    for (const Case& c : cases)
        for (Below below : {Below::kAOnly, Below::kBOnly}) {
            SCOPED_TRACE(testing::Message() << c.name << (below == Below::kAOnly ? ", a" : ", b"));
            const Junction j = MakeJunction(kNumberings[0], below, 0, false, c.along, c.offset);
            Mesh mesh = Rebuilt(j.data);
            NullProgress progress;
            EXPECT_EQ(RemoveCracks(mesh, progress), c.split ? 2u : 0u);
            EXPECT_EQ(Sorted(FacesOf(mesh)), c.split ? Repaired(j) : Sorted(j.data.faces));
        }
}

// A closed surface has no crack, whatever lies on its edges. The flat pillow (a, c, b) /
// (a, w, c) + (w, b, c) is closed by the zero-area face (a, b, w), with w on a-b: that thin
// face and the face under it share the side a-b, which is no junction.
TEST(RemoveCracks, LeavesClosedSurfacesAlone)
{
    // a = 0, b = 1, c = 2, w = 3
    const MeshData pillow{{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 0}},
                          {{0, 2, 1}, {0, 3, 2}, {3, 1, 2}, {0, 1, 3}}};
    for (const MeshData& data : {pillow, Cube(), TwoCubes()}) {
        Mesh mesh = Rebuilt(data);
        ASSERT_EQ(CheckTopology(mesh).unpairedSides, 0u);
        const std::vector<Face> before = FacesOf(mesh);
        RecordingProgress progress;
        EXPECT_EQ(RemoveCracks(mesh, progress), 0u);
        EXPECT_EQ(FacesOf(mesh), before);
        EXPECT_EQ(progress.texts, std::vector<std::string>{"Remove cracks.."});
    }
    Mesh empty;
    NullProgress progress;
    EXPECT_EQ(RemoveCracks(empty, progress), 0u);
}

// Two sheets meet on the edge a-b (four faces on it): one face of the flat sheet was split
// at w, so three faces are left on a-b and one of the two running b to a lacks its partner.
// Exactly that one, the first in face order, is split; splitting both would leave a-b open.
TEST(RemoveCracks, SplitsOneFaceWhereTwoSheetsMeetOnTheSide)
{
    // a = 0, b = 1, w = 2, flat sheet o1 = 3, p1 = 4, upright sheet o2 = 5, p2 = 6
    const MeshData sheets{
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, -1, 0}, {1, 0, 1}, {1, 0, -1}},
        {{0, 2, 3}, {2, 1, 3}, {1, 0, 4}, {0, 1, 5}, {1, 0, 6}}};
    Mesh mesh;
    Install(mesh, sheets);
    NullProgress progress;
    EXPECT_EQ(RemoveCracks(mesh, progress), 2u);
    EXPECT_EQ(Sorted(FacesOf(mesh)),
              Sorted({{0, 2, 3}, {2, 1, 3}, {1, 2, 4}, {2, 0, 4}, {0, 1, 5}, {1, 0, 6}}));
    EXPECT_EQ(RemoveCracks(mesh, progress), 0u);
}

std::vector<Face> Shifted(std::vector<Face> faces, uint32_t by)
{
    for (Face& f : faces)
        f = {f.a + by, f.b + by, f.c + by};
    return faces;
}

// Two separate junctions: the first as numbered 0 .. 4 (w = 3), the second numbered from 5
// (w = 8 on its side (6, 7)), `offset` below the line.
MeshData TwoJunctions(const Junction& first, const Junction& second)
{
    MeshData both = first.data;
    for (Vertex v : second.data.vertices)
        both.vertices.push_back(v + Vec3{5, 0, 0});
    const std::vector<Face> secondFaces = Shifted(second.data.faces, 5);
    both.faces.insert(both.faces.end(), secondFaces.begin(), secondFaces.end());
    return both;
}

// After a midpoint split only its own junctions are closed, each at the midpoint recorded
// for its side: vertex 8 as the midpoint of (6, 7) is taken even 0.01 off the line, where
// the on-side test refuses it; recorded for another side it is not taken even on the line;
// the first junction's w is no new vertex and stays.
TEST(RemoveCracks, AfterASplitClosesItsJunctionsAtTheirOwnMidpoints)
{
    const Junction first = MakeJunction(kNumberings[0], Below::kBoth, 0, false);
    const Edge ownSide[] = {{6, 7}};  // vertex 8 is the midpoint
    const Edge otherSide[] = {{6, 9}};
    struct Case {
        const char* name;
        float offset;
        std::span<const Edge> edges;
        bool split;
    } const cases[] = {
        {"its own midpoint", 0.0f, ownSide, true},
        {"its own midpoint off the line", 0.01f, ownSide, true},
        {"the midpoint of another side", 0.0f, otherSide, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Junction second = MakeJunction(kNumberings[0], Below::kBoth, 1, true, 1.0f, c.offset);
        Mesh mesh;
        Install(mesh, TwoJunctions(first, second));  // the faces are all it needs: no rebuild
        NullProgress progress;
        const SplitMidpoints split{8, c.edges};
        EXPECT_EQ(RemoveCracks(mesh, progress, split), c.split ? 2u : 0u);
        std::vector<Face> expected = Shifted(c.split ? Repaired(second) : second.data.faces, 5);
        expected.insert(expected.end(), first.data.faces.begin(), first.data.faces.end());
        EXPECT_EQ(Sorted(FacesOf(mesh)), Sorted(expected));
        EXPECT_EQ(RemoveCracks(mesh, progress, split), 0u);
    }
    // Without a split every junction on the line is closed.
    Mesh mesh;
    Install(mesh, TwoJunctions(first, MakeJunction(kNumberings[0], Below::kBoth, 1, true)));
    NullProgress progress;
    EXPECT_EQ(RemoveCracks(mesh, progress), 4u);
}
