// Frame times of the renderer: RenderScene at the 1520 x 1008 view of a 1920 x 1080 screen,
// every shading mode (0 to 21), turning one angle step per frame, on the built-in heart, a closed
// 70,000-face surface and a 1,000,000-face surface; UpdateViewTransform alone; and the floor
// (clearing the colour and depth buffers). Each benchmark reports the median frame in
// milliseconds as "median_ms".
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
#include "render/view_buffers.h"
#include "render/view_state.h"
#include "texture/fur.h"
#include "texture/lights.h"
#include "texture/texture_maps.h"

#if __has_include("tools/heart.h")
#include "tools/heart.h"
#define BENCH_HAVE_HEART 1
#endif

namespace {

constexpr int32_t kWidth = 1520, kHeight = 1008;

// A closed torus of rings x segments quads (two triangles each) with a ripple on its
// surface, so that faces face every way and overlap in depth as on real objects.
void MakeTorus(Mesh& mesh, int rings, int segments)
{
    std::vector<Vertex> v;
    std::vector<Face> f;
    v.reserve(size_t(rings) * size_t(segments));
    f.reserve(2 * size_t(rings) * size_t(segments));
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

enum MeshKind { kHeart, kSurface70k, kSurface1M };

struct World {
    Random random;
    Mesh mesh;
    Lights lights;
    TextureMaps maps;
    ViewBuffers buffers;
    ViewState view;
};

World& WorldFor(MeshKind kind)
{
    static std::unique_ptr<World> worlds[3];
    std::unique_ptr<World>& w = worlds[kind];
    if (!w) {
        w = std::make_unique<World>();
        InitLights(w->lights);
        InitTextureMaps(w->maps, w->random);
        ResizeViewBuffers(w->buffers, kWidth, kHeight);
        Random furRandom;  // the fur map restarts its generator: the heart's draws stay
        GenerateFurMap(w->buffers.furMap, furRandom);
        InitViewState(w->view, kWidth, kHeight);
        w->view.angleX = 40;
        if (kind == kSurface70k)
            MakeTorus(w->mesh, 250, 140);
        else if (kind == kSurface1M)
            MakeTorus(w->mesh, 1000, 500);
        else {
#ifdef BENCH_HAVE_HEART
            SplineCurve curve;
            NullProgress progress;
            MakeHeartObject(w->mesh, curve, w->random, progress);
            RebuildMeshData(w->mesh, DerivedArrays::kFresh, progress);
#else
            MakeTorus(w->mesh, 220, 98);  // 43,120 faces, standing in for the heart
#endif
        }
    }
    return *w;
}

template <class Frame>
void TimeFrames(benchmark::State& state, Frame&& frame)
{
    std::vector<double> ms;
    ms.reserve(4096);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
}

// Arguments: mesh kind, shading mode, worker count (0: the mode's own split; 1: one thread).
void BM_RenderScene(benchmark::State& state)
{
    World& w = WorldFor(MeshKind(state.range(0)));
    RenderSettings settings;
    settings.shadingMode = ShadingMode(state.range(1));
    settings.workerCount = int32_t(state.range(2));
    state.counters["faces"] = w.mesh.faceCount;
    TimeFrames(state, [&] {
        RenderScene(w.buffers, w.mesh, w.view, w.maps, w.lights, settings);
        w.view.angleY = (w.view.angleY + 1) & 0xFF;
    });
}

void BM_UpdateViewTransform(benchmark::State& state)
{
    World& w = WorldFor(kSurface1M);
    ViewTools tools;
    state.counters["faces"] = w.mesh.faceCount;
    TimeFrames(state, [&] {
        UpdateViewTransform(w.view, w.mesh, tools);
        w.view.angleY = (w.view.angleY + 1) & 0xFF;
    });
}

void BM_ClearFloor(benchmark::State& state)
{
    World& w = WorldFor(kHeart);
    const size_t pixels = size_t(kWidth) * size_t(kHeight);
    TimeFrames(state, [&] {
        std::fill(w.buffers.color.begin(), w.buffers.color.begin() + pixels, 0u);
        std::fill(w.buffers.depth.begin(), w.buffers.depth.begin() + pixels, kFarDepth);
        benchmark::ClobberMemory();
    });
}

void RenderArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"mesh", "mode", "workers"});
    for (int mesh : {kHeart, kSurface70k, kSurface1M})
        for (int mode = 0; mode < kShadingModeCount; ++mode)
            b->Args({mesh, mode, 0});
    // One thread against the split, to show what the split gains and what starting the
    // workers each frame costs.
    for (int mode = 0; mode < kShadingModeCount; ++mode)
        b->Args({kHeart, mode, 1});
}

}  // namespace

BENCHMARK(BM_ClearFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateViewTransform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderScene)->Apply(RenderArguments)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
