// The cost of the shadows in a frame: RenderScene at the 1520 x 1008 view in "Spot light"
// without shadows, with the planar shadow ("display shadow") and with the three light
// shadow maps ("show RP shadows"), on a closed 70,000-face and a 1,000,000-face surface,
// turning one angle step per frame. Each benchmark reports the median frame in
// milliseconds as "median_ms" (wall clock) and, in its CPU column, the processor time of all
// threads per frame, which a busy machine disturbs less.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "render/frame_renderer.h"
#include "render/shadows.h"
#include "render_world.h"

namespace {

// The objects of the frame benchmarks (bench/render_world.h), each with its shadow maps.
struct ShadowWorld {
    std::unique_ptr<bench::World> world;
    LightDepthImages images;
};

ShadowWorld& WorldFor(int kind)
{
    static ShadowWorld worlds[2];
    ShadowWorld& w = worlds[kind];
    if (!w.world)
        w.world = bench::GeneratedWorld(kind == 0 ? "blob70k" : "blob1m");
    return w;
}

// Arguments: mesh (0: 70,000 faces, 1: 1,000,000), shadow (0 none, 1 planar, 2 maps).
void BM_ShadowFrame(benchmark::State& state)
{
    ShadowWorld& shadowWorld = WorldFor(int(state.range(0)));
    bench::World& w = *shadowWorld.world;
    RenderSettings settings;
    settings.shadingMode = ShadingMode::kSpotLight;
    settings.displayShadow = state.range(1) == 1;
    settings.showRpShadows = state.range(1) == 2;
    settings.lightDepthImages = &shadowWorld.images;
    state.counters["faces"] = w.mesh.faceCount;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RenderScene(w.buffers, w.mesh, w.view, w.maps, w.lights, settings);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        w.view.angleY = (w.view.angleY + 1) & 0xFF;
    }
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
}

}  // namespace

BENCHMARK(BM_ShadowFrame)
    ->ArgNames({"mesh", "shadow"})
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
