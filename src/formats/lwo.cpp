#include "formats/lwo.h"

#include <string_view>

#include "formats/byte_reader.h"

namespace {

struct LwoLayout {
    size_t pointData = 0;  // first byte of the PNTS data
    uint32_t pointCount = 0;
    size_t polygonData = 0;  // first byte of the POLS data
    uint32_t polygonBytes = 0;
};

// Finds `tag` at or after `from`, stepping `step` bytes; npos when absent.
size_t FindTag(std::span<const uint8_t> file, std::string_view tag, size_t from, size_t step)
{
    for (size_t pos = from; pos < file.size() && file.size() - pos >= tag.size(); pos += step) {
        if (file[pos] == uint8_t(tag[0]) && file[pos + 1] == uint8_t(tag[1]) &&
            file[pos + 2] == uint8_t(tag[2]) && file[pos + 3] == uint8_t(tag[3]))
            return pos;
    }
    return std::string_view::npos;
}

// Both passes locate the chunks the same way: the first "PNTS" (searched byte by byte),
// then "POLS" in steps of two from the end of the point data, where IFF chunks keep their
// even alignment. A chunk whose stated size reaches past the file fails.
ReadStatus FindChunks(LwoLayout& layout, std::span<const uint8_t> file)
{
    ByteReader in(file);
    if (!in.At("FORM"))
        return ReadStatus::Fail("Not an LWO file.");
    const size_t points = FindTag(file, "PNTS", 4, 1);
    if (points == std::string_view::npos)
        return ReadStatus::Fail("LWO file has no points.");
    in.Seek(points + 4);
    const uint32_t pointBytes = in.U32Be();
    if (!in.Ok() || pointBytes > in.Remaining())
        return ReadStatus::Fail("LWO points lie outside the file.");
    layout.pointData = in.Position();
    layout.pointCount = pointBytes / 12;
    const size_t polygons =
        FindTag(file, "POLS", layout.pointData + size_t(layout.pointCount) * 12, 2);
    if (polygons == std::string_view::npos)
        return ReadStatus::Fail("LWO file has no polygons.");
    in.Seek(polygons + 4);
    layout.polygonBytes = in.U32Be();
    if (!in.Ok() || layout.polygonBytes > in.Remaining())
        return ReadStatus::Fail("LWO polygons lie outside the file.");
    layout.polygonData = in.Position();
    if (layout.pointCount > kMaxFileElements)
        return ReadStatus::Fail("LWO object too large.");
    return {};
}

}  // namespace

ReadStatus CountLwo(MeshCounts& counts, std::span<const uint8_t> file)
{
    LwoLayout layout;
    const ReadStatus status = FindChunks(layout, file);
    if (!status.Ok())
        return status;
    counts.vertexCount = layout.pointCount;
    counts.faceCount = layout.polygonBytes / 10;
    return {};
}

ReadStatus ReadLwo(std::span<Vertex> vertices, std::span<Face> faces, std::span<const uint8_t> file,
                   const MeshCounts& counts)
{
    LwoLayout layout;
    const ReadStatus status = FindChunks(layout, file);
    if (!status.Ok())
        return status;
    if (layout.pointCount != counts.vertexCount || layout.polygonBytes / 10 != counts.faceCount)
        return ReadStatus::Fail("LWO file changed between passes.");
    ByteReader in(file);
    in.Seek(layout.pointData);
    for (uint32_t i = 0; i < counts.vertexCount; ++i) {
        const float x = in.F32Be(), y = in.F32Be(), z = in.F32Be();
        vertices[i] = {x, y, z};
    }
    in.Seek(layout.polygonData);
    for (uint32_t i = 0; i < counts.faceCount; ++i) {
        if (in.U16Be() != 3)
            return ReadStatus::Fail("LWO polygons must be triangles.");
        const uint32_t a = in.U16Be(), b = in.U16Be(), c = in.U16Be();
        in.Skip(2);  // surface number
        faces[i] = {a, b, c};
    }
    if (!in.Ok())
        return ReadStatus::Fail("LWO file is cut short.");
    return CheckMeshPart(vertices.first(counts.vertexCount), faces.first(counts.faceCount));
}
