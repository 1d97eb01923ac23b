// Frame times of the renderer: RenderScene at the 1520 x 1008 view of a 1920 x 1080 screen,
// every shading mode, turning one angle step per frame, on the built-in heart, a closed
// 70,000-face surface, a 1,000,000-face surface and any mesh files named on the command line
// (bench_render [benchmark flags] [mesh files]); UpdateViewTransform alone; and the floor
// (clearing the colour and depth buffers). Each benchmark reports the median frame in
// milliseconds as "median_ms" and the fresh memory its timed frames took ("fresh_bytes",
// which stays 0 when frames do not allocate once warm).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/block.h"
#include "render/frame_renderer.h"
#include "render/shading_modes.h"
#include "render_world.h"

namespace {

using bench::World;

template <class Frame>
void TimeFrames(benchmark::State& state, Frame&& frame)
{
    std::vector<double> ms;
    ms.reserve(4096);
    frame();  // warm: buffers and caches sized by the first frame
    const size_t freshBefore = block_service::FreshBytes();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    state.counters["fresh_bytes"] = double(block_service::FreshBytes() - freshBefore);
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
}

// One frame of `mode` per iteration; workers 0: the mode's own split, 1: one thread.
void RenderFrames(benchmark::State& state, World* w, ShadingMode mode, int32_t workers)
{
    RenderSettings settings;
    settings.shadingMode = mode;
    settings.workerCount = workers;
    state.counters["faces"] = w->mesh.faceCount;
    TimeFrames(state, [&] {
        RenderScene(w->buffers, w->mesh, w->view, w->maps, w->lights, settings);
        w->view.angleY = (w->view.angleY + 1) & 0xFF;
    });
}

void UpdateViewTransformFrames(benchmark::State& state, World* w)
{
    ViewTools tools;
    state.counters["faces"] = w->mesh.faceCount;
    TimeFrames(state, [&] {
        UpdateViewTransform(w->view, w->mesh, tools);
        w->view.angleY = (w->view.angleY + 1) & 0xFF;
    });
}

void ClearFloor(benchmark::State& state, World* w)
{
    const size_t pixels = size_t(bench::kWidth) * size_t(bench::kHeight);
    TimeFrames(state, [&] {
        std::fill(w->buffers.color.begin(), w->buffers.color.begin() + pixels, 0u);
        std::fill(w->buffers.depth.begin(), w->buffers.depth.begin() + pixels, kFarDepth);
        benchmark::ClobberMemory();
    });
}

void RegisterWorld(World* w, bool withOneThread)
{
    for (int32_t mode = 0; mode < kShadingModeCount; ++mode) {
        const std::string name =
            "BM_RenderScene/" + w->name + "/mode:" + std::to_string(mode) + "/workers:0";
        benchmark::RegisterBenchmark(name.c_str(), RenderFrames, w, ShadingMode(mode), 0)
            ->Unit(benchmark::kMillisecond);
    }
    // One thread against the split, to show what the split gains and what starting the
    // workers each frame costs.
    if (withOneThread)
        for (int32_t mode = 0; mode < kShadingModeCount; ++mode) {
            const std::string name =
                "BM_RenderScene/" + w->name + "/mode:" + std::to_string(mode) + "/workers:1";
            benchmark::RegisterBenchmark(name.c_str(), RenderFrames, w, ShadingMode(mode), 1)
                ->Unit(benchmark::kMillisecond);
        }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // What the benchmark library left are mesh files to draw.
    std::vector<std::unique_ptr<World>> worlds;
    for (const char* name : bench::kGeneratedWorlds)
        worlds.push_back(bench::GeneratedWorld(name));
    for (int i = 1; i < argc; ++i) {
        std::unique_ptr<World> w = bench::FileWorld(argv[i]);
        if (!w)
            return 1;
        worlds.push_back(std::move(w));
    }
    benchmark::RegisterBenchmark("BM_ClearFloor", ClearFloor, worlds[0].get())
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_UpdateViewTransform/blob1m", UpdateViewTransformFrames,
                                 worlds[2].get())
        ->Unit(benchmark::kMillisecond);
    for (size_t i = 0; i < worlds.size(); ++i)
        RegisterWorld(worlds[i].get(), i == 0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
