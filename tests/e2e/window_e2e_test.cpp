// The real program in a real X server: Xvfb, keys and clicks sent with xdotool, checks
// through the traced status line and screenshots taken from the server (XGetImage).
// Skipped where Xvfb or xdotool is missing.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "render/overlays.h"
#include "shell/layout.h"
#include "tools/control_area.h"
#include "ui/command_states.h"
#include "ui/menu.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

std::string FindProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Starts a program with extra environment entries; stdout and stderr go to `output`.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
            const std::string& output, int keepFd = -1)
{
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.emplace_back(*e);
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    (void)keepFd;  // inherited as it is (not close-on-exec)
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for the process to end within `limit`; returns its exit status, or -1 on timeout.
int WaitExit(pid_t pid, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    if (WaitExit(pid, 2000ms) < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The screen as Xvfb keeps it in its frame-buffer file (XWD layout, 32-bit pixels).
struct Screen {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const
    {
        return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF;
    }
    int CountNonBlack(int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += At(x, y) != 0;
        return n;
    }
};

// The leading fields of libX11's XImage (a stable part of its ABI); the X headers are not
// included because their macros (None, Status, ...) clash with the test framework.
struct XImagePrefix {
    int width, height, xoffset, format;
    char* data;
    int byteOrder, bitmapUnit, bitmapBitOrder, bitmapPad, depth, bytesPerLine, bitsPerPixel;
};
constexpr int kZPixmap = 2;

// The screen as the X server holds it. libX11 is opened at run time so the test binary
// needs no X library to link.
Screen ReadScreen(const std::string& display)
{
    using Display = void;
    using Window = unsigned long;
    Screen s;
    void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        return s;
    auto open = reinterpret_cast<Display* (*)(const char*)>(dlsym(lib, "XOpenDisplay"));
    auto close = reinterpret_cast<int (*)(Display*)>(dlsym(lib, "XCloseDisplay"));
    auto root = reinterpret_cast<Window (*)(Display*)>(dlsym(lib, "XDefaultRootWindow"));
    auto get = reinterpret_cast<XImagePrefix* (*)(Display*, Window, int, int, unsigned, unsigned,
                                                  unsigned long, int)>(dlsym(lib, "XGetImage"));
    auto release = reinterpret_cast<int (*)(void*)>(dlsym(lib, "XFree"));
    Display* d = open && close && root && get && release ? open(display.c_str()) : nullptr;
    if (d) {
        if (XImagePrefix* image =
                get(d, root(d), 0, 0, kScreenWidth, kScreenHeight, ~0ul, kZPixmap)) {
            if (image->bitsPerPixel == 32) {
                s.width = image->width;
                s.height = image->height;
                s.pixels.resize(size_t(s.width) * size_t(s.height));
                for (int y = 0; y < s.height; ++y)
                    std::memcpy(&s.pixels[size_t(y) * size_t(s.width)],
                                image->data + size_t(y) * size_t(image->bytesPerLine),
                                size_t(s.width) * 4);
            }
            release(image->data);
            release(image);
        }
        close(d);
    }
    dlclose(lib);
    return s;
}

class WindowTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        xvfb = FindProgram("Xvfb");
        xdotool = FindProgram("xdotool");
        if (xvfb.empty() || xdotool.empty())
            return;
        dir = fs::temp_directory_path() / ("veskaro_e2e_" + std::to_string(getpid()));
        fs::create_directories(dir);
        // Xvfb picks a free display and writes its number to the pipe.
        int fds[2];
        if (pipe(fds) != 0)
            return;
        serverPid =
            Spawn({xvfb, "-screen", "0",
                   std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24",
                   "-nolisten", "tcp", "-displayfd", std::to_string(fds[1])},
                  {}, (dir / "xvfb.log").string(), fds[1]);
        close(fds[1]);
        std::string number;
        char c;
        fcntl(fds[0], F_SETFL, O_NONBLOCK);
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end) {
            const ssize_t n = read(fds[0], &c, 1);
            if (n == 1 && c == '\n')
                break;
            if (n == 1)
                number += c;
            else if (n == 0)
                break;
            else
                std::this_thread::sleep_for(10ms);
        }
        close(fds[0]);
        if (!number.empty())
            display = ":" + number;
    }
    static void TearDownTestSuite()
    {
        Stop(serverPid);
        serverPid = -1;
        if (!dir.empty())
            fs::remove_all(dir);
    }

    void SetUp() override
    {
        if (xvfb.empty() || xdotool.empty())
            GTEST_SKIP() << "Xvfb or xdotool is not installed: the window test is skipped";
        ASSERT_FALSE(display.empty()) << "Xvfb did not start: " << ReadFile(dir / "xvfb.log");
        trace = dir / (std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) +
                       ".out");
    }
    void TearDown() override { Stop(viewer); }

    void StartViewer(std::vector<std::string> args)
    {
        args.insert(args.begin(), {VESKARO_BINARY, "--trace"});
        // Under the sanitizers, leaks of the system libraries would turn a clean exit into 1.
        viewer =
            Spawn(args,
                  {"DISPLAY=" + display,
                   "LSAN_OPTIONS=suppressions=" + std::string(VESKARO_TEST_DIR) + "/e2e/lsan.supp"},
                  trace.string());
        ASSERT_GT(viewer, 0);
    }
    // The lines of the trace so far that start with `prefix`.
    std::vector<std::string> TraceLines(const std::string& prefix)
    {
        std::vector<std::string> found;
        std::istringstream in(ReadFile(trace));
        for (std::string l; std::getline(in, l);)
            if (l.compare(0, prefix.size(), prefix) == 0)
                found.push_back(l);
        return found;
    }
    // Waits until the trace holds `line` (a whole line); true when it came in time.
    bool WaitForLine(const std::string& line, std::chrono::milliseconds limit = 10000ms)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::istringstream in(ReadFile(trace));
            for (std::string l; std::getline(in, l);)
                if (l == line)
                    return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    void Xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), xdotool);
        const pid_t pid = Spawn(args, {"DISPLAY=" + display}, (dir / "xdotool.log").string());
        ASSERT_EQ(WaitExit(pid, 5000ms), 0) << ReadFile(dir / "xdotool.log");
    }
    Screen Shot()
    {
        std::this_thread::sleep_for(150ms);  // a few frames
        return ReadScreen(display);
    }
    // Screenshots until `ready` holds for one (the window may take a moment to be mapped).
    template <class Predicate>
    Screen ShotWhen(Predicate ready, std::chrono::milliseconds limit = 5000ms)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        Screen s = ReadScreen(display);
        while (!(s.width == kScreenWidth && ready(s)) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(50ms);
            s = ReadScreen(display);
        }
        return s;
    }

    static inline std::string xvfb, xdotool, display;
    static inline fs::path dir;
    static inline pid_t serverPid = -1;
    pid_t viewer = -1;
    fs::path trace;
};

TEST_F(WindowTest, ViewerAnswersKeysAndClicksAndQuitsOnEscape)
{
    const std::string file = std::string(VESKARO_DATA_DIR) + "/meshes/ply/spot.ply";
    ASSERT_TRUE(fs::exists(file)) << "test data missing: " << file;
    StartViewer({file});
    ASSERT_TRUE(WaitForLine("status: Spot light")) << ReadFile(trace);

    // The layout the program computes for this screen tells where things are.
    Layout layout;
    Menu menu;
    ComputeLayout(layout, kScreenWidth, kScreenHeight);
    LayoutPanel(layout, menu);
    ASSERT_TRUE(WaitForLine("view: " + std::to_string(layout.viewWidth) + "x" +
                            std::to_string(layout.viewHeight)));

    const int frameX = layout.viewWidth + menu.items[0].x0, frameY = menu.items[0].y0;
    Screen screen = ShotWhen([&](const Screen& s) { return s.At(frameX, frameY) != 0; });
    ASSERT_EQ(screen.width, kScreenWidth);
    // The panel's first frame and the status line's text reached the screen.
    EXPECT_EQ(screen.At(frameX, frameY), kFrameColour);
    EXPECT_GT(screen.CountNonBlack(1, 1, 300, 28), 20);
    const int viewPixels =
        screen.CountNonBlack(0, kViewTop, layout.viewWidth, kViewTop + layout.viewHeight);
    EXPECT_GT(viewPixels, 1000) << "the object is drawn in the view";
    // The control area's nine handles at their rest places, read at the middle of each
    // block's bottom row (the profile curve may cross a block's top row).
    constexpr int kRestCorners[9][2] = {{200, 200}, {8, 200},   {390, 200}, {390, 20}, {212, 200},
                                        {20, 200},  {188, 200}, {224, 200}, {376, 200}};
    for (int handle = 1; handle <= 9; ++handle) {
        const int x = layout.viewWidth + kRestCorners[handle - 1][0] + 3;
        const int y = layout.controlTop + kRestCorners[handle - 1][1] + kHandleSize - 1;
        ASSERT_LT(y, kScreenHeight);
        EXPECT_EQ(screen.At(x, y), HandlePixel(handle) & 0xFFFFFF) << "handle " << handle;
    }

    Xdotool({"mousemove", "200", "200"});  // keys go to the window under the pointer
    Xdotool({"key", "space"});
    EXPECT_TRUE(WaitForLine("status: Flat Shading")) << ReadFile(trace);

    // Stop the turning so that only the zoom changes the object's size on the screen.
    Xdotool({"key", "F11"});
    EXPECT_TRUE(WaitForLine("key: 58")) << ReadFile(trace);
    const Screen stopped = Shot();
    const int stoppedPixels =
        stopped.CountNonBlack(0, kViewTop, layout.viewWidth, kViewTop + layout.viewHeight);
    Xdotool({"key", "F3"});
    char zoom[32];
    std::snprintf(zoom, sizeof zoom, "zoom: %.3f", double(layout.viewHeight / 2.0f * 1.2f));
    EXPECT_TRUE(WaitForLine(zoom)) << ReadFile(trace);
    const Screen zoomed = Shot();
    EXPECT_GT(zoomed.CountNonBlack(0, kViewTop, layout.viewWidth, kViewTop + layout.viewHeight),
              stoppedPixels * 5 / 4)
        << "zooming in by 1.2 makes the object larger";

    // A click on "backface culling" steps it from "off" to "on": the value's text changes.
    int index = 0;
    while (menu.items[size_t(index)].command != cmd::kBackfaceCulling)
        ++index;
    const MenuItem& item = menu.items[size_t(index)];
    const int valueX = layout.viewWidth + item.x1 + 3;
    const Screen before = Shot();
    const int inkBefore = before.CountNonBlack(valueX, item.y0, valueX + 40, item.y1);
    Xdotool({"mousemove", std::to_string(layout.viewWidth + item.x0 + 20),
             std::to_string(item.y0 + 4), "click", "1"});
    EXPECT_TRUE(WaitForLine("menu: 12")) << ReadFile(trace);
    const int inkAfter = Shot().CountNonBlack(valueX, item.y0, valueX + 40, item.y1);
    EXPECT_NE(inkAfter, inkBefore) << "\"off\" became \"on\"";

    Xdotool({"mousemove", "200", "200"});
    Xdotool({"key", "Escape"});
    EXPECT_EQ(WaitExit(viewer, 5000ms), 0);
    viewer = -1;
}

TEST_F(WindowTest, OpenDialogChoosesATypedFile)
{
    const std::string file = std::string(VESKARO_DATA_DIR) + "/meshes/ply/cube_binary.ply";
    ASSERT_TRUE(fs::exists(file)) << "test data missing: " << file;
    StartViewer({});
    ASSERT_TRUE(WaitForLine("view: " + std::to_string(kScreenWidth - 400) + "x728"))
        << ReadFile(trace);
    // Type only once the dialog is on the screen: its title is drawn in yellow.
    const Screen shown = ShotWhen(
        [](const Screen& s) { return s.CountNonBlack(8, kViewTop + 8, 80, kViewTop + 20) > 10; });
    ASSERT_GT(shown.CountNonBlack(8, kViewTop + 8, 80, kViewTop + 20), 10);
    Xdotool({"mousemove", "200", "200"});
    Xdotool({"type", "--delay", "5", file});
    Xdotool({"key", "Return"});
    EXPECT_TRUE(WaitForLine("picker: " + fs::canonical(file).string())) << ReadFile(trace);
    EXPECT_TRUE(WaitForLine("status: Spot light")) << ReadFile(trace);
    Xdotool({"key", "Escape"});
    EXPECT_EQ(WaitExit(viewer, 5000ms), 0);
    viewer = -1;
}

TEST_F(WindowTest, AClickOnAChunkMarkerRunsTheChunkOperationOnThatChunk)
{
    // Nine boxes of 12 faces, each in one or more chunks.
    const std::string file = std::string(VESKARO_DATA_DIR) + "/meshes/3ds/test1.3ds";
    ASSERT_TRUE(fs::exists(file)) << "test data missing: " << file;
    StartViewer({file});
    ASSERT_TRUE(WaitForLine("object: 288 vertices, 108 faces")) << ReadFile(trace);
    ASSERT_TRUE(WaitForLine("status: Spot light")) << ReadFile(trace);
    Layout layout;
    Menu menu;
    ComputeLayout(layout, kScreenWidth, kScreenHeight);
    LayoutPanel(layout, menu);

    // Stop the turning, so that the markers stay where the screenshot finds them.
    Xdotool({"mousemove", "200", "200"});
    Xdotool({"key", "F11"});
    ASSERT_TRUE(WaitForLine("key: 58")) << ReadFile(trace);

    // Both chunk commands are far down the menu (and have no ordinary key): the wheel over
    // the panel scrolls them into view, 60 rows a notch, as the program does.
    const auto itemOf = [&](int command) -> const MenuItem& {
        for (const MenuItem& item : menu.items)
            if (item.command == command)
                return item;
        ADD_FAILURE() << "no item for command " << command;
        return menu.items[0];
    };
    const int panelX = layout.viewWidth + 60;
    for (int notch = 0; notch < 40 && !(IsMenuItemShown(itemOf(cmd::kChunkOperations),
                                                        layout.panelWidth, layout.itemAreaHeight) &&
                                        IsMenuItemShown(itemOf(cmd::kShowChunks), layout.panelWidth,
                                                        layout.itemAreaHeight));
         ++notch) {
        Xdotool({"mousemove", std::to_string(panelX), "100", "click", "5"});
        std::this_thread::sleep_for(60ms);  // one event per pass of the main loop
        ScrollMenuWithinLimits(menu, -60, layout.itemAreaHeight);
    }
    const auto choose = [&](int command) {
        const MenuItem& item = itemOf(command);
        const size_t before = TraceLines("menu: ").size();
        Xdotool({"mousemove", std::to_string(layout.viewWidth + item.x0 + 10),
                 std::to_string(item.y0 + 4), "click", "1"});
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (TraceLines("menu: ").size() == before && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        const std::vector<std::string> lines = TraceLines("menu: ");
        ASSERT_GT(lines.size(), before) << "no menu choice traced";
        ASSERT_EQ(lines.back(), "menu: " + std::to_string(command)) << ReadFile(trace);
    };
    // "chunk or triangle operations": off -> invert -> tesselate -> mirror -> delete chunk.
    for (int i = 0; i < int(ChunkOperation::kDelete); ++i)
        ASSERT_NO_FATAL_FAILURE(choose(cmd::kChunkOperations));
    ASSERT_NO_FATAL_FAILURE(choose(cmd::kShowChunks));

    // Find a marker on the screen: a block of one chunk's marker colour. Where markers
    // overlap the last one drawn shows, with its chunk in the pick buffer under it.
    Xdotool({"mousemove", std::to_string(layout.viewWidth + 60), "700"});
    int markerX = -1, markerY = -1;
    uint32_t chunk = 0;
    const Screen screen = ShotWhen([&](const Screen& s) {
        for (int y = kViewTop + 8; y < kViewTop + layout.viewHeight - 8; ++y)
            for (int x = 8; x < layout.viewWidth - 8; ++x)
                for (uint32_t c = 0; c <= 12; ++c) {
                    const uint32_t colour = ChunkMarkerColour(c) & 0xFFFFFF;
                    if (s.At(x, y) != colour)
                        continue;
                    bool block = true;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx)
                            block = block && s.At(x + dx, y + dy) == colour;
                    if (block) {
                        markerX = x;
                        markerY = y;
                        chunk = c;
                        return true;
                    }
                }
        return false;
    });
    ASSERT_GE(markerX, 0) << "no chunk marker on the screen";

    Xdotool({"mousemove", std::to_string(markerX), std::to_string(markerY), "click", "1"});
    // The operation ran on the chunk whose marker was clicked, and its faces are gone.
    const std::string done = "chunk operation " + std::to_string(int(ChunkOperation::kDelete)) +
                             " on chunk " + std::to_string(chunk) + ": ";
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (TraceLines(done).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
    const std::vector<std::string> lines = TraceLines(done);
    ASSERT_EQ(lines.size(), 1u) << ReadFile(trace);
    const int faces = std::stoi(lines[0].substr(done.size()));
    EXPECT_GT(faces, 0);
    EXPECT_LT(faces, 108);

    Xdotool({"mousemove", "200", "200"});
    Xdotool({"key", "Escape"});
    EXPECT_EQ(WaitExit(viewer, 5000ms), 0);
    viewer = -1;
}

}  // namespace
