#include "formats/save.h"

#include "formats/asc.h"
#include "formats/chunk_file.h"
#include "formats/ply.h"
#include "formats/stl.h"
#include "formats/tds.h"
#include "mesh/mesh.h"

namespace {

struct SaveTarget {
    const char* stem;
    const char* extension;
};
constexpr SaveTarget kSaveTargets[] = {
    {"object", ".3ds"}, {"object", ".stl"}, {"object", ".ply"}, {"object", ".asc"},
    {"chunks", ".bin"}, {"soundd", ".wav"}, {"soundd", ".mod"},
};
static_assert(std::size(kSaveTargets) == size_t(SaveFormat::kCount));

std::span<const Vertex> Vertices(const Mesh& m) { return {m.vertices.data(), m.vertexCount}; }
std::span<const Face> Faces(const Mesh& m) { return {m.faces.data(), m.faceCount}; }

size_t Write3ds(Block<uint8_t>& out, const Mesh& m)
{
    return Format3ds(out, {m.screenVertices.data(), m.vertexCount}, Faces(m));
}
size_t WriteStl(Block<uint8_t>& out, const Mesh& m)
{
    return FormatStl(out, {m.faceNormals.data(), m.faceCount}, Vertices(m), Faces(m));
}
size_t WritePly(Block<uint8_t>& out, const Mesh& m) { return FormatPly(out, Vertices(m), Faces(m)); }
size_t WriteAsc(Block<uint8_t>& out, const Mesh& m) { return FormatAsc(out, Vertices(m), Faces(m)); }
size_t WriteChunkFile(Block<uint8_t>& out, const Mesh& m)
{
    // Chunks are detected by every rebuild; without them there is nothing to write.
    if (m.faceChunk.size() < m.faceCount || m.chunkCount == 0)
        return 0;
    const size_t entries = size_t(m.chunkCount) + 1;
    if (m.chunkTable.size() >= entries)
        return FormatChunkFile(out, {m.faceChunk.data(), m.faceCount}, {m.chunkTable.data(), entries});
    // note: the sort by chunk leaves no table for an object of one chunk; its face ranges
    // follow from the labels alone (vertex ranges exist only after "sort chunks").
    Block<ChunkRecord> table(entries);
    for (uint32_t f = m.faceCount; f-- > 0;) {
        const uint32_t chunk = m.faceChunk[f];
        if (chunk < entries) {
            ++table[chunk].faceCount;
            table[chunk].firstFace = f;
        }
    }
    return FormatChunkFile(out, {m.faceChunk.data(), m.faceCount}, table.span());
}

using MeshWriter = size_t (*)(Block<uint8_t>&, const Mesh&);
constexpr MeshWriter kMeshWriters[] = {Write3ds, WriteStl, WritePly, WriteAsc, WriteChunkFile,
                                       nullptr, nullptr};
static_assert(std::size(kMeshWriters) == size_t(SaveFormat::kCount));

}  // namespace

std::string SaveFileName(SaveFormat format, char letter)
{
    const SaveTarget& t = kSaveTargets[size_t(format)];
    return std::string(t.stem) + letter + t.extension;
}

size_t FormatMeshFile(Block<uint8_t>& out, SaveFormat format, const Mesh& mesh)
{
    const MeshWriter writer = kMeshWriters[size_t(format)];
    return writer ? writer(out, mesh) : 0;
}

SaveResult ProcessSave(SaveLetter& saveLetter, SaveFormat format, const Mesh& mesh,
                       const std::string& directory)
{
    SaveResult result;
    result.fileName = SaveFileName(format, saveLetter.letter);
    saveLetter.letter = saveLetter.letter >= 'Y' ? 'A' : char(saveLetter.letter + 1);

    Block<uint8_t> bytes;
    const size_t length = FormatMeshFile(bytes, format, mesh);
    if (length == 0) {
        result.status = os::FileStatus::kNotWritten;
        result.text = "Nothing to save as " + result.fileName;
        return result;
    }
    const std::string path = directory.empty() ? result.fileName : directory + "/" + result.fileName;
    result.status = os::WriteWholeFile(path, {bytes.data(), length});
    result.text = result.Ok() ? "Saved " + result.fileName
                              : "Save failed: " + result.fileName + " (" + os::FileStatusText(result.status) + ")";
    return result;
}
