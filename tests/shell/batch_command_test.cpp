/*
 * Tests batch mode from two sides. The first five tests start the built program through a shell
 * and judge it by exit status, stdout, stderr and the files it leaves. The last three call
 * StartBatchRun, ParseBatchStep and RunBatchStep in the test process, where the App's state and
 * the progress stream can be read directly. A test that runs the program gets its own directory
 * from FreshDirectory, lets RunProgram capture output there, and removes it at the end.
 */
#include "shell/batch_command.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../formats/format_fixtures.h"
#include "../mesh/mesh_fixtures.h"
#include "formats/ply.h"
#include "shell/app.h"
#include "ui/command_labels.h"
#include "ui/commands.h"

namespace fs = std::filesystem;

namespace {

// The -1 cannot be mistaken for a real exit status, since those lie between 0 and 255.
struct ProgramRun {
    int status = -1;
    std::string out, err;
};

// Reads in binary so pictures compare byte for byte. A file that cannot be opened gives an empty
// string, not an error.
std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh, empty directory of this test, so "nothing written" is an empty directory.
fs::path FreshDirectory(const std::string& name)
{
    // The name keeps tests of one process apart, the process id keeps simultaneous test processes
    // apart.
    const fs::path dir =
        fs::temp_directory_path() / ("veskaro_batch_" + name + "_" + std::to_string(::getpid()));
    // Clears what an earlier run that stopped at an ASSERT may have left under the same name; a
    // missing path is no error.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs the real program with these arguments (each passed as one word) and collects its
// exit status, stdout and stderr.
ProgramRun RunProgram(const std::vector<std::string>& args, const fs::path& scratch)
{
    std::string line = std::string("'") + VESKARO_BINARY + "'";
    for (const std::string& a : args) {
        // Single quotes stop the shell from splitting or expanding the word. A quote inside it
        // closes the string, adds an escaped quote and reopens: it's becomes 'it'\''s'.
        std::string quoted = "'";
        for (char c : a)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += " " + quoted + "'";
    }
    // The captures lie in the scratch directory only while the program runs. They are deleted
    // below, so afterwards it holds just what the test and the program put there.
    const fs::path out = scratch / "stdout.txt", err = scratch / "stderr.txt";
    line += " >'" + out.string() + "' 2>'" + err.string() + "'";
    const int raw = std::system(line.c_str());
    ProgramRun r;
    // std::system returns a wait status, not the exit code, so the code has to be extracted, and
    // only if the shell ended normally.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    fs::remove(out);
    fs::remove(err);
    return r;
}

void WritePly(const fs::path& path, const MeshData& mesh)
{
    // FormatPly fills the block and returns the length of the file; that length, not the size of
    // the block, decides how much is written.
    Block<uint8_t> bytes;
    const size_t length = FormatPly(bytes, mesh.vertices, mesh.faces);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a program run opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(length));
}

// The count after "Faces: " in the "After:" part of the program's output.
int FacesAfter(const std::string& out)
{
    // Without an "After:" part the search for the count starts at the end of the text, finds
    // nothing, and the result is -1, which no expected count equals.
    const size_t after = out.find("After:\n");
    const size_t faces = out.find("Faces: ", after == std::string::npos ? out.size() : after);
    // 7 is the length of "Faces: "; stoi stops at the first character that is not a digit.
    return faces == std::string::npos ? -1 : std::stoi(out.substr(faces + 7));
}

// Counts newline characters, so a last line without one is not counted.
size_t LineCount(const std::string& text)
{
    return size_t(std::count(text.begin(), text.end(), '\n'));
}

}  // namespace

TEST(BatchCommand, ConvertsAndTheOutputLoadsBackWithTheSameCounts)
{
    const fs::path dir = FreshDirectory("convert");
    const std::string in = DataPath("meshes/3ds/fels.3ds");
    // The --info text of the input is the reference for everything below: with no command given,
    // the conversion must print it unchanged both before and after.
    const ProgramRun info = RunProgram({"--info", in}, dir);
    ASSERT_EQ(info.status, 0) << info.err;
    // The upper-case name checks that the format is chosen whatever the case of the extension.
    for (const std::string name : {"out.ply", "out.asc", "out.3ds", "OUT.STL"}) {
        SCOPED_TRACE(name);
        const fs::path out = dir / name;
        const ProgramRun r = RunProgram({in, "-o", out.string()}, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Before:\n" + info.out + "After:\n" + info.out);
        EXPECT_TRUE(r.err.empty()) << r.err;
        if (name == "OUT.STL") {  // no reader to load it back: 84 bytes of head, 50 a face
            // 768 is the face count of the object, so the file must have 84 + 38400 = 38484 bytes.
            EXPECT_EQ(fs::file_size(out), 84u + 50u * 768u);
            continue;
        }
        EXPECT_EQ(RunProgram({"--info", out.string()}, dir).out, info.out);
    }
    fs::remove_all(dir);
}

TEST(BatchCommand, CommandsChangeTheCountsPrintedAfter)
{
    const fs::path dir = FreshDirectory("repair");
    WritePly(dir / "cube.ply", Cube());
    MeshData holed = Cube();
    holed.faces.pop_back();  // one open triangle
    WritePly(dir / "holed.ply", holed);
    // Vertex 3 lies on the long edge 0-1 of the first face but is no corner of it.
    WritePly(dir / "crack.ply", {{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {1, 0, 0}, {1, -1, 0}},
                                 {{0, 1, 2}, {0, 4, 3}, {3, 4, 1}}});
    struct Case {
        const char* file;
        std::vector<std::string> steps;
        int facesBefore, facesAfter;
    };
    // Splitting a whole cube turns each face into four: 12 to 48. Splitting only the front turns
    // its 2 faces into 8, giving 18, and the new midpoints on its four outer edges each split one
    // neighbouring face, giving 22. In the crack case the first face is divided at vertex 3, so 3
    // faces become 4.
    const Case cases[] = {
        {"cube.ply", {"tesselate selected part"}, 12, 48},
        {"holed.ply", {"select optimization=fill holes", "process optimization"}, 11, 12},
        // The heading names the command as its label does.
        {"holed.ply", {"optimization/deform=fill holes", "process optimization"}, 11, 12},
        {"crack.ply", {"remove cracks"}, 3, 4},
        // A value other than the first, set by name, and the same reached by a click: only
        // the front of the cube is split, and the junctions it leaves are closed.
        {"cube.ply",
         {"set part to tesselate and displacement=Z coordinate positive vertices only",
          "tesselate selected part"},
         12,
         22},
        {"cube.ply", {"set part to tesselate and displacement", "tesselate selected part"}, 12, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps.front());
        std::vector<std::string> args;
        for (const std::string& s : c.steps)
            args.insert(args.end(), {"--do", s});
        args.push_back((dir / c.file).string());
        const ProgramRun r = RunProgram(args, dir);
        ASSERT_EQ(r.status, 0) << r.err;
        // The first "Faces: " in the output must be the one with the expected count. The newline
        // in the pattern keeps 12 from matching 120.
        EXPECT_EQ(r.out.find("Faces: " + std::to_string(c.facesBefore) + "\n"),
                  r.out.find("Faces: "));
        EXPECT_EQ(FacesAfter(r.out), c.facesAfter);
    }
    fs::remove_all(dir);
}

TEST(BatchCommand, RefusesWithOneLineAndWritesNothing)
{
    const fs::path dir = FreshDirectory("refuse");
    // Kept apart from the scratch directory so that it stays empty unless the program writes an
    // output. It is shared by all cases, so a file left by one also fails those after it.
    const fs::path work = FreshDirectory("refuse_out");
    const std::string in = DataPath("meshes/ply/cube_binary.ply");
    const std::string out = (work / "out.ply").string();
    struct Case {
        std::vector<std::string> args;
        const char* says;  // a part of the one line on stderr
    };
    // The refusals come from different stages: reading a step, running it, loading the object and
    // writing the result. In the two-step case "remove cracks" comes first, so work done before a
    // refusal must not reach the output file either.
    const Case cases[] = {
        {{"--do", "show chunk", in, "-o", out}, "no command is labelled \"show chunk\""},
        {{"--do", "show chunks=maybe", in, "-o", out}, "no value \"maybe\" (values: off, on)"},
        {{"--do", "zoom in=1", in, "-o", out}, "takes no value"},
        {{"--do", "displaying model=22", in, "-o", out}, "(values: 0 to 21)"},
        {{"--do", "edit mesh", in, "-o", out}, "needs a window"},
        {{"--do", "open new", in, "-o", out}, "open dialog"},
        {{"--do", "chunk or triangle operations=delete chunk", in, "-o", out}, "clicked"},
        // A click from "off" reaches "edit", known only when the command runs.
        {{"--do", "remove cracks", "--do", "splines objects", in, "-o", out},
         "needs a window at \"edit\""},
        {{(dir / "missing.ply").string(), "-o", out}, "missing.ply: file not found"},
        {{DataPath("meshes/md2/malformed_zero_numvertices.md2"), "-o", out}, "malformed_zero"},
        {{in, "-o", (dir / "no" / "such" / "dir.ply").string()}, "cannot be written"},
        {{in, "-o", (work / "out.xyz").string()}, ".3ds, .stl, .ply, .asc, .obj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const ProgramRun r = RunProgram(c.args, dir);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(LineCount(r.err), 1u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(work));
    }
    fs::remove_all(dir);
    fs::remove_all(work);
}

TEST(BatchCommand, ListsEveryCommandOnceWithValuesKeysAndWindowNeed)
{
    const fs::path dir = FreshDirectory("list");
    const ProgramRun r = RunProgram({"--list-commands"}, dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::map<std::string, std::string> lines;  // label -> the rest of its line
    size_t start = 0;
    // The end of each line is found in the loop condition, so text after the last newline would
    // not be looked at.
    for (size_t end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = r.out.substr(start, end - start);
        const size_t bar = line.find(" | ");
        ASSERT_NE(bar, std::string::npos) << line;
        std::string label = line.substr(0, bar);
        // Cuts off the alternative names. Where there are none, find returns npos and substr keeps
        // the whole label.
        label = label.substr(0, label.find(" (or: "));
        EXPECT_TRUE(lines.emplace(label, line.substr(bar)).second) << "twice: " << label;
    }
    // The equal count, together with the lookup of every label below, means the list has neither
    // gaps nor extra entries.
    EXPECT_EQ(lines.size(), size_t(kCommandCount));
    for (int n = 1; n <= kCommandCount; ++n)
        EXPECT_TRUE(lines.count(CommandLabel(n))) << "missing: " << CommandLabel(n);
    // The stored rest begins at the first bar, hence the leading " | ". Indexing a missing label
    // inserts an empty string, so these checks must follow the size check above.
    EXPECT_EQ(lines["spline segments count"], " | 2, 4, 8*, 16 | 'I' | runs without a window");
    EXPECT_EQ(lines["zoom in"], " | no values | F3, numpad + | runs without a window");
    EXPECT_EQ(lines["process save"], " | no values | (Space) | runs without a window");
    EXPECT_NE(lines["edit mesh"].find("needs a window unless off"), std::string::npos);
    EXPECT_NE(
        lines["pipe / solid with wall based on rotated spline"].find("needs a window at edit"),
        std::string::npos);
    fs::remove_all(dir);
}

TEST(BatchCommand, RenderDrawsTheAppFrameAfterTheCommands)
{
    const fs::path dir = FreshDirectory("render");
    const std::string cube = DataPath("meshes/ply/cube_binary.ply");
    // Size, mode and turn are fixed here, so two pictures can differ only through the extra
    // arguments, which go in before the object's path.
    auto render = [&](const std::string& name, std::vector<std::string> extra) {
        std::vector<std::string> args = {
            "--render", (dir / name).string(), "--size", "64x48", "--mode", "2", "--turn",
            "20,30,0"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(cube);
        const ProgramRun r = RunProgram(args, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        return Slurp(dir / name);
    };
    const std::string plain = render("plain.png", {});
    // A command that changes nothing leaves the picture of the object alone, to the byte:
    // the App's frame and the object's frame are drawn alike.
    EXPECT_EQ(render("off.png", {"--do", "show chunks=off"}), plain);
    const std::string chunks = render("chunks.png", {"--do", "show chunks"});
    // Slurp gives an empty string for a missing file, which would also differ from the plain
    // picture; this rules that out.
    EXPECT_FALSE(chunks.empty());
    EXPECT_NE(chunks, plain);  // the chunk markers

    // A step refused during a render must leave no picture behind.
    const ProgramRun refused =
        RunProgram({"--render", (dir / "refused.png").string(), "--do", "edit mesh", cube}, dir);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(LineCount(refused.err), 1u) << refused.err;
    EXPECT_FALSE(fs::exists(dir / "refused.png"));
    fs::remove_all(dir);
}

// In the process: what the program cannot show from outside.
TEST(BatchCommand, AFailureTheActionReportsStopsTheRunAndANoticeDoesNot)
{
    BatchRun run;
    std::string error;
    ASSERT_TRUE(StartBatchRun(run, {}, error)) << error;  // the heart
    App& app = *run.app;
    // Another action stands in for one that fails: it shows a notice and says why.
    app.actions.actions[cmd::kRemoveCracks] = [](void* context, int) {
        App& a = *static_cast<App*>(context);
        ShowNotice(a, "Nothing closed.");
        a.commandFailure = "the edges are out of date";
    };
    // Parsed once and run twice: the action is looked up when the step runs, so replacing the
    // table entry in between changes the outcome.
    BatchStep step;
    ASSERT_TRUE(ParseBatchStep(step, "remove cracks", error)) << error;
    std::FILE* report = std::tmpfile();
    EXPECT_FALSE(RunBatchStep(run, step, report, error));
    EXPECT_EQ(error, "the edges are out of date");
    // The notice of a command that did its job is passed on, and the run goes on.
    app.actions.actions[cmd::kRemoveCracks] = [](void* context, int) {
        ShowNotice(*static_cast<App*>(context), "Every face is seen.");
    };
    // The test does not clear commandFailure itself, so success here also requires that the
    // earlier failure is not carried into the next step.
    EXPECT_TRUE(RunBatchStep(run, step, report, error)) << error;
    // Writing left the position at the end. The first line read back must be the second notice, so
    // "Nothing closed." from the failed step must not have been reported.
    std::rewind(report);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, report), nullptr);
    EXPECT_STREQ(line, "Every face is seen.\n");
    std::fclose(report);
}

TEST(BatchCommand, TheViewHasTheSizeAskedForAndDoesNotTurn)
{
    // A small view, a large wide one and one taller than wide, so that a mix-up of width and
    // height shows.
    for (const auto& [w, h] : {std::pair{64, 48}, std::pair{1520, 1008}, std::pair{800, 1400}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        BatchRun run;
        BatchStart start;
        start.viewWidth = w;
        start.viewHeight = h;
        std::string error;
        ASSERT_TRUE(StartBatchRun(run, start, error)) << error;
        const App& app = *run.app;
        EXPECT_EQ(app.buffers.view.width, w);
        EXPECT_EQ(app.buffers.view.height, h);
        // Zoom follows the height alone, halved as an integer: 48 gives 24, 1008 gives 504, 1400
        // gives 700.
        EXPECT_EQ(app.view.zoom, float(h / 2));
        BatchStep step;
        ASSERT_TRUE(ParseBatchStep(step, "zoom in", error));
        ASSERT_TRUE(RunBatchStep(run, step, stderr, error)) << error;
        // The OR of the three angles is 0 only if each of them is 0, so running a step must not
        // have advanced a rotation.
        EXPECT_EQ(app.view.angleX | app.view.angleY | app.view.angleZ, 0);
    }
}

TEST(BatchCommand, ProgressIsWrittenOverOnOneLineAndErasedAfterEachStep)
{
    std::FILE* progress = std::tmpfile();
    BatchRun run;
    BatchStart start;
    start.objectPath = DataPath("meshes/3ds/fels.3ds");
    start.progress = progress;
    std::string error;
    ASSERT_TRUE(StartBatchRun(run, start, error)) << error;
    // The position after loading is the number of bytes written so far; it must be taken before
    // the rewind.
    const long loaded = std::ftell(progress);
    std::string text(size_t(loaded), '\0');
    std::rewind(progress);
    ASSERT_EQ(std::fread(text.data(), 1, text.size(), progress), text.size());
    // \r goes back to the start of the line and \x1b[K erases to its end, so a shorter message
    // leaves no tail of a longer one.
    EXPECT_NE(text.find("\rCalculating edges ..\x1b[K"), std::string::npos) << text;
    EXPECT_EQ(text.find('\n'), std::string::npos);  // one line, rewritten
    EXPECT_TRUE(text.ends_with("\r\x1b[K"));        // and erased before the counts
    std::fclose(progress);
}
