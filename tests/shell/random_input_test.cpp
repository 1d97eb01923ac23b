// Random input through the App's own event handler, headless, as the window gives it: keys
// of the command table and the fixed keys with the text they type, presses, moves and
// releases anywhere in and around the window, the wheel, resizes, dropped files, closing,
// and the open dialog worked by random typing, keys and clicks. The App runs in a fresh
// working folder, where nothing but the chosen "process save" may write.
//
// After every event (and so after every command it runs), every frame and every start, the
// object must keep the invariants of mesh/mesh.h.
//
// Seeded and reproducible: a run is a number of main-loop events, whatever the speed of the
// machine, and the seed and the count are printed. VESKARO_RANDOM_SEED picks another seed,
// VESKARO_RANDOM_EVENTS another count (a replay of a failure), and VESKARO_RANDOM_SECONDS
// a run for that long instead (a soak). The default run must draw, load and save at least
// a few times each, so that the checks of each have something to check.
#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "base/os.h"
#include "formats/save.h"
#include "platform/headless_platform.h"
#include "shell/app.h"
#include "shell/frame_driver.h"
#include "shell/startup.h"
#include "shell/window_procedure.h"
#include "ui/menu.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kDefaultSeed = 20261216;
constexpr uint64_t kDefaultEvents = 2000;
// What the default run must at least do: frames drawn, objects loaded by events (drops,
// dialogs, commands; start-ups not counted), and saves chosen on the menu item.
constexpr uint64_t kFloorFrames = 20, kFloorLoads = 5, kFloorChosenSaves = 3;

uint64_t EnvNumber(const char* name, uint64_t fallback)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 0) : fallback;
}

// splitmix64: a whole sequence from one 64-bit seed, the same on every machine.
class Dice {
public:
    explicit Dice(uint64_t seed) : state_(seed) {}
    uint64_t Next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A value in [lo, hi], both included.
    int32_t Range(int32_t lo, int32_t hi)
    {
        if (hi <= lo)
            return lo;
        return lo + int32_t(Next() % uint64_t(int64_t(hi) - lo + 1));
    }
    bool Chance(int percent) { return Range(0, 99) < percent; }
    template <class T>
    const T& Pick(const std::vector<T>& items)
    {
        return items[size_t(Next() % items.size())];
    }

private:
    uint64_t state_;
};

// The App's trace, read while it is written: stdout is replaced by a stream that counts the
// lines choosing "process save" and the ends of the open dialog, and passes every line
// that is not a trace line (a test's own output) on to the real stdout.
class TraceReader {
public:
    uint64_t saveChoices = 0;  // "menu: 11" and "key: 11"
    uint64_t pickerEnds = 0;   // "picker: ..."
    uint64_t objects = 0;      // "object: ...": an object loaded (or the heart standing in)

    TraceReader()
    {
        std::fflush(stdout);
        cookie_io_functions_t io{};
        io.write = &TraceReader::Write;
        stream_ = fopencookie(this, "w", io);
        if (stream_) {
            saved_ = stdout;
            stdout = stream_;  // note: glibc's stdout is an assignable variable
        }
    }
    ~TraceReader()
    {
        if (!stream_)
            return;
        std::fflush(stream_);
        stdout = saved_;
        std::fclose(stream_);
    }
    TraceReader(const TraceReader&) = delete;
    TraceReader& operator=(const TraceReader&) = delete;
    bool Ok() const { return stream_ != nullptr; }

private:
    static ssize_t Write(void* self, const char* data, size_t size)
    {
        auto& reader = *static_cast<TraceReader*>(self);
        for (size_t i = 0; i < size; ++i) {
            if (data[i] != '\n') {
                reader.line_.push_back(data[i]);
                continue;
            }
            reader.Line();
            reader.line_.clear();
        }
        return ssize_t(size);
    }
    void Line()
    {
        const std::string save = std::to_string(cmd::kProcessSave);
        if (line_ == "menu: " + save || line_ == "key: " + save)
            ++saveChoices;
        if (line_.starts_with("picker: "))
            ++pickerEnds;
        if (line_.starts_with("object: "))
            ++objects;
        for (const char* prefix :
             {"status: ", "key: ", "menu: ", "view: ", "zoom: ", "object: ", "picker: "})
            if (line_.starts_with(prefix))
                return;
        std::fprintf(saved_, "%s\n", line_.c_str());
        std::fflush(saved_);
    }

    FILE* stream_ = nullptr;
    FILE* saved_ = nullptr;
    std::string line_;
};

// A fresh, empty working folder for the run; the old one is restored afterwards.
class WorkingFolder {
public:
    explicit WorkingFolder(uint64_t seed)
    {
        old_ = fs::current_path();
        path_ = fs::temp_directory_path() /
                ("veskaro_random_" + std::to_string(getpid()) + "_" + std::to_string(seed));
        fs::remove_all(path_);
        fs::create_directories(path_);
        path_ = fs::canonical(path_);
        fs::current_path(path_);
    }
    ~WorkingFolder()
    {
        std::error_code error;
        fs::current_path(old_, error);
        fs::remove_all(path_, error);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path old_, path_;
};

// The names "process save" writes: object or chunks, a letter A..Y, the format's extension
// (the sound formats are not written yet).
std::set<std::string> SaveNames()
{
    std::set<std::string> names;
    for (int format = 0; format < int(SaveFormat::kWav); ++format)
        for (char letter = 'A'; letter <= 'Y'; ++letter)
            names.insert(SaveFileName(SaveFormat(format), letter));
    return names;
}

// The first broken invariant of the object (mesh/mesh.h), or empty: every index in range,
// no deleted or degenerate face, every vertex used, and the derived arrays sized for the
// counts they describe. `used` is scratch space, kept by the caller between checks.
std::string MeshFault(const Mesh& m, std::vector<uint8_t>& used)
{
    const auto counted = [](const auto& block, uint64_t count) { return block.size() >= count; };
    if (!counted(m.vertices, m.vertexCount) || !counted(m.faces, m.faceCount))
        return "arrays shorter than the counts";
    used.assign(m.vertexCount, 0);
    for (uint32_t f = 0; f < m.faceCount; ++f) {
        const Face& face = m.faces[f];
        const auto named = [&] {
            return "face " + std::to_string(f) + " (" + std::to_string(face.a) + ", " +
                   std::to_string(face.b) + ", " + std::to_string(face.c) + ")";
        };
        if (face.a >= m.vertexCount || face.b >= m.vertexCount || face.c >= m.vertexCount)
            return named() + " has an index beyond " + std::to_string(m.vertexCount) + " vertices";
        if (face.a == face.b || face.a == face.c || face.b == face.c)
            return named() + " is deleted or degenerate";
        used[face.a] = used[face.b] = used[face.c] = 1;
    }
    const auto unused = std::find(used.begin(), used.end(), 0);
    if (unused != used.end())
        return "vertex " + std::to_string(unused - used.begin()) + " of " +
               std::to_string(m.vertexCount) + " is used by no face";
    if (!counted(m.faceNormals, m.faceCount) || !counted(m.viewFaceNormals, m.faceCount))
        return "face normals shorter than the faces";
    if (!counted(m.vertexNormals, m.vertexCount) || !counted(m.viewVertexNormals, m.vertexCount) ||
        !counted(m.screenVertices, m.vertexCount) || !counted(m.texCoords, m.vertexCount) ||
        !counted(m.texelCoords, m.vertexCount))
        return "per-vertex arrays shorter than the vertices";
    if (!counted(m.edges, m.edgeCount) || !counted(m.borderEdgeBits, (m.edgeCount + 7) / 8))
        return "edge arrays shorter than the edge count";
    for (uint32_t e = 0; e < m.edgeCount; ++e)
        if (m.edges[e].a >= m.edges[e].b || m.edges[e].b >= m.vertexCount)
            return "edge " + std::to_string(e) + " (" + std::to_string(m.edges[e].a) + ", " +
                   std::to_string(m.edges[e].b) + ") is out of order or out of range";
    if (m.chunkCount != 0) {
        // Tables by chunk number hold chunkCount + 1 entries (mesh/chunks.h).
        if (!counted(m.faceChunk, m.faceCount) || !counted(m.chunkTable, m.chunkCount + 1ull) ||
            !counted(m.chunkEdgeRanges, m.chunkCount + 1ull))
            return "chunk arrays shorter than the counts";
        for (uint32_t f = 0; f < m.faceCount; ++f)
            if (m.faceChunk[f] > m.chunkCount)
                return "face " + std::to_string(f) + " has chunk " +
                       std::to_string(m.faceChunk[f]) + " of " + std::to_string(m.chunkCount);
    }
    return {};
}

WindowEvent Event(EventKind kind, int32_t x = 0, int32_t y = 0)
{
    WindowEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}

WindowEvent KeyEvent(uint32_t key)
{
    WindowEvent e = Event(EventKind::kKeyDown);
    e.key = key;
    return e;
}

WindowEvent TextEvent(std::string text)
{
    WindowEvent e = Event(EventKind::kText);
    e.text = std::move(text);
    return e;
}

// The text the window sends after a key's press: letters (mostly small), digits, space.
std::string TypedText(Dice& dice, uint32_t key)
{
    if (key >= 'A' && key <= 'Z')
        return std::string(1, char(dice.Chance(80) ? key - 'A' + 'a' : key));
    if ((key >= '0' && key <= '9') || key == ' ')
        return std::string(1, char(key));
    return {};
}

struct Point2 {
    int32_t x, y;
};

class RandomRun {
public:
    RandomRun(uint64_t seed, const fs::path& folder, const TraceReader& trace)
        : dice_(seed), folder_(folder), trace_(trace)
    {
        window_.window = true;
        window_.echoMessages = false;  // thousands of "File read error." otherwise
        window_.eventSource = [this](WindowEvent& e) { return DialogEvent(e); };
        for (int command = 1; command <= kCommandCount; ++command)
            for (uint8_t key : GetCommandText(command).keys)
                if (key != 0 &&
                    std::find(commandKeys_.begin(), commandKeys_.end(), key) == commandKeys_.end())
                    commandKeys_.push_back(key);
        const fs::path data = fs::path(VESKARO_DATA_DIR);
        dataRoot_ = fs::canonical(data).string();
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(data / "meshes"))
            if (entry.is_regular_file())
                found.push_back(fs::canonical(entry.path()).string());
        std::sort(found.begin(), found.end());  // the listing order is the file system's
        meshFiles_ = found;
        Restart();
    }

    // One step of the main loop: the next event through the platform (the way the main loop
    // takes it, a dialog's leftovers first) and the App's handler, sometimes a frame, and
    // the checks.
    void Step()
    {
        if (window_.events.empty()) {
            if (pending_.empty())
                Plan();
            // A key's press and its text reach the window together.
            const bool keyWithText = pending_.size() > 1 &&
                                     pending_[0].kind == EventKind::kKeyDown &&
                                     pending_[1].kind == EventKind::kText;
            for (int n = keyWithText ? 2 : 1; n > 0; --n) {
                window_.events.push_back(std::move(pending_.front()));
                pending_.pop_front();
            }
        }
        WindowEvent e;
        mainPolling_ = true;
        const bool got = platform_.PollEvent(e);
        mainPolling_ = false;
        if (!got)
            return;
        ++events_;
        // A save is allowed only for a press and a release on the shown "process save" item.
        bool chosenSave = false;
        if (e.kind == EventKind::kLeftDown)
            pressedShown_ = ShownItemAt(e.x, e.y);
        if (e.kind == EventKind::kLeftUp)
            chosenSave =
                pressedShown_ == cmd::kProcessSave && ShownItemAt(e.x, e.y) == cmd::kProcessSave;
        namesBefore_ = {app_->objectDialog.name, app_->textureDialog.name};
        const char letter = app_->saveLetter.letter;
        const uint64_t objects = trace_.objects;
        HandleEvent(*app_, e);
        dialogOpen_ = false;  // a dialog ends before the handler that opened it returns
        loads_ += trace_.objects - objects;
        CheckMesh();
        if (app_->saveLetter.letter != letter) {
            ++saves_;
            if (chosenSave) {
                ++chosenSaves_;
            } else if (++straySaves_ == 1) {
                firstStraySave_ = "event " + std::to_string(events_) + " at (" +
                                  std::to_string(e.x) + ", " + std::to_string(e.y) + ")";
            }
        }
        if (app_->quit) {
            ++quits_;
            if (dice_.Chance(10)) {
                Restart();
                CheckMesh();
            } else {
                app_->quit = false;
            }
        }
        KeepDialogsInside();
        // note: the main loop draws a frame after every event; one in fifty keeps the run at
        // thousands of events a second and still gives the clicks a drawn view to pick in.
        if (dice_.Range(0, 49) == 0) {
            RunFrame(*app_);
            ++frames_;
            CheckMesh();
        }
        if (events_ % 256 == 0)
            CheckFolder();
    }

    void Finish()
    {
        RunFrame(*app_);
        CheckMesh();
        CheckFolder();
    }

    void CheckMesh()
    {
        if (failure_.empty())
            Check(MeshFault(app_->mesh, used_));
    }

    void Check(const std::string& fault)
    {
        if (!fault.empty() && failure_.empty())
            failure_ = "event " + std::to_string(events_) + ": " + fault;
    }

    // Every file in the working folder is one a save writes, and no more of them than saves.
    void CheckFolder()
    {
        static const std::set<std::string> names = SaveNames();
        fileCount_ = 0;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() || !names.contains(name))
                Check("\"" + name + "\" was written into the working folder");
            ++fileCount_;
        }
        if (fileCount_ > saves_)
            Check(std::to_string(fileCount_) + " files from " + std::to_string(saves_) + " saves");
    }

    uint64_t events_ = 0, frames_ = 0, dialogs_ = 0, dialogEvents_ = 0, quits_ = 0, restarts_ = 0,
             loads_ = 0, saves_ = 0, chosenSaves_ = 0, straySaves_ = 0, fileCount_ = 0;
    std::string failure_, firstStraySave_;

private:
    // The App again from start-up, on another screen size, with a start file or the dialog.
    void Restart()
    {
        // Mostly small screens: every frame, picker paint and fractal costs by the view's area.
        static const Platform::Size kScreens[] = {{800, 600},   {800, 600},   {1024, 768},
                                                  {640, 440},   {640, 440},   {1280, 800},
                                                  {1920, 1080}, {2560, 1600}, {300, 200}};
        window_.screen = kScreens[dice_.Range(0, int32_t(std::size(kScreens)) - 1)];
        AppOptions options;
        options.trace = true;
        if (dice_.Chance(60))
            options.startFile = dice_.Pick(meshFiles_);
        app_.reset();
        pressedShown_ = 0;
        pending_.clear();
        window_.events.clear();
        app_ = Startup(platform_, std::move(options));
        client_ = {app_->layout.frameWidth, app_->layout.frameHeight};
        ++restarts_;
    }

    // A click on a save command's item: mostly "process save", sometimes the save format
    // before it. An item scrolled out of the item area is first scrolled back by the wheel
    // over the menu (which the menu may refuse at its limits: the click then lands elsewhere).
    void PushSaveClick()
    {
        const int command = dice_.Chance(25) ? cmd::kSelectSaveFormat : cmd::kProcessSave;
        const Layout& l = app_->layout;
        for (const MenuItem& item : app_->menu.items) {
            if (item.command != command)
                continue;
            int32_t rows = 0;  // moves the items down; the wheel gives 60 rows a notch of 120
            if (item.y0 < 0)
                rows = 1 - item.y0;
            else if (item.y1 >= l.itemAreaHeight)
                rows = l.itemAreaHeight - 2 - item.y1;
            if (rows != 0) {
                WindowEvent wheel = Event(EventKind::kWheel, l.viewWidth + 1 + item.x0,
                                          dice_.Range(0, std::max(0, l.itemAreaHeight - 1)));
                wheel.wheel = 2 * rows;
                Push(std::move(wheel));
            }
            const Point2 p{l.viewWidth + dice_.Range(item.x0, item.x1 - 1),
                           rows + dice_.Range(item.y0, item.y1 - 1)};
            PushMouse(EventKind::kLeftDown, p);
            PushMouse(EventKind::kLeftUp, p);
            return;
        }
    }

    // The command of the menu item drawn at client point (x, y), or 0.
    int ShownItemAt(int32_t x, int32_t y) const
    {
        const Layout& l = app_->layout;
        const int32_t px = x - l.viewWidth;
        for (const MenuItem& item : app_->menu.items)
            if (IsMenuItemShown(item, l.panelWidth, l.itemAreaHeight) && px >= item.x0 &&
                px < item.x1 && y >= item.y0 && y < item.y1)
                return item.command;
        return 0;
    }

    // A point of one part of the window: the view, the status line, the menu items, the
    // statistics, the control area, or anywhere (gaps, beyond the layout) with a margin
    // outside (a drag goes on outside the window).
    Point2 PointIn(int part, int32_t margin = 0)
    {
        const Layout& l = app_->layout;
        const int32_t panelX = l.viewWidth, panelW = l.panelWidth;
        switch (part) {
        case 0:
            return {dice_.Range(0, l.viewWidth - 1),
                    dice_.Range(kViewTop, kViewTop + l.viewHeight - 1)};
        case 1: return {dice_.Range(0, l.viewWidth - 1), dice_.Range(0, kViewTop - 1)};
        case 2:
            return {dice_.Range(panelX, panelX + panelW - 1), dice_.Range(0, l.itemAreaHeight - 1)};
        case 3:
            return {dice_.Range(panelX, panelX + panelW - 1),
                    dice_.Range(l.statisticsTop, l.statisticsTop + kStatisticsRows - 1)};
        case 4:
            return {dice_.Range(panelX, panelX + panelW - 1),
                    dice_.Range(l.controlTop, l.controlTop + kControlRows - 1)};
        default: {
            const int32_t w = std::max<int32_t>(client_.x, l.frameWidth);
            const int32_t h = std::max<int32_t>(client_.y, l.frameHeight);
            return {dice_.Range(-margin, w - 1 + margin), dice_.Range(-margin, h - 1 + margin)};
        }
        }
    }
    Point2 AnyPoint(int32_t margin = 0) { return PointIn(dice_.Range(0, 6), margin); }

    void Push(WindowEvent e) { pending_.push_back(std::move(e)); }
    void PushMouse(EventKind kind, Point2 p) { Push(Event(kind, p.x, p.y)); }

    // A key as the window gives it: the press, then the text it types.
    void PushKey(uint32_t key)
    {
        Push(KeyEvent(key));
        if (std::string text = TypedText(dice_, key); !text.empty())
            Push(TextEvent(std::move(text)));
    }

    std::string PathToDrop()
    {
        switch (dice_.Range(0, 5)) {
        case 0: return dataRoot_ + "/meshes/missing.ply";
        case 1: return dataRoot_;      // a folder
        case 2: return "objectA.3ds";  // a save of this run, when there is one
        case 3: return "";
        default: return dice_.Pick(meshFiles_);
        }
    }

    WindowEvent Resize()
    {
        int32_t w = 0, h = 0;
        switch (dice_.Range(0, 3)) {
        case 0: w = dice_.Range(0, 9), h = dice_.Range(0, 9); break;            // tiny
        case 1: w = dice_.Range(0, 700), h = dice_.Range(0, 500); break;        // small, odd
        case 2: w = dice_.Range(600, 2560), h = dice_.Range(400, 1600); break;  // any
        default: w = 1920, h = 1050; break;
        }
        client_ = {w, h};
        return Event(EventKind::kResize, w, h);
    }

    WindowEvent Wheel(Point2 p)
    {
        static const std::vector<int32_t> kTurns = {120, -120, 240, -240, 60, -1, 1, 1200, -1200};
        WindowEvent e = Event(EventKind::kWheel, p.x, p.y);
        e.wheel = dice_.Pick(kTurns);
        return e;
    }

    // The next few events of the main loop. Pointer moves are most of what a window gets;
    // keys and menu choices run commands, some of which take milliseconds (a fractal
    // texture, the light maps), so they come less often.
    void Plan()
    {
        const int roll = dice_.Range(0, 999);
        if (roll < 90) {
            // note: the texture content (a fractal), random lights, the displaying model and
            // the bumps mode build whole maps, up to a quarter second each: chosen less often.
            static const std::vector<uint32_t> kSlowKeys = {key::kF7, key::kTab, key::kSpace,
                                                            key::kF6};
            uint32_t key = dice_.Pick(commandKeys_);
            if (std::find(kSlowKeys.begin(), kSlowKeys.end(), key) != kSlowKeys.end() &&
                dice_.Chance(75))
                key = dice_.Pick(commandKeys_);
            PushKey(key);
        } else if (roll < 110) {
            static const std::vector<uint32_t> kFixed = {'N', 'N', 'M', 'X', key::kEscape};
            PushKey(dice_.Pick(kFixed));
        } else if (roll < 118) {
            // Keys no command uses, and codes beyond the table.
            PushKey(dice_.Chance(80) ? uint32_t(dice_.Range(0, 255)) : uint32_t(dice_.Next()));
        } else if (roll < 125) {
            // Undo and redo, often several in a row, and chords that must do nothing.
            struct Chord {
                uint32_t key;
                uint8_t held;
            };
            static const std::vector<Chord> kChords = {
                {'Z', mods::kCtrl}, {'Z', mods::kCtrl}, {'Z', mods::kCtrl | mods::kShift},
                {'Y', mods::kCtrl}, {'S', mods::kCtrl}, {'T', mods::kAlt},
                {'N', mods::kCtrl},
            };
            const Chord chord = dice_.Pick(kChords);
            for (int i = dice_.Range(1, 4); i > 0; --i) {
                WindowEvent e = KeyEvent(chord.key);
                e.mods = chord.held;
                Push(std::move(e));
            }
        } else if (roll < 550) {
            PushMouse(EventKind::kMouseMove, AnyPoint(60));
        } else if (roll < 580) {
            // "process save" is one item of 75 and often scrolled out of sight: without
            // these clicks a run of a few thousand events may save nothing.
            PushSaveClick();
        } else if (roll < 640) {
            PushMouse(EventKind::kLeftDown, AnyPoint());
        } else if (roll < 700) {
            PushMouse(EventKind::kLeftUp, AnyPoint(60));
        } else if (roll < 780) {
            // A click on a menu item: mostly one the menu shows, sometimes one scrolled or
            // cut out of the item area; sometimes the pointer wanders in between.
            const MenuItem& item = app_->menu.items[size_t(dice_.Range(0, kCommandCount - 1))];
            const Layout& l = app_->layout;
            if (!IsMenuItemShown(item, l.panelWidth, l.itemAreaHeight) && dice_.Chance(80)) {
                PushMouse(EventKind::kLeftDown, PointIn(2));
                PushMouse(EventKind::kLeftUp, PointIn(2));
                return;
            }
            const Point2 p{l.viewWidth + dice_.Range(item.x0, item.x1 - 1),
                           dice_.Range(item.y0, item.y1 - 1)};
            PushMouse(EventKind::kLeftDown, p);
            if (dice_.Chance(20))
                PushMouse(EventKind::kMouseMove, AnyPoint(60));
            if (dice_.Chance(5))
                Push(Wheel(p));
            PushMouse(EventKind::kLeftUp, dice_.Chance(90) ? p : AnyPoint(60));
        } else if (roll < 850) {
            // A drag with either button, mostly starting in the view or the control area.
            const bool left = dice_.Chance(60);
            PushMouse(left ? EventKind::kLeftDown : EventKind::kRightDown,
                      PointIn(dice_.Chance(50) ? 0 : dice_.Range(0, 6)));
            for (int n = dice_.Range(1, 12); n > 0; --n)
                PushMouse(EventKind::kMouseMove, AnyPoint(60));
            PushMouse(left ? EventKind::kLeftUp : EventKind::kRightUp, AnyPoint(60));
        } else if (roll < 880) {
            PushMouse(dice_.Chance(50) ? EventKind::kRightDown : EventKind::kRightUp, AnyPoint());
        } else if (roll < 955) {
            Push(Wheel(AnyPoint()));
        } else if (roll < 970) {
            Push(Resize());
        } else if (roll < 985) {
            WindowEvent drop = Event(EventKind::kDropFile);
            drop.text = PathToDrop();
            Push(std::move(drop));
        } else if (roll < 993) {
            Push(TextEvent(std::string(1, char(dice_.Range(0x20, 0x7E)))));
        } else if (roll < 998) {
            Push(Event(EventKind::kExposed));
        } else {
            Push(Event(EventKind::kQuit));
        }
    }

    bool Inside(const std::string& directory) const
    {
        const fs::path d(directory);
        for (const fs::path& root : {fs::path(dataRoot_), folder_}) {
            const auto mismatch = std::mismatch(root.begin(), root.end(), d.begin(), d.end());
            if (mismatch.first == root.end())
                return true;
        }
        return directory.empty();  // the working folder
    }

    // The dialogs keep to the test data and the working folder, so that the run reads the
    // same files on every machine; a dialog ended outside starts in the working folder.
    void KeepDialogsInside()
    {
        for (FilePickerMemory* memory : {&app_->objectDialog, &app_->textureDialog})
            if (!Inside(memory->directory))
                memory->directory.clear();
    }

    // The open dialog's events: while a dialog runs, it polls here once its queue is empty.
    bool DialogEvent(WindowEvent& e)
    {
        if (mainPolling_)
            return false;  // the main loop takes only the events planned for it
        ++dialogEvents_;
        if (!dialogOpen_ || trace_.pickerEnds != dialogsSeen_) {
            // A new dialog: the key that opened it typed nothing into it.
            dialogOpen_ = true;
            dialogsSeen_ = trace_.pickerEnds;
            ++dialogs_;
            dialogLeft_ = dice_.Chance(20) ? dice_.Range(1, 3) : dice_.Range(4, 40);
            if (app_ && (app_->objectDialog.name != namesBefore_[0] ||
                         app_->textureDialog.name != namesBefore_[1]))
                Check("the dialog opened with \"" + app_->objectDialog.name + "\" / \"" +
                      app_->textureDialog.name + "\" in its name field");
        }
        if (--dialogLeft_ <= 0) {
            e = dice_.Chance(90) ? KeyEvent(key::kEscape) : Event(EventKind::kQuit);
            dialogOpen_ = false;  // Escape and closing both cancel
            return true;
        }
        if (app_) {
            // Back into the sandbox: clear the name, type the data folder, enter it.
            for (FilePickerMemory* memory : {&app_->objectDialog, &app_->textureDialog}) {
                if (Inside(memory->directory))
                    continue;
                if (memory->name == dataRoot_)
                    e = KeyEvent(key::kEnter);
                else if (!memory->name.empty())
                    e = KeyEvent(key::kBackspace);
                else
                    e = TextEvent(dataRoot_);
                return true;
            }
        }
        const Layout& l = app_ ? app_->layout : Layout{};
        const int roll = dice_.Range(0, 99);
        if (roll < 30) {
            static const std::vector<uint32_t> kKeys = {key::kUp,
                                                        key::kDown,
                                                        key::kUp,
                                                        key::kDown,
                                                        key::kPageUp,
                                                        key::kPageDown,
                                                        key::kHome,
                                                        key::kEnd,
                                                        key::kEnter,
                                                        key::kEnter,
                                                        key::kBackspace,
                                                        key::kBackspace,
                                                        key::kTab,
                                                        key::kDelete,
                                                        key::kLeft,
                                                        key::kRight,
                                                        'N',
                                                        'A',
                                                        key::kF1,
                                                        key::kSpace};
            const uint32_t key = dice_.Pick(kKeys);
            e = KeyEvent(key);
            if (std::string text = TypedText(dice_, key); !text.empty())
                window_.events.push_back(TextEvent(std::move(text)));
        } else if (roll < 50) {
            static const std::vector<std::string> kNames = {"..",
                                                            "meshes",
                                                            "ply",
                                                            "3ds",
                                                            "cube_binary.ply",
                                                            "meshes/3ds/test1.3ds",
                                                            "missing.ply",
                                                            "/",
                                                            "objectA.ply",
                                                            "x",
                                                            ".",
                                                            "a b",
                                                            "\x01\xC3\xA9"};
            std::string text;
            if (dice_.Chance(50))
                text = dice_.Pick(kNames);
            else if (dice_.Chance(50))
                text = dice_.Pick(meshFiles_);
            else
                for (int n = dice_.Range(1, 4); n > 0; --n)
                    text.push_back(char(dice_.Range(0x20, 0x7E)));
            e = TextEvent(std::move(text));
        } else if (roll < 80) {
            // Clicks in the list, on the filter line and the buttons; often a second click
            // where the last one was (a double click opens).
            Point2& p = lastDialogClick_;
            if (!dice_.Chance(50) || p.x < 0)
                p = {dice_.Range(0, l.viewWidth - 1),
                     dice_.Range(kViewTop, kViewTop + l.viewHeight - 1)};
            e = Event(EventKind::kLeftDown, p.x, p.y);
            window_.events.push_back(Event(EventKind::kLeftUp, p.x, p.y));
        } else if (roll < 86) {
            e = Wheel({dice_.Range(0, 800), dice_.Range(0, 800)});
        } else if (roll < 88) {
            e = Resize();
        } else if (roll < 91) {
            e = Event(EventKind::kDropFile);
            e.text = PathToDrop();
        } else {
            e = Event(EventKind::kMouseMove, dice_.Range(-20, 2000), dice_.Range(-20, 1200));
        }
        return true;
    }

    Dice dice_;
    fs::path folder_;
    const TraceReader& trace_;
    HeadlessPlatform window_;
    HeadlessPlatform& platform_ = window_;  // the App takes its events straight from it
    std::unique_ptr<App> app_;
    std::vector<uint32_t> commandKeys_;
    std::vector<std::string> meshFiles_;
    std::string dataRoot_;
    std::deque<WindowEvent> pending_;
    Point2 client_{0, 0};
    Point2 lastDialogClick_{-1, -1};
    int pressedShown_ = 0;
    bool mainPolling_ = false;
    bool dialogOpen_ = false;
    uint64_t dialogsSeen_ = 0;
    int dialogLeft_ = 0;
    std::array<std::string, 2> namesBefore_;
    std::vector<uint8_t> used_;
};

TEST(RandomInput, NeverBreaksTheAppNorWritesBesideTheChosenSaves)
{
    const uint64_t seed = EnvNumber("VESKARO_RANDOM_SEED", kDefaultSeed);
    const uint64_t seconds = EnvNumber("VESKARO_RANDOM_SECONDS", 0);
    const uint64_t eventLimit = EnvNumber("VESKARO_RANDOM_EVENTS", seconds ? 0 : kDefaultEvents);
    const bool defaultRun = seed == kDefaultSeed && eventLimit == kDefaultEvents;
    std::printf("random input: VESKARO_RANDOM_SEED=%" PRIu64 ", %s\n", seed,
                eventLimit ? (std::to_string(eventLimit) + " events").c_str()
                           : (std::to_string(seconds) + " s").c_str());
    std::fflush(stdout);

    WorkingFolder folder(seed);
    const uint64_t start = os::MonotonicMicros();
    uint64_t trackedSaveChoices = 0;
    std::unique_ptr<RandomRun> run;
    {
        TraceReader trace;
        ASSERT_TRUE(trace.Ok());
        run = std::make_unique<RandomRun>(seed, folder.Path(), trace);
        run->CheckMesh();
        while (run->failure_.empty() &&
               (eventLimit ? run->events_ < eventLimit
                           : os::MonotonicMicros() - start < seconds * 1'000'000))
            run->Step();
        run->Finish();
        trackedSaveChoices = trace.saveChoices;
    }
    const double elapsed = double(os::MonotonicMicros() - start) / 1e6;
    const uint64_t all = run->events_ + run->dialogEvents_;
    std::printf("random input: seed %" PRIu64 ", %" PRIu64 " events in %.1f s (%.0f per second): "
                "%" PRIu64 " in the main loop, %" PRIu64 " in %" PRIu64 " dialogs; %" PRIu64
                " frames, %" PRIu64 " starts, %" PRIu64 " quits, %" PRIu64 " loads, %" PRIu64
                " saves (%" PRIu64 " chosen), %" PRIu64 " files\n",
                seed, all, elapsed, double(all) / elapsed, run->events_, run->dialogEvents_,
                run->dialogs_, run->frames_, run->restarts_, run->quits_, run->loads_, run->saves_,
                run->chosenSaves_, run->fileCount_);

    const std::string replay = "replay: VESKARO_RANDOM_SEED=" + std::to_string(seed) +
                               " VESKARO_RANDOM_EVENTS=" + std::to_string(run->events_);
    EXPECT_EQ(run->failure_, "") << replay;
    // Every save was chosen in the trace ("menu: 11"), and there are no more files than saves.
    EXPECT_LE(run->saves_, trackedSaveChoices) << replay;
    EXPECT_LE(run->fileCount_, trackedSaveChoices) << replay;
    // Each of them by a press and a release on the drawn "process save" item: a click on an
    // item scrolled out of the item area, or on the statistics below it, saves nothing.
    EXPECT_EQ(run->straySaves_, 0u) << "the first at " << run->firstStraySave_ << "; " << replay;
    if (defaultRun && run->failure_.empty()) {
        EXPECT_GE(run->frames_, kFloorFrames);
        EXPECT_GE(run->loads_, kFloorLoads);
        EXPECT_GE(run->chosenSaves_, kFloorChosenSaves);
    }
}

}  // namespace
