#pragma once
// The frames both renderer benchmarks draw: the objects (the built-in heart, a closed
// 70,000-face surface, a 1,000,000-face surface, or any mesh file), the 1520 x 1008 view of a
// 1920 x 1080 screen, and the records a frame reads. bench_render times our modes on them;
// bench_vs_llvmpipe draws the same frames with Mesa's llvmpipe beside them.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/random.h"
#include "formats/load_object.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"
#include "render/view_buffers.h"
#include "render/view_state.h"
#include "texture/fur.h"
#include "texture/lights.h"
#include "texture/texture_maps.h"
#include "tools/curves.h"
#include "tools/heart.h"

namespace bench {

inline constexpr int32_t kWidth = 1520, kHeight = 1008;

struct World {
    std::string name;
    Random random;
    Mesh mesh;
    Lights lights;
    TextureMaps maps;
    ViewBuffers buffers;
    ViewState view;
};

// A closed torus of rings x segments quads (two triangles each) with a ripple on its
// surface, so that faces face every way and overlap in depth as on real objects.
inline void MakeRippledTorus(Mesh& mesh, int rings, int segments)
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

inline std::unique_ptr<World> NewWorld(std::string name)
{
    auto w = std::make_unique<World>();
    w->name = std::move(name);
    InitLights(w->lights);
    InitTextureMaps(w->maps, w->random);
    ResizeViewBuffers(w->buffers, kWidth, kHeight);
    Random furRandom;  // the fur map restarts its generator: the heart's draws stay
    GenerateFurMap(w->buffers.furMap, furRandom);
    InitViewState(w->view, kWidth, kHeight);
    w->view.angleX = 40;
    return w;
}

// The three generated objects, by name: "heart", "blob70k", "blob1m".
inline std::unique_ptr<World> GeneratedWorld(const std::string& name)
{
    auto w = NewWorld(name);
    if (name == "blob70k") {
        MakeRippledTorus(w->mesh, 250, 140);
    } else if (name == "blob1m") {
        MakeRippledTorus(w->mesh, 1000, 500);
    } else {
        SplineCurve curve;
        NullProgress progress;
        MakeHeartObject(w->mesh, curve, w->random, progress);
        RebuildMeshData(w->mesh, DerivedArrays::kFresh, progress);
    }
    return w;
}

inline const char* const kGeneratedWorlds[] = {"heart", "blob70k", "blob1m"};

// A mesh file as the viewer loads it (fitted to the unit box, rebuilt). Null, with the
// reason on stderr, when the file cannot be used.
inline std::unique_ptr<World> FileWorld(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    auto w = NewWorld(slash == std::string::npos ? path : path.substr(slash + 1));
    NullProgress progress;
    const ReadStatus status = LoadObjectFile(w->mesh, path, progress);
    if (!status.Ok() || w->mesh.faceCount == 0) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(),
                     status.Ok() ? "the file holds no faces" : status.failure);
        return nullptr;
    }
    return w;
}

}  // namespace bench
