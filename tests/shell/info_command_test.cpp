/*
 * Checks the text and the exit status of the info command, first by calling it with temporary
 * streams, then by starting the built program through the shell. A usable object gives status 0
 * and an exact block of statistics. A file that cannot be used gives a nonzero status, and in the
 * direct calls also one line on the error stream and nothing on the output.
 */
#include "shell/info_command.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "../formats/format_fixtures.h"
#include "../mesh/mesh_fixtures.h"
#include "formats/ply.h"

namespace {
std::string Slurp(std::FILE* f)
{
    // The stream was just written and stands at its end. Rewinding also permits the change from
    // writing to reading.
    std::rewind(f);
    std::string text;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, f))
        text.append(buffer, n);
    return text;
}

struct InfoRun {
    int status;
    std::string out, err;
};
InfoRun RunInfo(const std::string& path)
{
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = RunInfoCommand(path.c_str(), out, err);
    // Both streams are read before they are closed, because closing a tmpfile deletes it.
    InfoRun r{status, Slurp(out), Slurp(err)};
    std::fclose(out);
    std::fclose(err);
    return r;
}
}  // namespace

TEST(InfoCommand, PrintsTheStatisticsOfTheLoadedObject)
{
    // The process id keeps test runs at the same time from sharing a file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("veskaro_info_" + std::to_string(::getpid()) + ".bin");
    {
        // A cube under a name that says nothing: the content decides.
        const MeshData cubes = Cube();
        Block<uint8_t> bytes;
        const size_t length = FormatPly(bytes, cubes.vertices, cubes.faces);
        // The unnamed stream is destroyed at the end of this statement, so the file is complete
        // before the command opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(length));
    }
    const InfoRun r = RunInfo(path.string());
    EXPECT_EQ(r.status, 0) << r.err;
    // Each edge is shared by two triangles: 12 * 3 / 2 = 18.
    EXPECT_EQ(r.out, "Unique edges: 18\nFaces: 12\nVertices: 8\nSeparate chunks number: 1\n");
    std::filesystem::remove(path);
}

TEST(InfoCommand, ReportsAFileItCannotUseOnOneLine)
{
    const auto dir =
        std::filesystem::temp_directory_path() / ("veskaro_info_bad_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // Leaves a file of zero bytes, while missing.ply from the list below is never created.
    std::ofstream(dir / "empty.3ds").close();
    std::ofstream(dir / "text.3ds") << "solid nothing\n";
    for (const std::string name : {"missing.ply", "empty.3ds", "text.3ds"}) {
        SCOPED_TRACE(name);
        const InfoRun r = RunInfo((dir / name).string());
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
        EXPECT_NE(r.err.find(name), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

TEST(InfoCommand, TheProgramRunsItFromTheCommandLine)
{
    const std::string file = DataPath("meshes/3ds/fels.3ds");
    ASSERT_TRUE(std::filesystem::exists(file)) << "test data missing: " << file;
    const std::string command = std::string(VESKARO_BINARY) + " --info " + file;
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        text.append(buffer, n);
    // Zero means the program ended normally with status 0.
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(text, "Unique edges: 1152\nFaces: 768\nVertices: 386\nSeparate chunks number: 1\n");
    const std::string missing =
        std::string(VESKARO_BINARY) + " --info /nonexistent.ply 2>/dev/null";
    EXPECT_NE(std::system(missing.c_str()), 0);
}
