/*
 * Turns the current object into the bytes of one file format and writes them to disk. Two tables
 * indexed by SaveFormat drive it: one holds the parts of the file name, the other the function
 * that builds the bytes. Both ways of saving build the whole file in memory through
 * FormatMeshFile, where length 0 means nothing can be written, and only then call
 * os::WriteWholeFile. They differ in the name: ProcessSave makes it from the save letter,
 * SaveToPath takes the caller's.
 */
#include "formats/save.h"

#include <cctype>

#include "formats/asc.h"
#include "formats/chunk_file.h"
#include "formats/obj.h"
#include "formats/ply.h"
#include "formats/stl.h"
#include "formats/tds.h"
#include "mesh/mesh.h"

namespace {

struct SaveTarget {
    const char* stem;
    const char* extension;
    bool chosenByExtension;  // a named output file ending so is written in this format
};
// note: ".bin" says nothing of a chunk file, and the sound files come from the sound
// export, so a named output picks only the formats that hold the object.
constexpr SaveTarget kSaveTargets[] = {
    {"object", ".3ds", true},  {"object", ".stl", true},  {"object", ".ply", true},
    {"object", ".asc", true},  {"chunks", ".bin", false}, {"soundd", ".wav", false},
    {"soundd", ".mod", false}, {"object", ".obj", true},
};
// Checks the number of rows only; their order must follow SaveFormat by hand, since the enum value
// is the index.
static_assert(std::size(kSaveTargets) == size_t(SaveFormat::kAllCount));

std::span<const Vertex> Vertices(const Mesh& m) { return {m.vertices.data(), m.vertexCount}; }
std::span<const Face> Faces(const Mesh& m) { return {m.faces.data(), m.faceCount}; }

size_t Write3ds(Block<uint8_t>& out, const SaveSource& s)
{
    // A longer span is cut to vertexCount below, so the face indices still match the vertices; a
    // shorter one cannot serve them.
    if (s.seen.size() < s.mesh.vertexCount)
        return 0;
    return Format3ds(out, s.seen.first(s.mesh.vertexCount), Faces(s.mesh));
}
size_t WriteStl(Block<uint8_t>& out, const SaveSource& s)
{
    const Mesh& m = s.mesh;
    return FormatStl(out, {m.faceNormals.data(), m.faceCount}, Vertices(m), Faces(m));
}
size_t WritePly(Block<uint8_t>& out, const SaveSource& s)
{
    return FormatPly(out, Vertices(s.mesh), Faces(s.mesh));
}
size_t WriteAsc(Block<uint8_t>& out, const SaveSource& s)
{
    return FormatAsc(out, Vertices(s.mesh), Faces(s.mesh));
}
size_t WriteObj(Block<uint8_t>& out, const SaveSource& s)
{
    return FormatObj(out, Vertices(s.mesh), Faces(s.mesh));
}
size_t WriteChunkFile(Block<uint8_t>& out, const SaveSource& s)
{
    const Mesh& m = s.mesh;
    // Chunks are detected by every rebuild; without them there is nothing to write.
    if (m.faceChunk.size() < m.faceCount || m.chunkCount == 0)
        return 0;
    // Every rebuild sorts the faces by chunk and rebuilds the table for the current object.
    const size_t entries = size_t(m.chunkCount) + 1;
    // One entry more than there are chunks: 5 chunks need 6 entries.
    if (m.chunkTable.size() < entries)
        return 0;
    return FormatChunkFile(out, {m.faceChunk.data(), m.faceCount}, {m.chunkTable.data(), entries});
}

using MeshWriter = size_t (*)(Block<uint8_t>&, const SaveSource&);
// In SaveFormat order: the two nulls are kWav and kMod, and WriteObj stands at 7 because kObj
// equals kCount.
constexpr MeshWriter kMeshWriters[] = {Write3ds,       WriteStl, WritePly, WriteAsc,
                                       WriteChunkFile, nullptr,  nullptr,  WriteObj};
static_assert(std::size(kMeshWriters) == size_t(SaveFormat::kAllCount));

}  // namespace

std::string SaveFileName(SaveFormat format, char letter)
{
    const SaveTarget& t = kSaveTargets[size_t(format)];
    // The stem becomes a std::string first; adding a char to the bare pointer would move the
    // pointer instead of appending the letter.
    return std::string(t.stem) + letter + t.extension;
}

size_t FormatMeshFile(Block<uint8_t>& out, SaveFormat format, const SaveSource& source)
{
    const MeshWriter writer = kMeshWriters[size_t(format)];
    return writer ? writer(out, source) : 0;
}

bool SaveFormatOfPath(SaveFormat& format, std::string_view path)
{
    for (size_t f = 0; f < std::size(kSaveTargets); ++f) {
        // The path must be longer than the extension, so ".stl" alone names no format and the
        // substr start cannot wrap below zero.
        const std::string_view extension = kSaveTargets[f].extension;
        if (!kSaveTargets[f].chosenByExtension || path.size() <= extension.size())
            continue;
        const std::string_view ending = path.substr(path.size() - extension.size());
        bool same = true;
        // Only the path is lowered, so the table's extensions must stay lower case. The cast
        // matters because tolower is undefined for negative char values. "part.STL" ends in
        // ".STL", which matches row 1, kStl.
        for (size_t i = 0; i < ending.size(); ++i)
            same = same && std::tolower(static_cast<unsigned char>(ending[i])) == extension[i];
        if (same) {
            format = SaveFormat(f);
            return true;
        }
    }
    return false;
}

std::string ExtensionsChosenByName()
{
    std::string text;
    for (const SaveTarget& t : kSaveTargets)
        if (t.chosenByExtension)
            text += (text.empty() ? "" : ", ") + std::string(t.extension);
    return text;
}

SaveResult SaveToPath(const std::string& path, SaveFormat format, const SaveSource& source)
{
    SaveResult result;
    result.fileName = path;
    Block<uint8_t> bytes;
    const size_t length = FormatMeshFile(bytes, format, source);
    if (length == 0) {
        result.status = os::FileStatus::kNotWritten;
        result.text = "Nothing to save as " + path;
        return result;
    }
    // Only the first `length` bytes are file content: some builders, such as FormatObj, size the
    // block for the longest possible text.
    result.status = os::WriteWholeFile(path, {bytes.data(), length});
    result.text = result.Ok()
                      ? "Saved " + path
                      : "Save failed: " + path + " (" + os::FileStatusText(result.status) + ")";
    return result;
}

SaveResult ProcessSave(SaveLetter& saveLetter, SaveFormat format, const SaveSource& source,
                       const std::string& directory)
{
    SaveResult result;
    result.fileName = SaveFileName(format, saveLetter.letter);
    // Advanced before anything can fail, so a refused save uses up its letter too. 'X' gives 'Y';
    // 'Y' or anything above it gives 'A'.
    saveLetter.letter = saveLetter.letter >= 'Y' ? 'A' : char(saveLetter.letter + 1);

    Block<uint8_t> bytes;
    const size_t length = FormatMeshFile(bytes, format, source);
    if (length == 0) {
        result.status = os::FileStatus::kNotWritten;
        result.text = "Nothing to save as " + result.fileName;
        return result;
    }
    // The directory goes into the path only; fileName and the messages keep the bare name.
    const std::string path =
        directory.empty() ? result.fileName : directory + "/" + result.fileName;
    result.status = os::WriteWholeFile(path, {bytes.data(), length});
    result.text = result.Ok() ? "Saved " + result.fileName
                              : "Save failed: " + result.fileName + " (" +
                                    os::FileStatusText(result.status) + ")";
    return result;
}
