#pragma once
// Objects and a whole scene built in code for the renderer's tests.
#include <cmath>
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

namespace render_test {

// A closed cube, faces wound outwards.
inline void MakeCube(Mesh& mesh)
{
    const Vertex v[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                         {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const Face f[12] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                        {2, 3, 7}, {2, 7, 6}, {1, 2, 6}, {1, 6, 5}, {0, 4, 7}, {0, 7, 3}};
    NullProgress progress;
    ReplaceMesh(mesh, v, f, progress);
}

// A closed UV sphere of rings x segments quads (two triangles each), wound outwards.
inline void MakeSphere(Mesh& mesh, int rings, int segments)
{
    std::vector<Vertex> v;
    std::vector<Face> f;
    v.push_back({0, 0, 1});
    for (int r = 1; r < rings; ++r) {
        const float t = float(M_PI) * float(r) / float(rings);
        for (int s = 0; s < segments; ++s) {
            const float p = 2.0f * float(M_PI) * float(s) / float(segments);
            v.push_back({std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)});
        }
    }
    v.push_back({0, 0, -1});
    const uint32_t last = uint32_t(v.size() - 1);
    auto at = [&](int r, int s) { return uint32_t(1 + (r - 1) * segments + (s % segments)); };
    for (int s = 0; s < segments; ++s) {
        f.push_back({0, at(1, s), at(1, s + 1)});
        f.push_back({last, at(rings - 1, s + 1), at(rings - 1, s)});
        for (int r = 1; r < rings - 1; ++r) {
            f.push_back({at(r, s), at(r + 1, s), at(r + 1, s + 1)});
            f.push_back({at(r, s), at(r + 1, s + 1), at(r, s + 1)});
        }
    }
    NullProgress progress;
    ReplaceMesh(mesh, v, f, progress);
}

// Everything a frame needs, at the start-up state, for a width x height view.
struct Scene {
    Random random;
    Mesh mesh;
    Lights lights;
    TextureMaps maps;
    ViewBuffers buffers;
    ViewState view;
    RenderSettings settings;

    Scene(int32_t width, int32_t height)
    {
        InitLights(lights);
        InitTextureMaps(maps, random);
        ResizeViewBuffers(buffers, width, height);
        // The fur map restarts the generator for every layer: its own generator leaves the
        // scene's sequence (the heart's) as it was.
        Random furRandom;
        GenerateFurMap(buffers.furMap, furRandom);
        InitViewState(view, width, height);
    }
    FrameResult Render() { return RenderScene(buffers, mesh, view, maps, lights, settings); }
    std::vector<uint32_t> Pixels() const
    {
        return {buffers.color.begin(),
                buffers.color.begin() + size_t(buffers.width) * size_t(buffers.height)};
    }
};

}  // namespace render_test
