#include "shell/batch_command.h"

#include <optional>

#include "base/platform.h"
#include "formats/file_image.h"
#include "formats/load_object.h"
#include "formats/save.h"
#include "mesh/mesh.h"
#include "render/frame_renderer.h"
#include "render/view_state.h"
#include "shell/app.h"
#include "shell/command_actions.h"
#include "shell/frame_driver.h"
#include "shell/info_command.h"
#include "shell/render_settings.h"
#include "shell/startup.h"
#include "ui/command_labels.h"
#include "ui/command_states.h"
#include "ui/menu.h"

// No window and no dialog: an open dialog is cancelled (the commands that would show one
// are refused before), and a message for the user is kept for the run to report.
class BatchPlatform final : public Platform {
public:
    explicit BatchPlatform(Size screen) : screen_(screen) {}
    std::optional<std::string> ChooseFileToOpen(std::span<const FileFilter>) override
    {
        return std::nullopt;
    }
    void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
    Size ScreenSize() override { return screen_; }

    std::vector<std::string> messages;

private:
    Size screen_;
};

namespace {

// Which values of a command need the pointer.
enum class PointerValues : uint8_t {
    kEvery,         // the command as such
    kEveryButOff,   // every value but the first, "off": switching the mode off needs nothing
    kOnlyThisValue  // the one value in `value`
};

struct PointerNeed {
    uint16_t command;
    PointerValues values;
    uint8_t value;    // for kOnlyThisValue
    const char* why;  // printed when the command is refused and by --list-commands
};

// What cannot work without a pointer: modes whose whole use is picking or dragging in the
// view, operations that act on what a click picks, and the open dialogs. The rest of the
// menu runs as chosen; where a command reads a dragged setting (the tessellation area, the
// edit handles), that setting stays where the window starts it.
constexpr PointerNeed kPointerNeeds[] = {
    {cmd::kEditMesh, PointerValues::kEveryButOff, 0,
     "it edits the vertices, faces or edges picked and dragged in the view"},
    {cmd::kEditBezierObject, PointerValues::kEveryButOff, 0,
     "the patch's control points are dragged in the view"},
    {cmd::kSplinesObjects, PointerValues::kOnlyThisValue, uint8_t(SplinesObjects::kEdit),
     "the spline is edited by dragging its control points"},
    {cmd::kChoosePartToEdit, PointerValues::kOnlyThisValue, uint8_t(PartToEdit::kChunk),
     "the chunk to edit is picked with a click in the view"},
    {cmd::kChoosePartToEdit, PointerValues::kOnlyThisValue, uint8_t(PartToEdit::kSketchedRigid),
     "the area is sketched with the pointer"},
    {cmd::kChoosePartToEdit, PointerValues::kOnlyThisValue, uint8_t(PartToEdit::kSketchedNoRigid),
     "the area is sketched with the pointer"},
    {cmd::kChunkOperations, PointerValues::kEveryButOff, 0,
     "each operation acts on the chunk or face clicked in the view"},
    {cmd::kSketchNewObject, PointerValues::kEveryButOff, 0,
     "it empties the object for a new one drawn with the pointer"},
    {cmd::kOpenNew, PointerValues::kEvery, 0,
     "the file is chosen in the open dialog (name it on the command line)"},
    {cmd::kOpenJoin, PointerValues::kEvery, 0, "the file to join is chosen in the open dialog"},
};

bool Applies(const PointerNeed& need, int value)
{
    switch (need.values) {
    case PointerValues::kEvery: return true;
    // note: a click on one of these always needs the pointer here: they start "off", and a
    // batch cannot set them to their last value, from which a click would wrap to "off".
    case PointerValues::kEveryButOff: return value != 0;
    case PointerValues::kOnlyThisValue: return value == need.value;
    }
    return false;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The values of a command as a list: "off, on", or "0 to 21" where they have no names.
std::string ValuesText(int command, bool starInitial)
{
    const CommandText& c = GetCommandText(command);
    if (c.valueCount == 0)
        return "no values";
    std::string text;
    if (!CommandValuesHaveNames(command)) {
        // Every number, as the named values are listed, unless there are many.
        const int listed = c.valueCount <= 4 ? c.valueCount : 1;
        for (int v = 0; v < listed; ++v)
            text +=
                (v ? ", " : "") + std::to_string(v) + (starInitial && v == c.initial ? "*" : "");
        if (listed < c.valueCount)
            text += " to " + std::to_string(c.valueCount - 1);
        return text;
    }
    for (int v = 0; v < c.valueCount; ++v) {
        text += (v ? ", " : "") + CommandValueLabel(command, uint8_t(v));
        if (starInitial && v == c.initial)
            text += '*';
    }
    return text;
}

// The object file, checked before the App is built: the window would show the heart in
// place of a file it cannot use, a batch stops. Worded as LoadObjectFile words it.
bool CheckObjectFile(const std::string& path, std::string& error)
{
    FileImage image;
    const OpenResult opened = ReadFileImage(image, path);
    if (opened.outcome != OpenOutcome::kRead) {
        const bool noText =
            opened.status == os::FileStatus::kOk || opened.status == os::FileStatus::kUnreadable;
        error = path + ": " +
                (noText ? "file cannot be read or is empty" : os::FileStatusText(opened.status));
        return false;
    }
    Mesh scratch;  // counted and read, not rebuilt: the App's load does that once
    MeshFormat format = MeshFormat::kUnknown;
    const ReadStatus status = ReadObjectFile(scratch, image.Bytes(), LoadMode::kReplace, format);
    if (!status.Ok()) {
        error = path + ": " + status.failure;
        return false;
    }
    return true;
}

// Runs the command as the window's menu does. A named value is reached by a click too: the
// state is put just before it (a click on the last value wraps to the first), so both take
// the one road a click takes, whatever joins it.
void ChooseOrSet(App& app, const BatchStep& step)
{
    if (step.value != kChooseValue) {
        const int count = GetCommandText(step.command).valueCount;
        app.commands.state[size_t(step.command)] = uint8_t((step.value + count - 1) % count);
    }
    ChooseAndDispatch(app, step.command);
}

// Erases the progress line on the terminal once a step is done, so that what is printed next
// starts on a clean line.
void EndProgressLine(const App& app)
{
    if (app.options.progressEcho) {
        std::fputs("\r\x1b[K", app.options.progressEcho);
        std::fflush(app.options.progressEcho);
    }
}

int Fail(std::FILE* err, const std::string& text)
{
    std::fprintf(err, "veskaro: %s\n", text.c_str());
    return 1;
}

}  // namespace

BatchRun::BatchRun() = default;
BatchRun::~BatchRun() = default;

const char* WhyNeedsWindow(int command, int value)
{
    for (const PointerNeed& need : kPointerNeeds)
        if (need.command == command && Applies(need, value))
            return need.why;
    return nullptr;
}

bool ParseBatchStep(BatchStep& step, std::string_view text, std::string& error)
{
    step = BatchStep{};
    step.text = text;
    const size_t equals = text.find('=');
    const std::string_view label = text.substr(0, equals);
    step.command = FindCommand(label);
    if (step.command == 0) {
        error = "no command is labelled " + Quoted(label) + " (see veskaro --list-commands)";
        return false;
    }
    if (equals != std::string_view::npos) {
        const std::string_view value = text.substr(equals + 1);
        if (GetCommandText(step.command).valueCount == 0) {
            error = "this command takes no value";
            return false;
        }
        step.value = FindCommandValue(step.command, value);
        if (step.value < 0) {
            error =
                "no value " + Quoted(value) + " (values: " + ValuesText(step.command, false) + ")";
            return false;
        }
    }
    if (const char* why = WhyNeedsWindow(step.command, step.value)) {
        error = std::string("needs a window: ") + why;
        return false;
    }
    return true;
}

bool StartBatchRun(BatchRun& run, const BatchStart& start, std::string& error)
{
    if (!start.objectPath.empty() && !CheckObjectFile(start.objectPath, error))
        return false;
    // A screen whose layout cuts the view to the size asked for (the height loses 70 rows
    // to the status line and the margins and is rounded down to a multiple of 4 first).
    const int32_t width = start.viewWidth, height = start.viewHeight;
    run.platform =
        std::make_unique<BatchPlatform>(Platform::Size{width + kNaturalPanelWidth, height + 72});
    AppOptions options;
    if (!start.objectPath.empty())
        options.startFile = start.objectPath;
    options.progressEcho = start.progress;
    run.app = Startup(*run.platform, std::move(options));
    App& app = *run.app;
    EndProgressLine(app);
    // The file was checked; it can fail here only if it changed in between.
    if (!app.notice.empty() || !run.platform->messages.empty()) {
        error = start.objectPath + ": " +
                (app.notice.empty() ? run.platform->messages.front() : app.notice);
        return false;
    }
    SetCommandState<cmd::kRunStop>(app.commands, RunStop::kStop);
    // A view smaller than the smallest window, or one beside the wider panel of tall views:
    // cut exactly, and started as a window of that view would start (zoom half the height).
    if (app.layout.viewWidth != width || app.layout.viewHeight != height) {
        ComputeLayout(app.layout, width + app.layout.panelWidth, height + 72);
        AllocateFrameBuffers(app.buffers, app.layout);
        SetViewCentre(app.view, width, height);
        app.view.zoom = float(height / 2);
    }
    SetCommandState<cmd::kDisplayingModel>(app.commands, ShadingModeFromNumber(start.shadingMode));
    if (start.zoom > 0.0f)
        app.view.zoom = start.zoom;
    app.view.angleX = start.turn[0];
    app.view.angleY = start.turn[1];
    app.view.angleZ = start.turn[2];
    // The window draws a frame before anything can be chosen; the commands that compare
    // view positions ("merge vertices") read that frame's.
    RunFrame(app);
    return true;
}

bool RunBatchStep(BatchRun& run, const BatchStep& step, std::FILE* report, std::string& error)
{
    App& app = *run.app;
    const int count = GetCommandText(step.command).valueCount;
    // The value the command will have: a click steps it as StepCommand does.
    int reached = step.value;
    if (reached == kChooseValue && count != 0)
        reached = (app.commands[step.command] + 1) % count;
    if (const char* why = WhyNeedsWindow(step.command, reached)) {
        error = std::string("needs a window") +
                (count ? " at " + Quoted(CommandValueLabel(step.command, uint8_t(reached))) : "") +
                ": " + why;
        return false;
    }

    app.commandFailure.clear();
    app.notice.clear();
    const size_t messageCount = run.platform->messages.size();
    ChooseOrSet(app, step);
    EndProgressLine(app);
    // note: a notice is not a failure: it also reports what went well ("Saved objectA.stl")
    // or found nothing to do ("every face is seen"). It is passed on; the action says that
    // it failed in commandFailure.
    if (app.commandFailure.empty() && !app.notice.empty())
        std::fprintf(report, "%s\n", app.notice.c_str());
    // What the command left for the next frame (a submitted deformation, a generated
    // object's first step) happens now, as it would before the window's next event.
    if (app.commandFailure.empty())
        RunFrame(app);
    if (app.commandFailure.empty() && run.platform->messages.size() > messageCount)
        app.commandFailure = run.platform->messages.back();
    if (!app.commandFailure.empty()) {
        error = app.commandFailure;
        return false;
    }
    return true;
}

bool DrawBatchFrame(BatchRun& run, std::string& error)
{
    App& app = *run.app;
    app.notice.clear();
    RunFrame(app);
    if (!app.notice.empty()) {
        error = app.notice;
        return false;
    }
    return true;
}

int RunBatchCommand(const BatchCommand& command, std::FILE* out, std::FILE* err)
{
    // Everything that can be checked before the load is: a typo in the last step must not
    // cost the time of the first.
    std::vector<BatchStep> steps(command.steps.size());
    std::string error;
    for (size_t i = 0; i < steps.size(); ++i)
        if (!ParseBatchStep(steps[i], command.steps[i], error))
            return Fail(err, "--do " + Quoted(command.steps[i]) + ": " + error);
    SaveFormat format = SaveFormat::k3ds;
    if (!command.outPath.empty() && !SaveFormatOfPath(format, command.outPath))
        return Fail(err, command.outPath + ": the name must end in a format to write (" +
                             ExtensionsChosenByName() + ")");

    BatchRun run;
    BatchStart start;
    start.objectPath = command.inPath;
    start.progress = command.progress;
    if (!StartBatchRun(run, start, error))
        return Fail(err, error);
    App& app = *run.app;
    std::fputs("Before:\n", out);
    PrintObjectCounts(out, app.mesh);
    for (size_t i = 0; i < steps.size(); ++i)
        if (!RunBatchStep(run, steps[i], out, error))
            return Fail(err, "--do " + Quoted(command.steps[i]) + ": " + error);
    std::fputs("After:\n", out);
    PrintObjectCounts(out, app.mesh);
    std::fflush(out);
    if (command.outPath.empty())
        return 0;

    // The 3DS file holds the object as seen, computed for the view as it is now (as
    // "process save" does).
    std::span<const Vec3> seen;
    if (format == SaveFormat::k3ds && ComputeSeenObject(app))
        seen = {app.mesh.screenVertices.data(), app.mesh.vertexCount};
    const SaveResult saved = SaveToPath(command.outPath, format, {app.mesh, seen});
    if (!saved.Ok())
        return Fail(err, saved.text);
    return 0;
}

void ListCommands(std::FILE* out)
{
    for (uint16_t n : kMenuOrder) {
        const CommandText& c = GetCommandText(n);
        std::string window;
        const char* lastWhy = nullptr;
        for (const PointerNeed& need : kPointerNeeds) {
            if (need.command != n)
                continue;
            // Values refused for one reason are listed together, before the reason.
            const bool sameWhy = lastWhy && std::string_view(lastWhy) == need.why;
            if (lastWhy && !sameWhy)
                window += std::string(": ") + lastWhy + "; ";
            window += sameWhy ? ", " : "needs a window";
            if (need.values == PointerValues::kEveryButOff)
                window += " unless off";
            else if (need.values == PointerValues::kOnlyThisValue)
                window += (sameWhy ? "" : " at ") + CommandValueLabel(n, need.value);
            lastWhy = need.why;
        }
        if (lastWhy)
            window += std::string(": ") + lastWhy;
        const std::string heading =
            c.heading.empty() ? "" : " (or: " + std::string(c.heading) + ")";
        std::fprintf(out, "%s%s | %s | %s | %s\n", CommandLabel(n).c_str(), heading.c_str(),
                     ValuesText(n, true).c_str(), CommandKeysText(n).c_str(),
                     window.empty() ? "runs without a window" : window.c_str());
    }
}
