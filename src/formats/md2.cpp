/*
 * Reads the triangles and first frame of an MD2 model. Both passes start with ReadLayout, which
 * takes counts and offsets from the header and checks the byte ranges they describe, so the count
 * pass reports no size the file cannot fill.
 */
#include "formats/md2.h"

#include "formats/byte_reader.h"

namespace {

constexpr size_t kTriangleBytes = 12;     // three vertex and three texture indices
constexpr size_t kFrameHeaderBytes = 40;  // scale, translate, 16-byte name
constexpr size_t kFrameVertexBytes = 4;   // x, y, z, normal index

// Signed, as read from the file, so that negative values can be recognised and refused.
struct Md2Layout {
    int32_t vertexCount, faceCount, triangleOffset, frameOffset;
};

// The header fields the reader uses, with the triangle list and the first frame checked to
// lie inside the file.
ReadStatus ReadLayout(Md2Layout& layout, std::span<const uint8_t> file)
{
    ByteReader in(file);
    if (file.size() <= 32 || !in.At("IDP2"))
        return ReadStatus::Fail("Not an MD2 file.");
    in.Seek(24);
    layout.vertexCount = in.I32();
    in.Seek(32);
    layout.faceCount = in.I32();
    in.Seek(52);
    layout.triangleOffset = in.I32();
    layout.frameOffset = in.I32();
    if (!in.Ok())
        return ReadStatus::Fail("MD2 header is cut short.");
    // Must precede the casts to unsigned below, which would turn -1 into 4,294,967,295.
    if (layout.vertexCount < 0 || layout.faceCount < 0 || layout.triangleOffset < 0 ||
        layout.frameOffset < 0 || layout.vertexCount > int32_t(kMaxFileElements) ||
        layout.faceCount > int32_t(kMaxFileElements))
        return ReadStatus::Fail("MD2 header out of range.");
    ByteReader triangles(file);
    triangles.Seek(uint32_t(layout.triangleOffset));
    // For example, 100 triangles need 1,200 bytes from the offset onwards.
    if (!triangles.Ok() || !triangles.Has(uint32_t(layout.faceCount), kTriangleBytes))
        return ReadStatus::Fail("MD2 triangles lie outside the file.");
    ByteReader frame(file);
    frame.Seek(uint32_t(layout.frameOffset));
    frame.Skip(kFrameHeaderBytes);
    if (!frame.Ok() || !frame.Has(uint32_t(layout.vertexCount), kFrameVertexBytes))
        return ReadStatus::Fail("MD2 frame lies outside the file.");
    return {};
}

}  // namespace

ReadStatus CountMd2(MeshCounts& counts, std::span<const uint8_t> file)
{
    Md2Layout layout;
    const ReadStatus status = ReadLayout(layout, file);
    if (!status.Ok())
        return status;
    counts.vertexCount = uint32_t(layout.vertexCount);
    counts.faceCount = uint32_t(layout.faceCount);
    return {};
}

ReadStatus ReadMd2(std::span<Vertex> vertices, std::span<Face> faces, std::span<const uint8_t> file,
                   const MeshCounts& counts)
{
    Md2Layout layout;
    const ReadStatus status = ReadLayout(layout, file);
    if (!status.Ok())
        return status;
    // The spans were sized from `counts`, so a different layout could make the loops write past
    // them.
    if (uint32_t(layout.vertexCount) != counts.vertexCount ||
        uint32_t(layout.faceCount) != counts.faceCount)
        return ReadStatus::Fail("MD2 file changed between passes.");

    ByteReader in(file);
    in.Seek(uint32_t(layout.triangleOffset));
    for (uint32_t i = 0; i < counts.faceCount; ++i) {
        const uint32_t a = in.U16(), b = in.U16(), c = in.U16();
        // Six bytes read and six skipped make up kTriangleBytes, the size ReadLayout checked.
        in.Skip(6);  // texture-coordinate indices
        faces[i] = {a, b, c};
    }
    in.Seek(uint32_t(layout.frameOffset));
    // Braces evaluate their items from left to right, so the three reads arrive as x, y, z;
    // function-call parentheses would not promise that order.
    const Vec3 scale{in.F32(), in.F32(), in.F32()};
    const Vec3 translate{in.F32(), in.F32(), in.F32()};
    in.Skip(16);  // frame name
    for (uint32_t i = 0; i < counts.vertexCount; ++i) {
        const float x = in.U8(), y = in.U8(), z = in.U8();
        in.Skip(1);  // normal index
        // A byte of 200 with scale 0.5 and translation -50 becomes 50.
        vertices[i] = {x * scale.x + translate.x, y * scale.y + translate.y,
                       z * scale.z + translate.z};
    }
    if (!in.Ok())
        return ReadStatus::Fail("MD2 file is cut short.");
    // Still needed after the range checks: a 16-bit index can exceed the vertex count, and the
    // file's scale or translation can be Inf or NaN.
    return CheckMeshPart(vertices.first(counts.vertexCount), faces.first(counts.faceCount));
}
