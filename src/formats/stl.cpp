#include "formats/stl.h"

#include <cstring>

#include "formats/byte_reader.h"

size_t FormatStl(Block<uint8_t>& out, std::span<const Vec3> faceNormals,
                 std::span<const Vertex> vertices, std::span<const Face> faces)
{
    const size_t size = 84 + 50 * faces.size();
    out.Reset(size, BlockFill::kZero);
    uint8_t* p = out.data();
    std::memcpy(p, "zuf ", 4);  // the rest of the 80-byte header stays zero
    p = PutU32(p + 80, uint32_t(faces.size()));
    for (size_t i = 0; i < faces.size(); ++i) {
        const Vec3 n = faceNormals[i];
        p = PutF32(PutF32(PutF32(p, n.x), n.y), n.z);
        for (uint32_t corner : {faces[i].a, faces[i].b, faces[i].c}) {
            const Vertex v = vertices[corner];
            p = PutF32(PutF32(PutF32(p, v.x + 3.0f), v.y + 3.0f), v.z + 3.0f);
        }
        p = PutU16(p, 0);
    }
    return size;
}
