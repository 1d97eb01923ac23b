// The visibility passes on a 1,000,000-face torus with a 70,000-face torus inside its tube
// (the object the speed goal names), and on the 70,000-face torus alone: "remove inside
// faces" (512 face-index images) and "mark inside vertices" (1,452 depth images), on one
// worker per processor. One run each: a run of the large object takes seconds.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <string>

#include "base/tag_code.h"
#include "bench_meshes.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"
#include "render/visibility.h"

namespace {

// The torus of bench_meshes with another tube radius.
GeneratedMesh ThinTorus(uint32_t rows, uint32_t columns, float tube)
{
    GeneratedMesh m = Torus(rows, columns);
    for (uint32_t r = 0; r < rows; ++r) {
        const float a = 6.2831853f * float(r) / float(rows);
        for (uint32_t c = 0; c < columns; ++c) {
            const float b = 6.2831853f * float(c) / float(columns);
            const float ring = 1.0f + tube * std::cos(a);
            m.vertices[size_t(r) * columns + c] = {ring * std::cos(b), ring * std::sin(b),
                                                   tube * std::sin(a)};
        }
    }
    return m;
}

// 0: the large torus with the medium one inside its tube; 1: the medium torus alone.
const Mesh& Scene(int which)
{
    static Mesh scenes[2];
    Mesh& mesh = scenes[which];
    if (mesh.faceCount == 0) {
        GeneratedMesh g = MediumTorus();
        if (which == 0) {
            const GeneratedMesh inner = ThinTorus(175, 200, 0.1f);
            g = LargeTorus();
            const uint32_t base = uint32_t(g.vertices.size());
            g.vertices.insert(g.vertices.end(), inner.vertices.begin(), inner.vertices.end());
            for (Face f : inner.faces)
                g.faces.push_back({f.a + base, f.b + base, f.c + base});
        }
        NullProgress progress;
        ReplaceMesh(mesh, g.vertices, g.faces, progress);
    }
    return mesh;
}

// Processor seconds of the whole process (every worker): on a shared machine the wall time
// also counts the other programs' turns.
double ProcessSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           1e-6 * double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

const char* Name(int which) { return which == 0 ? "1M + 70k inside" : "70k"; }

void BM_RemoveInsideFaces(benchmark::State& state)
{
    const Mesh& mesh = Scene(int(state.range(0)));
    UnstoppedPass monitor;
    Block<uint8_t> visible;
    uint32_t seen = 0;
    const double start = ProcessSeconds();
    for (auto _ : state) {
        FindVisibleFaces(visible, mesh, InsideFaceOrientations(), tags::kMax, monitor);
        seen = 0;
        for (uint32_t f = 0; f < mesh.faceCount; ++f)
            seen += visible[f];
    }
    state.counters["processor_s"] = ProcessSeconds() - start;
    state.SetLabel(std::string(Name(int(state.range(0)))) + ": " +
                   std::to_string(mesh.faceCount - seen) + " of " + std::to_string(mesh.faceCount) +
                   " faces unseen");
}

void BM_MarkInsideVertices(benchmark::State& state)
{
    const Mesh& mesh = Scene(int(state.range(0)));
    UnstoppedPass monitor;
    InsideVertexMarks marks;
    const double start = ProcessSeconds();
    for (auto _ : state)
        FindInsideVertices(marks, mesh, std::nullopt, InsideVertexOrientations(), tags::kMax,
                           monitor);
    state.counters["processor_s"] = ProcessSeconds() - start;
    state.SetLabel(std::string(Name(int(state.range(0)))) + ": " +
                   std::to_string(marks.insideCount) + " of " + std::to_string(mesh.vertexCount) +
                   " vertices inside");
}

}  // namespace

BENCHMARK(BM_RemoveInsideFaces)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MarkInsideVertices)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
