#include "formats/save.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../mesh/mesh_fixtures.h"
#include "format_fixtures.h"

namespace {
std::filesystem::path FreshDirectory(const char* name)
{
    const auto dir = std::filesystem::temp_directory_path() /
                     (std::string("veskaro_save_") + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}
// Stands in for the seen vertices: the writers only copy them.
std::span<const Vec3> Seen(const Mesh& mesh) { return {mesh.vertices.data(), mesh.vertexCount}; }

Bytes FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace

TEST(ProcessSave, NamesAdvanceOneLetterPerSaveAcrossFormats)
{
    Mesh mesh;
    Install(mesh, Cube());
    NullProgress progress;
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    const auto dir = FreshDirectory("letters");
    SaveLetter letter;
    const SaveFormat formats[] = {SaveFormat::kStl,   SaveFormat::kStl, SaveFormat::kStl,
                                  SaveFormat::kPly,   SaveFormat::k3ds, SaveFormat::kAsc,
                                  SaveFormat::kChunks};
    const char* names[] = {"objectA.stl", "objectB.stl", "objectC.stl", "objectD.ply",
                           "objectE.3ds", "objectF.asc", "chunksG.bin"};
    for (size_t i = 0; i < std::size(formats); ++i) {
        SCOPED_TRACE(names[i]);
        const SaveResult r = ProcessSave(letter, formats[i], {mesh, Seen(mesh)}, dir.string());
        EXPECT_TRUE(r.Ok()) << r.text;
        EXPECT_EQ(r.fileName, names[i]);
        Block<uint8_t> expected;
        const size_t length = FormatMeshFile(expected, formats[i], {mesh, Seen(mesh)});
        EXPECT_EQ(FileBytes(dir / names[i]), BytesOf(expected, length));
    }
    // One chunk: labels for 12 faces and table entries 0 and 1, which together hold every
    // face even though the sort by chunk keeps no table for a single chunk.
    const Bytes chunks = FileBytes(dir / "chunksG.bin");
    ASSERT_EQ(chunks.size(), 24u + 32u);
    EXPECT_EQ(chunks[24] + chunks[24 + 16], 12);
    std::filesystem::remove_all(dir);
}

TEST(ProcessSave, LetterWrapsAfterYAndSkipsZ)
{
    SaveLetter letter;
    letter.letter = 'X';
    Mesh mesh;  // an empty object still saves (an STL of no faces)
    const auto dir = FreshDirectory("wrap");
    EXPECT_EQ(ProcessSave(letter, SaveFormat::kStl, {mesh, {}}, dir.string()).fileName,
              "objectX.stl");
    EXPECT_EQ(ProcessSave(letter, SaveFormat::kStl, {mesh, {}}, dir.string()).fileName,
              "objectY.stl");
    EXPECT_EQ(ProcessSave(letter, SaveFormat::kStl, {mesh, {}}, dir.string()).fileName,
              "objectA.stl");
    std::filesystem::remove_all(dir);
}

TEST(ProcessSave, SaysWhenAFileCannotBeWritten)
{
    Mesh mesh;
    Install(mesh, Cube());
    SaveLetter letter;
    const SaveResult r =
        ProcessSave(letter, SaveFormat::kPly, {mesh, {}}, "/nonexistent/veskaro/dir");
    EXPECT_FALSE(r.Ok());
    EXPECT_NE(r.text.find("objectA.ply"), std::string::npos);
    EXPECT_EQ(letter.letter, 'B');  // the letter advanced all the same
    // The sound formats belong to the sound export; here they are refused, not faked. A 3DS
    // file without the seen vertices is refused rather than written with made-up ones.
    EXPECT_FALSE(ProcessSave(letter, SaveFormat::kWav, {mesh, {}}, "/tmp").Ok());
    const auto dir = FreshDirectory("unseen");
    EXPECT_FALSE(ProcessSave(letter, SaveFormat::k3ds, {mesh, {}}, dir.string()).Ok());
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    std::filesystem::remove_all(dir);
}

TEST(SaveToPath, TheExtensionChoosesTheFormat)
{
    struct Case {
        const char* path;
        bool chosen;
        SaveFormat format;
    };
    const Case cases[] = {
        {"out.ply", true, SaveFormat::kPly},
        {"dir.asc/OUT.STL", true, SaveFormat::kStl},
        {"a.3ds", true, SaveFormat::k3ds},
        {"a.Asc", true, SaveFormat::kAsc},
        {"x.OBJ", true, SaveFormat::kObj},  // written by name only, no menu value
        {"a.bin", false, {}},               // a chunk file is no object
        {"a.wav", false, {}},
        {"a.ply.part", false, {}},
        {"ply", false, {}},
        {".ply", false, {}},  // no name before the extension
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        SaveFormat format = SaveFormat::kMod;
        EXPECT_EQ(SaveFormatOfPath(format, c.path), c.chosen);
        if (c.chosen) {
            EXPECT_EQ(format, c.format);
        }
    }
}

TEST(SaveToPath, WritesTheFormatsBytesOrNothing)
{
    Mesh mesh;
    Install(mesh, Cube());
    NullProgress progress;
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    const auto dir = FreshDirectory("path");
    const std::string path = (dir / "cube.asc").string();
    const SaveResult r = SaveToPath(path, SaveFormat::kAsc, {mesh, {}});
    EXPECT_TRUE(r.Ok()) << r.text;
    Block<uint8_t> expected;
    const size_t length = FormatMeshFile(expected, SaveFormat::kAsc, {mesh, {}});
    EXPECT_EQ(FileBytes(path), BytesOf(expected, length));
    // Over the good file, a 3DS without the seen vertices is refused and the file stays.
    EXPECT_FALSE(SaveToPath(path, SaveFormat::k3ds, {mesh, {}}).Ok());
    EXPECT_EQ(FileBytes(path), BytesOf(expected, length));
    EXPECT_FALSE(SaveToPath((dir / "no" / "cube.asc").string(), SaveFormat::kAsc, {mesh, {}}).Ok());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
    std::filesystem::remove_all(dir);
}
