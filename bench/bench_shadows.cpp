// The cost of the shadows in a frame: RenderScene at the 1520 x 1008 view in "Spot light"
// without shadows, with the planar shadow ("display shadow") and with the three light
// shadow maps ("show RP shadows"), on a closed 70,000-face and a 1,000,000-face surface,
// turning one angle step per frame. Each benchmark reports the median frame in
// milliseconds as "median_ms" (wall clock) and, in its CPU column, the processor time of all
// threads per frame, which a busy machine disturbs less.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "base/random.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"
#include "render/frame_renderer.h"
#include "render/shadows.h"
#include "render/view_buffers.h"
#include "render/view_state.h"
#include "texture/lights.h"
#include "texture/texture_maps.h"

namespace {

constexpr int32_t kWidth = 1520, kHeight = 1008;

// A closed torus of rings x segments quads with a ripple, as in the frame benchmarks.
void MakeTorus(Mesh& mesh, int rings, int segments)
{
    std::vector<Vertex> v;
    std::vector<Face> f;
    for (int r = 0; r < rings; ++r) {
        const float a = 2.0f * float(M_PI) * float(r) / float(rings);
        for (int s = 0; s < segments; ++s) {
            const float b = 2.0f * float(M_PI) * float(s) / float(segments);
            const float tube = 0.35f + 0.03f * std::sin(7.0f * a) * std::sin(5.0f * b);
            const float ring = 1.0f + tube * std::cos(b);
            v.push_back({ring * std::cos(a), ring * std::sin(a), tube * std::sin(b)});
        }
    }
    auto at = [&](int r, int s) { return uint32_t((r % rings) * segments + (s % segments)); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            f.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1)});
            f.push_back({at(r, s), at(r + 1, s + 1), at(r, s + 1)});
        }
    NullProgress progress;
    ReplaceMesh(mesh, v, f, progress);
}

struct World {
    Random random;
    Mesh mesh;
    Lights lights;
    TextureMaps maps;
    ViewBuffers buffers;
    ViewState view;
    LightDepthImages images;
};

World& WorldFor(int kind)
{
    static std::unique_ptr<World> worlds[2];
    std::unique_ptr<World>& w = worlds[kind];
    if (!w) {
        w = std::make_unique<World>();
        InitLights(w->lights);
        InitTextureMaps(w->maps, w->random);
        ResizeViewBuffers(w->buffers, kWidth, kHeight);
        InitViewState(w->view, kWidth, kHeight);
        w->view.angleX = 40;
        if (kind == 0)
            MakeTorus(w->mesh, 250, 140);
        else
            MakeTorus(w->mesh, 1000, 500);
    }
    return *w;
}

// Arguments: mesh (0: 70,000 faces, 1: 1,000,000), shadow (0 none, 1 planar, 2 maps).
void BM_ShadowFrame(benchmark::State& state)
{
    World& w = WorldFor(int(state.range(0)));
    RenderSettings settings;
    settings.shadingMode = ShadingMode::kSpotLight;
    settings.displayShadow = state.range(1) == 1;
    settings.showRpShadows = state.range(1) == 2;
    settings.lightDepthImages = &w.images;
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
