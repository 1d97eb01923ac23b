// The command line: picks the mode, builds the platform and runs it.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/os.h"
#include "shell/batch_command.h"
#include "shell/frame_driver.h"
#include "shell/info_command.h"
#include "shell/render_command.h"
#include "shell/startup.h"
#include "shell/viewer_command.h"
#ifdef VESKARO_HAVE_SDL
#include "platform/sdl_platform.h"
#endif

namespace {

// Exit status when there is no display: scripts/run then renders to a file instead.
constexpr int kNoDisplayStatus = 3;

// The headless modes show how far a long pass is only to a person watching: in a pipe or a
// log the progress lines would bury the one line an error leaves.
std::FILE* ProgressStream() { return os::IsTerminal(stderr) ? stderr : nullptr; }

int RunViewer(int argc, char** argv)
{
    const uint64_t start = os::MonotonicMicros();
    ViewerCommand command = ParseViewerCommand(argc, argv);
    switch (command.action) {
    case ViewerCommand::Action::kHelp: PrintUsage(stdout); return 0;
    case ViewerCommand::Action::kVersion: std::printf("veskaro %s\n", VESKARO_VERSION); return 0;
    case ViewerCommand::Action::kError:
        std::fprintf(stderr, "veskaro: %s\n", command.error.c_str());
        PrintUsage(stderr);
        return 2;
    case ViewerCommand::Action::kListCommands: ListCommands(stdout); return 0;
    case ViewerCommand::Action::kBatch:
        return RunBatchCommand({std::move(command.steps), *command.options.startFile,
                                std::move(command.outPath), ProgressStream()},
                               stdout, stderr);
    case ViewerCommand::Action::kRun: break;
    }
#ifdef VESKARO_HAVE_SDL
    std::unique_ptr<SdlPlatform> window = SdlPlatform::Create();
    if (!window) {
        std::fprintf(stderr, "veskaro: no display to open the window on (try --render)\n");
        return kNoDisplayStatus;
    }
    command.options.startMicros = start;
    std::unique_ptr<App> app = Startup(*window, std::move(command.options));
    return MainLoop(*app);
#else
    (void)start;
    std::fprintf(stderr, "veskaro: built without a window (try --render)\n");
    return kNoDisplayStatus;
#endif
}

}  // namespace

int main(int argc, char** argv)
{
    // The headless modes are chosen by the first argument and take the whole command line.
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "--info") {
        if (argc != 3) {
            std::fprintf(stderr, "veskaro: --info needs one file\n");
            return 1;
        }
        return RunInfoCommand(argv[2], stdout, stderr);
    }
    if (mode == "--render")
        return RunRenderCommand({argv + 2, size_t(argc - 2)}, stderr, ProgressStream());
    return RunViewer(argc, argv);
}
