#include "formats/load_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "../mesh/mesh_fixtures.h"
#include "format_fixtures.h"
#include "formats/ply.h"
#include "mesh/rebuild.h"
#include "platform/headless_platform.h"

namespace {
Bytes PlyOf(const MeshData& m)
{
    Block<uint8_t> out;
    const size_t length = FormatPly(out, m.vertices, m.faces);
    return BytesOf(out, length);
}

void SetImage(FileImage& image, const Bytes& bytes)
{
    image.bytes = Block<uint8_t>(bytes.size());
    CopyElements(image.bytes.data(), bytes.data(), bytes.size());
    image.size = bytes.size();
    image.present = true;
}

// Stand-ins for the built-in objects, told apart by their counts: a lone triangle for the
// heart, two triangles for the tetrahedron.
BuiltInObjects StandIns()
{
    auto make = [](uint32_t faces) {
        return [faces](Mesh& mesh) {
            Install(mesh, faces == 1 ? MeshData{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}
                                     : MeshData{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                                {{0, 1, 2}, {0, 1, 3}}});
        };
    };
    return {make(1), make(2)};
}
}  // namespace

TEST(RecogniseFormat, ReadsTheFirstBytesNotTheName)
{
    const struct {
        const char* bytes;
        MeshFormat format;
    } cases[] = {
        {"MM\x10\0\0\0", MeshFormat::k3ds},
        {"ply\n", MeshFormat::kPly},
        {"Ambient", MeshFormat::kAsc},
        {"FORM\0\0\0\0LWOB", MeshFormat::kLwo},
        {"IDP2", MeshFormat::kMd2},
        {"FORX", MeshFormat::kUnknown},
        {"FOR", MeshFormat::kUnknown},  // four-byte signatures need all four bytes
        {"M", MeshFormat::kUnknown},
        {"solid cube", MeshFormat::kStl},
        {"  SOLID\n", MeshFormat::kStl},
        {"solidity", MeshFormat::kUnknown},
        // OBJ by its first statement, behind comments and blank lines.
        {"# made by hand\n\nv 0 0 0\n", MeshFormat::kObj},
        {"f 1 2 3", MeshFormat::kObj},
        {"vertex 0 0 0\n", MeshFormat::kUnknown},
        {"# only a comment\n", MeshFormat::kUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(RecogniseFormat(BytesOf(c.bytes)), c.format);
    }
    EXPECT_EQ(RecogniseFormat({}), MeshFormat::kUnknown);
}

TEST(LoadObject, ReplacesTheObjectAndKeepsTheImageForLaterRebuilds)
{
    Mesh mesh;
    FileImages images;
    SetImage(images.current, PlyOf(Cube()));
    NullProgress progress;
    const LoadResult r =
        LoadObject(mesh, images, LoadMode::kReplace, ObjectSource::kFile, StandIns(), progress);
    EXPECT_TRUE(r.fromFile);
    EXPECT_EQ(r.format, MeshFormat::kPly);
    EXPECT_EQ(r.failure, nullptr);
    EXPECT_EQ(mesh.vertexCount, 8u);
    EXPECT_EQ(mesh.faceCount, 12u);
    EXPECT_EQ(mesh.edgeCount, 18u);
    EXPECT_FALSE(images.current.present);
    ASSERT_TRUE(images.previous.present);

    // A cancelled dialog leaves no new image: "N" resets the object to its file, "M" joins
    // a second copy of it.
    LoadObject(mesh, images, LoadMode::kReplace, ObjectSource::kFile, StandIns(), progress);
    EXPECT_EQ(mesh.faceCount, 12u);
    const LoadResult joined =
        LoadObject(mesh, images, LoadMode::kJoin, ObjectSource::kFile, StandIns(), progress);
    EXPECT_TRUE(joined.fromFile);
    EXPECT_EQ(mesh.vertexCount, 16u);
    EXPECT_EQ(mesh.faceCount, 24u);
    EXPECT_EQ(mesh.joinedFaceCount, 12u);
}

TEST(LoadObject, ReplacingFallsBackToTheHeartAndAFailedJoinKeepsTheObject)
{
    const Bytes cube = PlyOf(Cube());
    Bytes badIndex = cube;
    badIndex[170 + 96 + 1] = 99;
    const struct {
        const char* name;
        Bytes image;
        bool expectText;
    } cases[] = {
        {"unknown signature", BytesOf("FORX and more"), true},
        {"count pass fails", BytesOf("ply\nformat ascii 1.0\n"), true},
        {"read pass fails", badIndex, true},
    };
    for (LoadMode mode : {LoadMode::kReplace, LoadMode::kJoin}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Mesh mesh;
            Install(mesh, Cube());
            NullProgress progress;
            RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
            FileImages images;
            if (!c.image.empty())
                SetImage(images.current, c.image);
            SetImage(images.previous, cube);                // the file the cube came from
            mesh.insideVertexBits.Reset(mesh.vertexCount);  // an analysis to keep
            const LoadResult r =
                LoadObject(mesh, images, mode, ObjectSource::kFile, StandIns(), progress);
            EXPECT_FALSE(r.fromFile);
            EXPECT_EQ(r.failure != nullptr, c.expectText);
            EXPECT_EQ(mesh.joinedFaceCount, 0u);
            if (mode == LoadMode::kReplace) {
                EXPECT_EQ(mesh.faceCount, 1u);  // the heart stand-in
                continue;
            }
            // The join had nothing usable to add: the cube with its edges and analysis stays,
            // and the cube's own file is still the one a rebuild reads.
            EXPECT_TRUE(r.objectKept);
            EXPECT_EQ(mesh.faceCount, 12u);
            EXPECT_EQ(mesh.edgeCount, 18u);
            EXPECT_FALSE(mesh.insideVertexBits.empty());
            EXPECT_FALSE(images.current.present);
            ASSERT_TRUE(images.previous.present);
            EXPECT_EQ(images.previous.size, cube.size());
        }
    }
    // With no image at all a join has nothing to add, and a replace gives the heart.
    Mesh mesh;
    Install(mesh, Cube());
    NullProgress progress;
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    FileImages none;
    const LoadResult joined =
        LoadObject(mesh, none, LoadMode::kJoin, ObjectSource::kFile, StandIns(), progress);
    EXPECT_TRUE(joined.objectKept);
    EXPECT_EQ(joined.failure, nullptr);
    EXPECT_EQ(mesh.faceCount, 12u);
    const LoadResult replaced =
        LoadObject(mesh, none, LoadMode::kReplace, ObjectSource::kFile, StandIns(), progress);
    EXPECT_EQ(replaced.failure, nullptr);
    EXPECT_EQ(mesh.faceCount, 1u);
}

TEST(LoadObject, CoordinatesNearTheFloatLimitGiveAFiniteObject)
{
    // The sum of 2e38 and 3e38 passes the float limit: the fit into the unit box must not
    // turn it into infinities and NaN normals.
    MeshData huge = Cube();
    for (Vertex& v : huge.vertices)
        v.x = v.x > 0 ? 3e38f : 2e38f;
    Mesh mesh;
    FileImages images;
    SetImage(images.current, PlyOf(huge));
    NullProgress progress;
    ASSERT_TRUE(
        LoadObject(mesh, images, LoadMode::kReplace, ObjectSource::kFile, StandIns(), progress)
            .fromFile);
    ASSERT_EQ(mesh.faceCount, 12u);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        const Vec3 v = mesh.vertices[i], n = mesh.vertexNormals[i];
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << i;
        EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z)) << i;
        EXPECT_NEAR(std::abs(v.x), 1.0f, 1e-5f);  // fitted into the unit box
    }
}

TEST(LoadObject, BuildsTheChosenBuiltInObjectInsteadOfTheFile)
{
    Mesh mesh;
    FileImages images;
    SetImage(images.current, PlyOf(Cube()));
    NullProgress progress;
    LoadObject(mesh, images, LoadMode::kReplace, ObjectSource::kTetrahedron, StandIns(), progress);
    EXPECT_EQ(mesh.faceCount, 2u);
    LoadObject(mesh, images, LoadMode::kReplace, ObjectSource::kHeart, StandIns(), progress);
    EXPECT_EQ(mesh.faceCount, 1u);
    // The image was kept: switching back to "file" shows the file again.
    LoadObject(mesh, images, LoadMode::kReplace, ObjectSource::kFile, StandIns(), progress);
    EXPECT_EQ(mesh.faceCount, 12u);
}

TEST(ReadObjectFile, JoinAddsTheFileBehindTheCurrentObject)
{
    // 100 vertices and 50 faces, then a file of 8 vertices and 12 faces.
    MeshData fan;
    for (uint32_t i = 0; i < 100; ++i)
        fan.vertices.push_back({float(i), float(i * i % 7), 0});
    for (uint32_t i = 0; i < 50; ++i)
        fan.faces.push_back({i, i + 1, i + 2});
    Mesh mesh;
    Install(mesh, fan);
    MeshFormat format;
    ASSERT_TRUE(ReadObjectFile(mesh, PlyOf(Cube()), LoadMode::kJoin, format).Ok());
    EXPECT_EQ(mesh.vertexCount, 108u);
    EXPECT_EQ(mesh.faceCount, 62u);
    EXPECT_EQ(mesh.joinedVertexCount, 8u);
    EXPECT_EQ(mesh.joinedFaceCount, 12u);
    const MeshData cube = Cube();
    for (uint32_t i = 0; i < 12; ++i) {
        const Face f = mesh.faces[50 + i];
        EXPECT_EQ(f, (Face{cube.faces[i].a + 100, cube.faces[i].b + 100, cube.faces[i].c + 100}));
    }
    EXPECT_EQ(mesh.faces[49], fan.faces[49]);

    // A join whose read fails leaves the object exactly as it was.
    Bytes bad = PlyOf(Cube());
    bad[170 + 96 + 13 + 1] = 8;
    EXPECT_FALSE(ReadObjectFile(mesh, bad, LoadMode::kJoin, format).Ok());
    EXPECT_EQ(mesh.vertexCount, 108u);
    EXPECT_EQ(mesh.faceCount, 62u);
}

TEST(OpenAndReadFile, KeepsTheImageWhenAFileCannotBeRead)
{
    const auto dir =
        std::filesystem::temp_directory_path() / ("veskaro_open_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string empty = (dir / "empty.ply").string(), good = (dir / "cube.ply").string();
    std::ofstream(empty).close();
    {
        const Bytes cube = PlyOf(Cube());
        std::ofstream(good, std::ios::binary)
            .write(reinterpret_cast<const char*>(cube.data()), long(cube.size()));
    }
    HeadlessPlatform platform;
    platform.openAnswers = {good, empty, (dir / "missing.ply").string(), std::nullopt};
    FileImage image;
    EXPECT_EQ(OpenAndReadFile(image, platform, kObjectFileFilters).outcome, OpenOutcome::kRead);
    EXPECT_EQ(image.size, 422u);
    // An empty file and a missing one: the message, and the image read before stays.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(OpenAndReadFile(image, platform, kObjectFileFilters).outcome,
                  OpenOutcome::kFailed);
        EXPECT_EQ(image.size, 422u);
    }
    EXPECT_EQ(platform.messages,
              (std::vector<std::string>{"File read error. ", "File read error. "}));
    EXPECT_EQ(OpenAndReadFile(image, platform, kObjectFileFilters).outcome,
              OpenOutcome::kCancelled);
    EXPECT_EQ(image.size, 422u);
    std::filesystem::remove_all(dir);
}

TEST(MeshFiles, TheTestDataLoadsWithItsStatedCounts)
{
    const struct {
        const char* path;
        uint32_t vertices, faces;  // 0, 0: the file must be refused
    } cases[] = {
        {"meshes/3ds/fels.3ds", 386, 768},
        {"meshes/3ds/test1.3ds", 288, 108},
        {"meshes/3ds/CameraRollAnim.3ds", 26, 12},
        {"meshes/3ds/jeep1.3ds", 1948, 2032},
        {"meshes/3ds/spot.3ds", 2930, 5856},
        {"meshes/3ds/cycloidal.3ds", 21384, 43368},
        {"meshes/asc/fels.asc", 386, 768},
        {"meshes/asc/test1_multi.asc", 32, 12},  // the first of its nine objects
        {"meshes/asc/spot_mapped.asc", 2930, 5856},
        {"meshes/ply/spot.ply", 2930, 5856},
        {"meshes/ply/spot_be.ply", 2930, 5856},
        {"meshes/ply/cube_binary.ply", 8, 12},
        {"meshes/ply/mirror.ply", 143, 286},
        {"meshes/ply/cycloidal_colors.ply", 0, 0},  // extra vertex and face properties
        {"meshes/ply/cube_binary_quads_data_starts_0A.ply", 0, 0},
        {"meshes/ply/cube_ascii_quads.ply", 0, 0},
        {"meshes/md2/faerie.md2", 366, 654},
        {"meshes/md2/sydney.md2", 342, 679},
        {"meshes/md2/malformed_zero_numvertices.md2", 0, 0},
        {"meshes/lwo/sphere_lwob_tri.lwo", 266, 528},
        {"meshes/lwo/fels_lwob.lwo", 386, 768},
        {"meshes/lwo/spot_lwob.lwo", 2930, 5856},
        {"meshes/lwo/sphere_lwob_quads.lwo", 0, 0},
        {"meshes/lwo/cube_lwob_quads.lwo", 0, 0},
        {"meshes/lwo/hierarchy_lwo2.lwo", 0, 0},
        {"meshes/stl/Spider_binary.stl", 722, 1368},
        {"meshes/stl/cube_meshlab_binary.stl", 8, 12},
        {"meshes/stl/triangle_ascii.stl", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Bytes file = ReadDataFile(c.path);
        ASSERT_DATA(file);
        const Parsed p =
            Parse(RecogniseFormat(file) == MeshFormat::kUnknown ? MeshFormat::kPly
                                                                : RecogniseFormat(file),
                  file);
        if (c.faces == 0) {
            EXPECT_FALSE(p.status.Ok());
            continue;
        }
        ASSERT_TRUE(p.status.Ok()) << p.status.failure;
        EXPECT_EQ(p.counts.vertexCount, c.vertices);
        EXPECT_EQ(p.counts.faceCount, c.faces);
    }
}

TEST(MeshFiles, OneModelReadsAlikeInEveryFormat)
{
    // The spot files were converted without touching the geometry: bit-exact floats in the
    // binary formats, six decimals in ASC.
    const Bytes ply = ReadDataFile("meshes/ply/spot.ply");
    ASSERT_DATA(ply);
    const Parsed reference = Parse(MeshFormat::kPly, ply);
    ASSERT_TRUE(reference.status.Ok());
    for (const char* path : {"meshes/ply/spot_be.ply", "meshes/3ds/spot.3ds",
                             "meshes/lwo/spot_lwob.lwo", "meshes/asc/spot_mapped.asc"}) {
        SCOPED_TRACE(path);
        const Bytes file = ReadDataFile(path);
        const Parsed p = Parse(RecogniseFormat(file), file);
        ASSERT_TRUE(p.status.Ok()) << p.status.failure;
        EXPECT_EQ(p.faces, reference.faces);
        const float tolerance = RecogniseFormat(file) == MeshFormat::kAsc ? 1e-6f : 0.0f;
        for (size_t i = 0; i < p.vertices.size(); i += 7) {
            EXPECT_NEAR(p.vertices[i].x, reference.vertices[i].x, tolerance);
            EXPECT_NEAR(p.vertices[i].z, reference.vertices[i].z, tolerance);
        }
    }
}

TEST(LoadObject, AnObjectWithoutFacesOrWithoutBuiltInsStaysUsable)
{
    // A file may hold vertices and no faces; a batch tool may bind no built-in objects.
    // Both leave a valid empty object rather than a stale or half-built one.
    Mesh mesh;
    Install(mesh, Cube());
    FileImages images;
    SetImage(
        images.current,
        BytesOf("Am Vertices: 1 Faces: 0\nVertex list:\nVertex 0: X: 1 Y: 2 Z: 3\nFace list:\n"));
    NullProgress progress;
    const LoadResult r =
        LoadObject(mesh, images, LoadMode::kReplace, ObjectSource::kFile, {}, progress);
    EXPECT_TRUE(r.fromFile);
    EXPECT_EQ(mesh.faceCount, 0u);
    EXPECT_EQ(mesh.vertexCount, 0u);  // the rebuild drops the vertex no face uses
    SetImage(images.current, BytesOf("nothing we know"));
    EXPECT_FALSE(
        LoadObject(mesh, images, LoadMode::kReplace, ObjectSource::kTetrahedron, {}, progress)
            .fromFile);
    EXPECT_EQ(mesh.faceCount, 0u);
}
