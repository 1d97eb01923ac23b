/*
 * Draws one picture from command-line arguments and writes it as a PNG. RunRenderCommand parses
 * the arguments into RenderOptions, then takes one of two paths: with commands,
 * RenderAfterCommands plays them in a batch run of the App; without, the mesh, maps, lights and
 * view are set up here and RenderScene is called directly. The helpers report failure through
 * their result, and the two run functions turn it into a printed message and exit status 1.
 */
#include "shell/render_command.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/random.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"
#include "render/frame_renderer.h"
#include "render/png_image.h"
#include "render/view_buffers.h"
#include "render/view_state.h"
#include "texture/fur.h"
#include "texture/lights.h"
#include "texture/texture_maps.h"

#include "formats/file_image.h"
#include "formats/load_object.h"
#include "shell/app.h"
#include "shell/batch_command.h"
#include "tools/heart.h"

namespace {

// A whole decimal integer in [lo, hi], nothing else in the text.
bool ParseInt(std::string_view text, int32_t lo, int32_t hi, int32_t& value)
{
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character that is no digit, so the end check refuses "12x"; a
    // number too large for int32_t comes back as an error in ec. value is untouched on failure.
    if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi)
        return false;
    value = v;
    return true;
}

bool ParseTurn(std::string_view text, uint8_t turn[3])
{
    for (int k = 0; k < 3; ++k) {
        // The first two numbers end at a comma, the third at the end of the text. "1,2,3,4"
        // therefore hands "3,4" to ParseInt, which refuses it; "1,2" fails for want of a second
        // comma.
        const size_t comma = k < 2 ? text.find(',') : text.size();
        if (comma == std::string_view::npos)
            return false;
        int32_t v = 0;
        if (!ParseInt(text.substr(0, comma), 0, 255, v))
            return false;
        // Written as it goes: when a later number is bad, the earlier angles are already in turn.
        turn[k] = uint8_t(v);
        text = k < 2 ? text.substr(comma + 1) : std::string_view{};
    }
    return true;
}

bool ParseSize(std::string_view text, int32_t& width, int32_t& height)
{
    const size_t x = text.find('x');
    int32_t w = 0, h = 0;
    // The text is split at the first x; a second one is left for ParseInt to refuse. "1520x1008"
    // passes as 190 * 8 and 126 * 8, "100x80" fails since 100 % 8 is 4.
    if (x == std::string_view::npos || !ParseInt(text.substr(0, x), 8, 8192, w) ||
        !ParseInt(text.substr(x + 1), 8, 8192, h) || w % 8 != 0 || h % 8 != 0)
        return false;
    width = w;
    height = h;
    return true;
}

bool ParseZoom(const char* text, float& zoom)
{
    char* end = nullptr;
    const float z = std::strtof(text, &end);
    // end == text means no number was found, a character left at end means trailing text such as
    // "2x". strtof also accepts "inf" and "nan", hence isfinite; zero is refused because a zoom of
    // 0 in RenderOptions stands for the default.
    if (end == text || *end != '\0' || !std::isfinite(z) || z <= 0.0f)
        return false;
    zoom = z;
    return true;
}

bool LoadRenderObject(Mesh& mesh, const RenderOptions& options, Random& random, std::string& error)
{
    NullProgress progress;
    if (options.objectPath.empty()) {
        SplineCurve curve;
        MakeHeartObject(mesh, curve, random, progress);
        // The heart goes through a rebuild here; the file branch relies on LoadObjectFile to leave
        // a mesh ready to draw.
        RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
        return true;
    }
    const ReadStatus status = LoadObjectFile(mesh, options.objectPath, progress);
    if (!status.Ok()) {
        error = status.failure;
        return false;
    }
    return true;
}

// The App's frame after the commands: the run starts with the options' view, every command
// runs with its frame, then one more frame is drawn and written.
int RenderAfterCommands(const RenderOptions& options, std::FILE* err, std::FILE* progress)
{
    std::string error;
    // The texts are all parsed before the run starts, so a mistyped last command is reported
    // before an object is loaded or an earlier command has run.
    std::vector<BatchStep> steps(options.commands.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!ParseBatchStep(steps[i], options.commands[i], error)) {
            std::fprintf(err, "veskaro: --do \"%s\": %s\n", options.commands[i].c_str(),
                         error.c_str());
            return 1;
        }
    }
    BatchRun run;
    BatchStart start;
    start.objectPath = options.objectPath;
    start.viewWidth = options.width;
    start.viewHeight = options.height;
    start.shadingMode = uint8_t(options.mode);
    std::copy(std::begin(options.turn), std::end(options.turn), start.turn);
    start.zoom = options.zoom;
    start.progress = progress;
    if (!StartBatchRun(run, start, error)) {
        std::fprintf(err, "veskaro: %s\n", error.c_str());
        return 1;
    }
    for (size_t i = 0; i < steps.size(); ++i) {
        if (!RunBatchStep(run, steps[i], err, error)) {
            std::fprintf(err, "veskaro: --do \"%s\": %s\n", options.commands[i].c_str(),
                         error.c_str());
            return 1;
        }
    }
    if (!DrawBatchFrame(run, error)) {
        std::fprintf(err, "veskaro: %s\n", error.c_str());
        return 1;
    }
    const ViewBuffers& view = run.app->buffers.view;
    if (!WritePngFile(options.outPath, view.color.data(), view.width, view.height, error)) {
        std::fprintf(err, "veskaro: %s: %s\n", options.outPath.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

bool ParseRenderOptions(RenderOptions& options, std::span<char* const> args, std::string& error)
{
    options = RenderOptions{};
    bool haveOut = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const bool hasValue = i + 1 < args.size();
        // The next argument counts as the value whatever it looks like: in "--mode --size" the
        // text "--size" goes to ParseInt and is refused there.
        auto needValue = [&]() {
            if (!hasValue)
                error = std::string(arg) + " needs a value";
            return hasValue;
        };
        if (arg == "--mode") {
            if (!needValue())
                return false;
            if (!ParseInt(args[++i], 0, 21, options.mode)) {
                error = "--mode takes a shading mode from 0 to 21";
                return false;
            }
        } else if (arg == "--size") {
            if (!needValue())
                return false;
            if (!ParseSize(args[++i], options.width, options.height)) {
                error = "--size takes WxH, both multiples of 8 from 8 to 8192";
                return false;
            }
        } else if (arg == "--turn") {
            if (!needValue())
                return false;
            if (!ParseTurn(args[++i], options.turn)) {
                error = "--turn takes three angles X,Y,Z from 0 to 255";
                return false;
            }
        } else if (arg == "--do") {
            if (!needValue())
                return false;
            // Repeats add up in order, while a repeated --mode, --size, --turn or --zoom replaces
            // the earlier value.
            options.commands.emplace_back(args[++i]);
        } else if (arg == "--zoom") {
            if (!needValue())
                return false;
            if (!ParseZoom(args[++i], options.zoom)) {
                error = "--zoom takes a positive number";
                return false;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" does not come here: it has one character and is taken as a file name.
            error = "unknown option " + std::string(arg);
            return false;
        } else if (!haveOut) {
            options.outPath = arg;
            haveOut = true;
        } else if (options.objectPath.empty()) {
            options.objectPath = arg;
        } else {
            error = "more than one object file given";
            return false;
        }
    }
    if (!haveOut) {
        error = "no output file given";
        return false;
    }
    return true;
}

int RunRenderCommand(std::span<char* const> args, std::FILE* err, std::FILE* progress)
{
    RenderOptions options;
    std::string error;
    if (!ParseRenderOptions(options, args, error)) {
        std::fprintf(err, "veskaro --render: %s\n", error.c_str());
        std::fprintf(err, "usage: veskaro --render OUT.png [--do COMMAND]... [--mode N] "
                          "[--size WxH] [--turn X,Y,Z] [--zoom Z] [FILE]\n");
        return 1;
    }
    if (!options.commands.empty())
        return RenderAfterCommands(options, err, progress);
    // One generator serves the heart, the texture maps and the fur in turn, so moving one of these
    // steps can change the random numbers the later ones get.
    Random random;
    Mesh mesh;
    if (!LoadRenderObject(mesh, options, random, error)) {
        std::fprintf(err, "veskaro: %s: %s\n",
                     options.objectPath.empty() ? "built-in heart" : options.objectPath.c_str(),
                     error.c_str());
        return 1;
    }

    // The start-up order of the window: lights and light maps, then the texture maps.
    Lights lights;
    InitLights(lights);
    TextureMaps maps;
    InitTextureMaps(maps, random);
    ViewBuffers buffers;
    ResizeViewBuffers(buffers, options.width, options.height);
    GenerateFurMap(buffers.furMap, random);
    ViewState view;
    InitViewState(view, options.width, options.height);
    // Must follow InitViewState, which sets the view up; a zoom of 0 keeps the value it chose.
    if (options.zoom > 0.0f)
        view.zoom = options.zoom;
    view.angleX = options.turn[0];
    view.angleY = options.turn[1];
    view.angleZ = options.turn[2];

    RenderSettings settings;
    settings.shadingMode = ShadingModeFromNumber(options.mode);
    // When the renderer refuses the layers, the command stops before the PNG is written.
    if (RenderScene(buffers, mesh, view, maps, lights, settings).layersRefused) {
        std::fprintf(err, "veskaro: the view has too many surface layers for depth peeling\n");
        return 1;
    }

    if (!WritePngFile(options.outPath, buffers.color.data(), buffers.width, buffers.height,
                      error)) {
        std::fprintf(err, "veskaro: %s: %s\n", options.outPath.c_str(), error.c_str());
        return 1;
    }
    return 0;
}
