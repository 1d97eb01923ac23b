#include "formats/tds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "../mesh/mesh_fixtures.h"
#include "format_fixtures.h"

namespace {
Bytes TdsBytes(const MeshData& m)
{
    Block<uint8_t> out;
    const size_t length = Format3ds(out, m.vertices, m.faces);
    return BytesOf(out, length);
}

uint32_t U32At(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// A chunk built in a test: identifier, then the body; the length is filled in.
Bytes Chunk(uint16_t id, const Bytes& body)
{
    const uint32_t length = uint32_t(body.size() + 6);
    Bytes b{uint8_t(id),          uint8_t(id >> 8),      uint8_t(length),
            uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
    b.insert(b.end(), body.begin(), body.end());
    return b;
}
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
// An object block holding a mesh of n vertices (i, i, i) and the given faces.
Bytes MeshObject(uint16_t n, std::vector<Face> faces)
{
    Bytes vertices{uint8_t(n), uint8_t(n >> 8)};
    for (uint16_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) {
            const float f = float(i);
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&f);
            vertices.insert(vertices.end(), p, p + 4);
        }
    Bytes faceBody{uint8_t(faces.size()), uint8_t(faces.size() >> 8)};
    for (const Face& f : faces)
        faceBody.insert(faceBody.end(), {uint8_t(f.a), uint8_t(f.a >> 8), uint8_t(f.b),
                                         uint8_t(f.b >> 8), uint8_t(f.c), uint8_t(f.c >> 8), 0, 0});
    const Bytes smoothing = Chunk(0x4150, Bytes(4 * faces.size(), 0));
    return Chunk(0x4000, Cat({BytesOf(std::string("obj") + '\0'),
                              Chunk(0x4100, Cat({Chunk(0x4110, vertices),
                                                 Chunk(0x4120, Cat({faceBody, smoothing}))}))}));
}
Bytes MainChunk(std::initializer_list<Bytes> objects)
{
    return Chunk(0x4D4D, Cat({Chunk(0x0002, {3, 0, 0, 0}), Chunk(0x3D3D, Cat(objects))}));
}
}  // namespace

TEST(Format3ds, WritesTheTetrahedronIn121Bytes)
{
    const MeshData tetra = Tetrahedron();
    const Bytes file = TdsBytes(tetra);
    ASSERT_EQ(file.size(), 121u);
    const struct {
        size_t offset;
        uint16_t id;
        uint32_t length;
    } headers[] = {{0, 0x4D4D, 121},  {6, 0x3D3D, 115},     {12, 0x4000, 109},
                   {19, 0x4100, 102}, {25, 0x4110, 8 + 48}, {81, 0x4120, 8 + 32}};
    for (const auto& h : headers) {
        SCOPED_TRACE(h.offset);
        EXPECT_EQ(file[h.offset] | file[h.offset + 1] << 8, h.id);
        EXPECT_EQ(U32At(file, h.offset + 2), h.length);
    }
    EXPECT_EQ(file[18], 0);  // the empty object name
    const Parsed p = Parse(MeshFormat::k3ds, file);
    ASSERT_TRUE(p.status.Ok()) << p.status.failure;
    EXPECT_EQ(p.faces, tetra.faces);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(SameVertex(p.vertices[i], tetra.vertices[i]));
}

TEST(Read3ds, JoinsObjectBlocksAndSkipsEverythingElse)
{
    // Two mesh objects with a camera object between them: the camera adds nothing and the
    // object after it is still read.
    const Bytes camera =
        Chunk(0x4000, Cat({BytesOf(std::string("cam") + '\0'), Chunk(0x4700, Bytes(32, 0))}));
    const Bytes material = Chunk(0xAFFF, Chunk(0xA000, BytesOf(std::string("m") + '\0')));
    const Bytes file = MainChunk(
        {material, MeshObject(8, {{0, 1, 2}, {5, 6, 7}}), camera, MeshObject(4, {{0, 1, 3}})});
    const Parsed p = Parse(MeshFormat::k3ds, file);
    ASSERT_TRUE(p.status.Ok()) << p.status.failure;
    EXPECT_EQ(p.counts.vertexCount, 12u);
    EXPECT_EQ(p.faces, (std::vector<Face>{{0, 1, 2}, {5, 6, 7}, {8, 9, 11}}));
    EXPECT_TRUE(SameVertex(p.vertices[11], {3, 3, 3}));
}

TEST(Read3ds, RejectsOrStopsAtBrokenChunks)
{
    const Bytes good = MainChunk({MeshObject(4, {{0, 1, 2}})});
    Bytes longer = good;
    longer.push_back(0);
    Bytes shortMain = good;
    shortMain[2] -= 1;
    // Main length off by one either way, or a face past its object's vertices: the file fails.
    for (const Bytes& file : {longer, shortMain, MainChunk({MeshObject(4, {{0, 1, 4}})})})
        EXPECT_FALSE(Parse(MeshFormat::k3ds, file).status.Ok());

    // A chunk that claims more than its parent ends the walk: what came before it loads.
    Bytes broken = MainChunk({MeshObject(4, {{0, 1, 2}}), MeshObject(3, {{0, 1, 2}})});
    const size_t second = broken.size() - MeshObject(3, {{0, 1, 2}}).size();
    broken[second + 2] = 0xFF;
    const Parsed p = Parse(MeshFormat::k3ds, broken);
    ASSERT_TRUE(p.status.Ok()) << p.status.failure;
    EXPECT_EQ(p.counts.vertexCount, 4u);
    EXPECT_EQ(p.counts.faceCount, 1u);
}

TEST(Read3ds, AFileCutAtAnyLengthFailsAtTheMainChunk)
{
    const Bytes file = TdsBytes(Cube());
    for (size_t length = 0; length < file.size(); ++length) {
        SCOPED_TRACE(length);
        Bytes cut(file.begin(), file.begin() + long(length));
        EXPECT_FALSE(Parse(MeshFormat::k3ds, cut).status.Ok());
        // With the main length mended to match, the walk must still stay inside the bytes.
        if (length >= 6) {
            cut[2] = uint8_t(length);
            cut[3] = uint8_t(length >> 8);
            const Parsed p = Parse(MeshFormat::k3ds, cut);
            EXPECT_TRUE(!p.status.Ok() || p.counts.faceCount == 0 || p.counts.faceCount == 12);
        }
    }
}

// Every face of `in` appears exactly once in `out`, with its corners' positions in the same
// cyclic order (so the winding is kept).
void ExpectSameFaces(const MeshData& in, const Parsed& out)
{
    using Corner = std::tuple<float, float, float>;
    using Key = std::tuple<Corner, Corner, Corner>;
    auto key = [](const std::vector<Vertex>& v, Face f) {
        Corner c[3] = {{v[f.a].x, v[f.a].y, v[f.a].z},
                       {v[f.b].x, v[f.b].y, v[f.b].z},
                       {v[f.c].x, v[f.c].y, v[f.c].z}};
        const int m = int(std::min_element(c, c + 3) - c);  // rotate the smallest corner first
        return Key{c[m], c[(m + 1) % 3], c[(m + 2) % 3]};
    };
    std::map<Key, int> count;
    for (Face f : in.faces)
        ++count[key(in.vertices, f)];
    for (Face f : out.faces)
        --count[key(out.vertices, f)];
    for (const auto& [k, n] : count)
        ASSERT_EQ(n, 0) << "a face lost, doubled or turned over";
}

TEST(Format3ds, SplitsALargeObjectAlongItsPartsWithShortSeams)
{
    const struct {
        const char* name;
        uint32_t rows, columns;  // a grid of rows x columns quads, two triangles each
        uint32_t copies;         // separate copies of the grid side by side
        uint32_t maxExtraVertices;
    } cases[] = {
        // One part of 80,000 faces: cut once, the seam is about one row of the grid.
        {"one part larger than a block", 200, 200, 1, 1000},
        // 400 parts of 200 faces: each lands whole in a block, no vertex is written twice.
        {"many parts that fit", 10, 10, 400, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshData grid;
        const uint32_t w = c.columns + 1;
        for (uint32_t k = 0; k < c.copies; ++k) {
            const uint32_t base = uint32_t(grid.vertices.size());
            for (uint32_t y = 0; y <= c.rows; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    grid.vertices.push_back({float(x + 20 * k), float(y), float((x * y) % 5)});
            for (uint32_t y = 0; y < c.rows; ++y) {
                for (uint32_t x = 0; x < c.columns; ++x) {
                    const uint32_t v = base + y * w + x;
                    grid.faces.push_back({v, v + 1, v + w + 1});
                    grid.faces.push_back({v, v + w + 1, v + w});
                }
            }
        }
        ASSERT_GT(grid.faces.size(), size_t(kTdsMaxObjectElements));
        const Bytes file = TdsBytes(grid);
        ASSERT_FALSE(file.empty());
        const Parsed p = Parse(MeshFormat::k3ds, file);
        ASSERT_TRUE(p.status.Ok()) << p.status.failure;
        ASSERT_EQ(p.faces.size(), grid.faces.size());
        EXPECT_GE(p.vertices.size(), grid.vertices.size());
        EXPECT_LE(p.vertices.size(), grid.vertices.size() + c.maxExtraVertices);
        ExpectSameFaces(grid, p);
    }
}
