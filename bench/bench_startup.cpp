// Start-up and the frame driver's own work, headless at 1920 x 1080: the layout, buffers,
// menu and first object up to the first painted frame, one idle frame without the
// renderer's share, and a full menu redraw. The time from process start to the first
// frame on a real display is printed by `veskaro --timing FILE`.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/headless_platform.h"
#include "shell/app.h"
#include "shell/frame_driver.h"
#include "shell/startup.h"

namespace {

AppOptions StartFile()
{
    AppOptions options;
    options.startFile = std::string(VESKARO_DATA_DIR) + "/meshes/ply/bunny.ply";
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
        std::unique_ptr<App> app = Startup(platform, StartFile());
        RunFrame(*app);
        benchmark::DoNotOptimize(app->buffers.color.data());
        if (first < 0)
            first = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["first_ms"] = first;
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IdleFrameDriver(benchmark::State& state)
{
    HeadlessPlatform platform;
    std::unique_ptr<App> app = Startup(platform, {});
    for (auto _ : state)
        RunFrame(*app);
}
BENCHMARK(BM_IdleFrameDriver)->Unit(benchmark::kMillisecond);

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
