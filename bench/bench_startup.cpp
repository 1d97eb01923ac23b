// Start-up and the frame driver, headless at 1920 x 1080: the layout, buffers, menu, first
// object, lights and maps up to the first painted frame (the heart, or a file); one frame
// of the heart in the start-up mode; a full menu redraw. The time from process start to the first
// frame on a real display is printed by `veskaro --timing FILE`.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/headless_platform.h"
#include "shell/app.h"
#include "shell/frame_driver.h"
#include "shell/startup.h"

namespace {

// Argument 0: the heart (the dialog cancelled); 1: the 43,368-face cycloidal gear from a
// 3DS file of the repository's test data.
AppOptions StartOptions(int64_t object)
{
    AppOptions options;
    if (object == 1)
        options.startFile = std::string(VESKARO_DATA_DIR) + "/meshes/3ds/cycloidal.3ds";
    return options;
}

// note: after the first iteration the block cache hands back the memory the previous App
// released, as a resize would; the first iteration pays the fresh-page cost of a new
// process (see the "first" counter).
void BM_StartupToFirstFrame(benchmark::State& state)
{
    HeadlessPlatform platform;
    double first = -1;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<App> app = Startup(platform, StartOptions(state.range(0)));
        RunFrame(*app);
        benchmark::DoNotOptimize(app->buffers.view.color.data());
        // A file that did not load gives the heart: measuring that under the file's name
        // would be a silent wrong figure.
        if (state.range(0) == 1 && app->mesh.faceCount != 43368) {
            state.SkipWithError("the start file did not load");
            break;
        }
        if (first < 0)
            first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count();
    }
    state.counters["first_ms"] = first;
}
BENCHMARK(BM_StartupToFirstFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HeartFrame(benchmark::State& state)
{
    HeadlessPlatform platform;
    std::unique_ptr<App> app = Startup(platform, {});
    for (auto _ : state)
        RunFrame(*app);
}
BENCHMARK(BM_HeartFrame)->Unit(benchmark::kMillisecond);

void BM_DrawWholeMenu(benchmark::State& state)
{
    HeadlessPlatform platform;
    std::unique_ptr<App> app = Startup(platform, {});
    for (auto _ : state)
        RedrawMenu(*app, true);
}
BENCHMARK(BM_DrawWholeMenu)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
