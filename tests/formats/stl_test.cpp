#include "formats/stl.h"

#include <gtest/gtest.h>

#include <cstring>

#include "../mesh/mesh_fixtures.h"
#include "format_fixtures.h"

TEST(FormatStl, WritesTheTetrahedronIn284BytesShiftedIntoPositiveSpace)
{
    MeshData tetra = Tetrahedron();
    for (Vertex& v : tetra.vertices)
        v = v * 2.0f - Vec3{1, 1, 1};  // as a rebuild leaves it: inside [-1, 1]
    std::vector<Vec3> normals;
    for (const Face& f : tetra.faces) {
        Vec3 n = Cross3(tetra.vertices[f.b] - tetra.vertices[f.a],
                        tetra.vertices[f.c] - tetra.vertices[f.a]);
        Normalize3(n);
        normals.push_back(n);
    }
    Block<uint8_t> out;
    const size_t length = FormatStl(out, normals, tetra.vertices, tetra.faces);
    ASSERT_EQ(length, 284u);
    const Bytes file = BytesOf(out, length);
    EXPECT_EQ(std::memcmp(file.data(), "zuf ", 4), 0);
    EXPECT_EQ(std::count(file.begin() + 4, file.begin() + 80, 0), 76);
    uint32_t count;
    std::memcpy(&count, file.data() + 80, 4);
    EXPECT_EQ(count, 4u);
    for (size_t f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        float record[12];
        std::memcpy(record, file.data() + 84 + 50 * f, 48);
        EXPECT_EQ(record[0], normals[f].x);
        EXPECT_EQ(record[2], normals[f].z);
        const uint32_t corner[3] = {tetra.faces[f].a, tetra.faces[f].b, tetra.faces[f].c};
        for (int k = 0; k < 3; ++k) {
            const Vertex v = tetra.vertices[corner[k]];
            EXPECT_EQ(record[3 + 3 * k], v.x + 3.0f);
            EXPECT_EQ(record[4 + 3 * k], v.y + 3.0f);
            EXPECT_EQ(record[5 + 3 * k], v.z + 3.0f);
        }
        for (int i = 3; i < 12; ++i)
            EXPECT_TRUE(record[i] >= 2.0f && record[i] <= 4.0f);
        EXPECT_EQ(file[84 + 50 * f + 48] | file[84 + 50 * f + 49], 0);  // attribute word
    }
}

TEST(FormatStl, HeaderAndRecordSizesMatchAnotherToolsFile)
{
    const Bytes reference = ReadDataFile("meshes/stl/cube_meshlab_binary.stl");
    ASSERT_DATA(reference);
    const MeshData cube = Cube();
    const std::vector<Vec3> normals(12, Vec3{0, 0, 1});
    Block<uint8_t> out;
    EXPECT_EQ(FormatStl(out, normals, cube.vertices, cube.faces), reference.size());
}
