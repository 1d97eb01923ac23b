#include "mesh/mesh_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/random.h"
#include "mesh/chunks.h"
#include "mesh_fixtures.h"

namespace {

constexpr uint64_t kNoCap = UINT64_MAX;

// A flat sheet of rows x columns vertices, two triangles per cell: enough elements for
// many small pages.
MeshData Grid(uint32_t rows, uint32_t columns)
{
    MeshData m;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            m.vertices.push_back({float(c) * 0.1f, float(r) * 0.1f, float((r * 7 + c * 3) % 5)});
    for (uint32_t r = 0; r + 1 < rows; ++r) {
        for (uint32_t c = 0; c + 1 < columns; ++c) {
            const uint32_t v = r * columns + c;
            m.faces.push_back({v, v + 1, v + columns + 1});
            m.faces.push_back({v, v + columns + 1, v + columns});
        }
    }
    return m;
}

// What a step must give back, compared byte for byte (a float NaN or -0 included).
struct Snapshot {
    MeshData data;
    uint32_t joinedVertexCount = 0, joinedFaceCount = 0;
};

Snapshot Capture(const Mesh& mesh)
{
    Snapshot s;
    s.data.vertices.assign(mesh.vertices.data(), mesh.vertices.data() + mesh.vertexCount);
    s.data.faces = FacesOf(mesh);
    s.joinedVertexCount = mesh.joinedVertexCount;
    s.joinedFaceCount = mesh.joinedFaceCount;
    return s;
}

void ExpectHolds(const Mesh& mesh, const Snapshot& s)
{
    ASSERT_EQ(mesh.vertexCount, s.data.vertices.size());
    ASSERT_EQ(mesh.faceCount, s.data.faces.size());
    EXPECT_EQ(std::memcmp(mesh.vertices.data(), s.data.vertices.data(),
                          s.data.vertices.size() * sizeof(Vertex)),
              0);
    EXPECT_EQ(
        std::memcmp(mesh.faces.data(), s.data.faces.data(), s.data.faces.size() * sizeof(Face)), 0);
    EXPECT_EQ(mesh.joinedVertexCount, s.joinedVertexCount);
    EXPECT_EQ(mesh.joinedFaceCount, s.joinedFaceCount);
}

// The room behind the counts is there and clear, as after a load: tools append into it,
// and a state restored into a larger block must not leave a later state's elements there.
void ExpectClearHeadroom(const Mesh& mesh)
{
    ASSERT_GE(mesh.vertices.size(), mesh.vertexCount + kVertexHeadroom);
    ASSERT_GE(mesh.faces.size(), mesh.faceCount + kFaceHeadroom);
    const auto* vertexTail =
        reinterpret_cast<const uint8_t*>(mesh.vertices.data() + mesh.vertexCount);
    const auto* faceTail = reinterpret_cast<const uint8_t*>(mesh.faces.data() + mesh.faceCount);
    EXPECT_EQ(std::count(vertexTail, vertexTail + kVertexHeadroom * sizeof(Vertex), 0),
              ptrdiff_t(kVertexHeadroom * sizeof(Vertex)));
    EXPECT_EQ(std::count(faceTail, faceTail + kFaceHeadroom * sizeof(Face), 0),
              ptrdiff_t(kFaceHeadroom * sizeof(Face)));
}

void Put(Mesh& mesh, const Snapshot& s)
{
    Install(mesh, s.data);
    mesh.joinedVertexCount = s.joinedVertexCount;
    mesh.joinedFaceCount = s.joinedFaceCount;
}

// One random change of the kinds the commands make; returns what it touched.
MeshParts ChangeAtRandom(Snapshot& s, Random& random, std::string& name)
{
    std::vector<Vertex>& v = s.data.vertices;
    std::vector<Face>& f = s.data.faces;
    switch (RandomRange(random, 0, 5)) {
    case 0: {  // a few vertices moved
        name = "move";
        for (int i = RandomRange(random, 1, 6); i > 0; --i)
            v[size_t(RandomRange(random, 0, int32_t(v.size())))].x += 0.25f;
        return RandomRange(random, 0, 2) ? MeshParts::kVertices : MeshParts::kAll;
    }
    case 1: {  // every vertex moved
        name = "scale";
        for (Vertex& p : v)
            p = {p.x * 0.5f, p.y, -p.z};
        return MeshParts::kVertices;
    }
    case 2: {  // a run of faces deleted: the rest shift down
        name = "delete";
        const size_t at = size_t(RandomRange(random, 0, int32_t(f.size()) - 10));
        f.erase(f.begin() + at, f.begin() + at + size_t(RandomRange(random, 1, 10)));
        return MeshParts::kFaces;
    }
    case 3: {  // a part appended, as a join does
        name = "join";
        const uint32_t base = uint32_t(v.size()), added = uint32_t(RandomRange(random, 3, 40));
        for (uint32_t i = 0; i < added; ++i)
            v.push_back({float(i), 2.0f, 3.0f});
        for (uint32_t i = 0; i + 2 < added; ++i)
            f.push_back({base + i, base + i + 1, base + i + 2});
        s.joinedVertexCount = added;
        s.joinedFaceCount = added - 2;
        return MeshParts::kAll;
    }
    default: {  // the last faces and vertices dropped: both counts shrink
        name = "trim";
        const uint32_t keep = uint32_t(v.size()) - uint32_t(RandomRange(random, 1, 30));
        std::erase_if(f, [&](const Face& face) {
            return face.a >= keep || face.b >= keep || face.c >= keep;
        });
        v.resize(keep);
        s.joinedVertexCount = s.joinedFaceCount = 0;
        return MeshParts::kAll;
    }
    }
}

uint64_t PagesBytes(uint64_t pages, uint32_t pageElements) { return pages * pageElements * 12; }

}  // namespace

TEST(MeshHistory, UndoEverythingGivesTheBaseAndRedoEverythingTheLastState)
{
    for (uint32_t pageElements : {1u, 16u, 1000u}) {
        SCOPED_TRACE(pageElements);
        Random random;
        random.state = 2024;
        Snapshot s{Grid(20, 30)};
        Mesh mesh;
        Put(mesh, s);
        MeshHistory history;
        ResetHistory(history, mesh, {kNoCap, pageElements});
        std::vector<Snapshot> states{s};
        std::vector<std::string> names;
        for (int step = 0; step < 40; ++step) {
            std::string name;
            const MeshParts touched = ChangeAtRandom(s, random, name);
            Put(mesh, s);
            names.push_back(name + std::to_string(step));
            EXPECT_EQ(RecordStep(history, mesh, names.back(), touched), 0u);
            states.push_back(s);
        }
        for (size_t i = names.size(); i-- > 0;) {
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(UndoStep(history, mesh), names[i]);
            ExpectHolds(mesh, states[i]);
            ExpectClearHeadroom(mesh);
        }
        EXPECT_FALSE(UndoStep(history, mesh));
        ExpectHolds(mesh, states.front());
        for (size_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(RedoStep(history, mesh), names[i]);
            ExpectHolds(mesh, states[i + 1]);
            ExpectClearHeadroom(mesh);
        }
        EXPECT_FALSE(RedoStep(history, mesh));
        ExpectHolds(mesh, states.back());
    }
}

TEST(MeshHistory, RecordAfterUndoDropsTheRedoSteps)
{
    Snapshot s{Grid(6, 6)};
    Mesh mesh;
    Put(mesh, s);
    MeshHistory history;
    ResetHistory(history, mesh, {kNoCap, 4});
    const Snapshot base = s;
    for (const char* name : {"a", "b", "c"}) {
        s.data.vertices[0].y += 1.0f;
        Put(mesh, s);
        RecordStep(history, mesh, name, MeshParts::kVertices);
    }
    const uint64_t before = HistoryBytes(history);
    ASSERT_EQ(UndoStep(history, mesh), "c");
    ASSERT_EQ(UndoStep(history, mesh), "b");
    const Snapshot afterA = Capture(mesh);
    s = afterA;
    s.data.vertices[35].z = 9.0f;  // the last page: one the dropped steps did not touch
    Put(mesh, s);
    RecordStep(history, mesh, "d", MeshParts::kVertices);
    EXPECT_FALSE(CanRedo(history));
    EXPECT_FALSE(RedoStep(history, mesh));
    ExpectHolds(mesh, s);
    // "b" and "c" each held one page of their own; "d" holds one.
    EXPECT_EQ(HistoryBytes(history), before - PagesBytes(1, 4));
    EXPECT_EQ(UndoStep(history, mesh), "d");
    ExpectHolds(mesh, afterA);
    EXPECT_EQ(UndoStep(history, mesh), "a");
    ExpectHolds(mesh, base);
    EXPECT_FALSE(CanUndo(history));
}

TEST(MeshHistory, CapDropsTheOldestStepsButKeepsTheLast)
{
    // 64 vertices in pages of 16: a step moving every vertex holds 4 pages of its own.
    const uint32_t perPage = 16;
    Snapshot s{Grid(8, 8)};
    const uint64_t facePages = (s.data.faces.size() + perPage - 1) / perPage;
    struct Case {
        const char* name;
        uint64_t capPages;                 // besides the face pages
        std::vector<uint32_t> movedPages;  // per step: how many vertex pages it moves
        std::vector<uint32_t> dropped;     // per step: steps dropped by the cap
        uint32_t undoable;                 // steps left at the end
    };
    const Case cases[] = {
        {"room for the base and two full steps", 12, {4, 4, 4, 4, 4}, {0, 0, 1, 1, 1}, 2},
        // A step larger than the cap on its own still keeps itself and the state before it.
        {"cap below one step", 1, {4, 4, 1}, {0, 1, 1}, 1},
        // Small steps fill the room; one full step then pushes out several at once.
        {"one large step drops many", 9, {1, 1, 1, 1, 4}, {0, 0, 0, 0, 3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Snapshot state = s;
        Mesh mesh;
        Put(mesh, state);
        MeshHistory history;
        ResetHistory(history, mesh, {PagesBytes(facePages + c.capPages, perPage), perPage});
        std::vector<Snapshot> states{state};
        for (size_t step = 0; step < c.movedPages.size(); ++step) {
            for (uint32_t p = 0; p < c.movedPages[step]; ++p)
                state.data.vertices[p * perPage + step].x += 1.0f;
            Put(mesh, state);
            EXPECT_EQ(RecordStep(history, mesh, "step", MeshParts::kVertices), c.dropped[step])
                << "step " << step;
            states.push_back(state);
        }
        for (uint32_t i = 1; i <= c.undoable; ++i) {
            ASSERT_TRUE(UndoStep(history, mesh));
            ExpectHolds(mesh, states[states.size() - 1 - i]);
        }
        EXPECT_FALSE(UndoStep(history, mesh));
    }
}

TEST(MeshHistory, StepsKeepOnlyThePagesTheyChanged)
{
    const uint32_t perPage = 64;
    Snapshot s{Grid(64, 64)};  // 4,096 vertices, 7,938 faces
    const uint64_t vertexPages = (s.data.vertices.size() + perPage - 1) / perPage;
    const uint64_t facePages = (s.data.faces.size() + perPage - 1) / perPage;
    const uint64_t copyBytes = PagesBytes(vertexPages + facePages, perPage);

    // Each row: a change and the pages it may add at most.
    struct Case {
        const char* name;
        MeshParts touched;
        void (*change)(Snapshot&);
        uint64_t newPages;
    };
    const Case cases[] = {
        {"nothing touched", MeshParts::kNone, [](Snapshot&) {}, 0},
        {"named but unchanged", MeshParts::kAll, [](Snapshot&) {}, 0},
        {"one vertex", MeshParts::kVertices, [](Snapshot& m) { m.data.vertices[700].y = 5; }, 1},
        {"one face", MeshParts::kFaces,
         [](Snapshot& m) { std::swap(m.data.faces[9].a, m.data.faces[9].b); }, 1},
        // Only the join record: a state of its own, every page shared.
        {"join record", MeshParts::kNone, [](Snapshot& m) { m.joinedFaceCount = 3; }, 0},
        {"one face appended", MeshParts::kFaces,
         [](Snapshot& m) {
             m.data.faces.push_back({1, 2, 3});
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Snapshot state = s;
        Mesh mesh;
        Put(mesh, state);
        MeshHistory history;
        ResetHistory(history, mesh, {kNoCap, perPage});
        ASSERT_EQ(HistoryBytes(history), copyBytes);
        c.change(state);
        Put(mesh, state);
        RecordStep(history, mesh, c.name, c.touched);
        EXPECT_EQ(HistoryBytes(history), copyBytes + PagesBytes(c.newPages, perPage));
        ASSERT_TRUE(UndoStep(history, mesh));
        ExpectHolds(mesh, s);
        ASSERT_TRUE(RedoStep(history, mesh));
        ExpectHolds(mesh, state);
    }

    // Ten steps that each move three vertices hold at most three pages each: far less than
    // ten copies.
    Random random;
    random.state = 77;
    Snapshot state = s;
    Mesh mesh;
    Put(mesh, state);
    MeshHistory history;
    ResetHistory(history, mesh, {kNoCap, perPage});
    for (int step = 0; step < 10; ++step) {
        for (int i = 0; i < 3; ++i)
            state.data.vertices[size_t(RandomRange(random, 0, 4096))].z += 1.0f;
        Put(mesh, state);
        RecordStep(history, mesh, "move", MeshParts::kVertices);
    }
    EXPECT_LE(HistoryBytes(history), copyBytes + PagesBytes(10 * 3, perPage));
}

// The rebuild reorders faces when run again, so an undone state is brought up to date by
// the rederive: everything derived must be what the rebuild gave at the recorded moment.
TEST(MeshHistory, UndoWithRederiveGivesTheDerivedArraysOfTheRecordedMoment)
{
    MeshData data = TwoCubes();
    const MeshData tetra = Tetrahedron();
    for (Face f : tetra.faces)
        data.faces.push_back({f.a + 16, f.b + 16, f.c + 16});
    for (Vertex v : tetra.vertices)
        data.vertices.push_back({v.x - 2.0f, v.y + 0.3f, v.z});
    Mesh mesh;
    Install(mesh, data);
    NullProgress progress;
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    MeshHistory history;
    ResetHistory(history, mesh);
    const Snapshot recorded = Capture(mesh);
    const std::vector<uint32_t> labels(mesh.faceChunk.data(),
                                       mesh.faceChunk.data() + mesh.faceCount);
    const std::vector<Edge> edges(mesh.edges.data(), mesh.edges.data() + mesh.edgeCount);
    const uint32_t chunkCount = mesh.chunkCount;

    // A change that deletes a face of the first cube and rebuilds.
    mesh.faces[3] = kDeletedFace;
    RebuildMeshData(mesh, DerivedArrays::kReallocate, progress);
    RecordStep(history, mesh, "remove triangle", MeshParts::kAll);

    ASSERT_EQ(UndoStep(history, mesh), "remove triangle");
    RederiveMeshData(mesh, DerivedArrays::kFresh, progress);
    ExpectHolds(mesh, recorded);
    EXPECT_EQ(mesh.chunkCount, chunkCount);
    EXPECT_EQ(std::vector<uint32_t>(mesh.faceChunk.data(), mesh.faceChunk.data() + mesh.faceCount),
              labels);
    EXPECT_EQ(std::vector<Edge>(mesh.edges.data(), mesh.edges.data() + mesh.edgeCount), edges);
}
