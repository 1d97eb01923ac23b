#include "formats/stl.h"

#include <bit>
#include <cstring>

#include "formats/byte_reader.h"

size_t FormatStl(Block<uint8_t>& out, std::span<const Vec3> faceNormals,
                 std::span<const Vertex> vertices, std::span<const Face> faces)
{
    const size_t size = 84 + 50 * faces.size();
    out.Reset(size, BlockFill::kAny);  // every byte is written below
    uint8_t* p = out.data();
    std::memset(p, 0, 80);
    std::memcpy(p, "zuf ", 4);
    p = PutU32(p + 80, uint32_t(faces.size()));
    static_assert(std::endian::native == std::endian::little, "records are copied as stored");
    for (size_t i = 0; i < faces.size(); ++i) {
        const Face f = faces[i];
        const Vec3 n = faceNormals[i], a = vertices[f.a], b = vertices[f.b], c = vertices[f.c];
        const float record[12] = {n.x,        n.y,        n.z,        a.x + 3.0f,
                                  a.y + 3.0f, a.z + 3.0f, b.x + 3.0f, b.y + 3.0f,
                                  b.z + 3.0f, c.x + 3.0f, c.y + 3.0f, c.z + 3.0f};
        std::memcpy(p, record, 48);
        p = PutU16(p + 48, 0);  // attribute word
    }
    return size;
}
