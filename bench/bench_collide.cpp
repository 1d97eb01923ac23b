// "mark intersected edges" and its search: two interpenetrating tori of 500,000 faces each
// (linked like two chain links), one closed torus of 1,000,000 faces (no collisions: every
// edge is searched to the end), a real file with long thin faces, and the sweep that the grid
// search replaced, on small meshes only (it is quadratic).
#include <benchmark/benchmark.h>

#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "bench_meshes.h"
#include "formats/load_object.h"
#include "mesh/collided_edges.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"

namespace {

void Prepare(Mesh& mesh, const GeneratedMesh& g)
{
    NullProgress progress;
    InstallGenerated(mesh, g);
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
}

void Report(benchmark::State& state, const Mesh& mesh, uint32_t hits)
{
    state.SetLabel(std::to_string(mesh.faceCount) + " faces, " + std::to_string(mesh.edgeCount) +
                   " edges, " + std::to_string(hits) + " collided");
}

void MarkOn(benchmark::State& state, Mesh& mesh)
{
    NullProgress progress;
    // A first run outside the timing: the program's blocks come back from the cache on
    // every later run, as they do when the command is chosen again.
    uint32_t hits = CollidedEdgePass(mesh, CollisionMode::kMark, progress).collidedEdges;
    // The processor time of every thread of the process: on a shared machine the wall time
    // also counts the waits for the processors.
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state)
        hits = CollidedEdgePass(mesh, CollisionMode::kMark, progress).collidedEdges;
    state.counters["all_threads_cpu_ms"] = benchmark::Counter(
        1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC / double(state.iterations()));
    Report(state, mesh, hits);
}

void BM_MarkLinkedTori(benchmark::State& state)
{
    // 2 x rows x columns x 2 faces: 250 x 1000 gives two tori of 500,000 faces.
    Mesh mesh;
    Prepare(mesh, LinkedTori(uint32_t(state.range(0)), uint32_t(state.range(1))));
    MarkOn(state, mesh);
}

void BM_MarkClosedTorus(benchmark::State& state)
{
    Mesh mesh;
    Prepare(mesh, Torus(uint32_t(state.range(0)), uint32_t(state.range(1))));
    MarkOn(state, mesh);
}

void BM_MarkCycloidalFile(benchmark::State& state)
{
    Mesh mesh;
    NullProgress progress;
    if (!LoadObjectFile(mesh, VESKARO_DATA_DIR "/meshes/3ds/cycloidal.3ds", progress).Ok()) {
        state.SkipWithError("tests/data/meshes/3ds/cycloidal.3ds cannot be read");
        return;
    }
    MarkOn(state, mesh);
}

void BM_SweepReference(benchmark::State& state)
{
    Mesh mesh;
    Prepare(mesh, LinkedTori(uint32_t(state.range(0)), uint32_t(state.range(1))));
    std::vector<uint32_t> hits(mesh.edgeCount);
    uint32_t count = 0;
    for (auto _ : state)
        count = FindFirstHitsBySweep(hits.data(), mesh);
    Report(state, mesh, count);
}

}  // namespace

BENCHMARK(BM_MarkLinkedTori)
    ->Args({25, 100})
    ->Args({50, 200})
    ->Args({250, 1000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkClosedTorus)->Args({175, 200})->Args({500, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MarkCycloidalFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SweepReference)->Args({25, 100})->Args({50, 200})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
