// Mesh rebuild and its steps on generated closed surfaces of 70,000 and 1,000,000 faces and
// on the 1,000,000-face surface as a soup of separate triangles. Every figure is the time
// of a second run on the same mesh, so blocks are reused as they are in the program.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_meshes.h"
#include "mesh/chunks.h"
#include "mesh/edges.h"
#include "mesh/mesh.h"
#include "mesh/normals.h"
#include "mesh/rebuild.h"
#include "mesh/vertex_cleanup.h"

namespace {

const GeneratedMesh& Surface(int which)
{
    static const GeneratedMesh medium = MediumTorus();
    static const GeneratedMesh large = LargeTorus();
    static const GeneratedMesh soup = Soup(large);
    static const GeneratedMesh mediumSoup = Soup(medium);
    const GeneratedMesh* all[] = {&medium, &large, &soup, &mediumSoup};
    return *all[which];
}

const char* Name(int which)
{
    const char* names[] = {"70k", "1M", "1M soup", "70k soup"};
    return names[which];
}

// A rebuilt mesh, ready for one step to be measured on it.
void Prepare(Mesh& mesh, int which)
{
    NullProgress progress;
    InstallGenerated(mesh, Surface(which));
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
}

void BM_RebuildMeshData(benchmark::State& state)
{
    const int which = int(state.range(0));
    Mesh mesh;
    NullProgress progress;
    size_t freshBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InstallGenerated(mesh, Surface(which));  // as a loader leaves it
        const size_t fresh = block_service::FreshBytes();
        state.ResumeTiming();
        RebuildMeshData(mesh, DerivedArrays::kReallocate, progress);
        freshBytes = block_service::FreshBytes() - fresh;
    }
    state.SetLabel(std::string(Name(which)) +
                   ", fresh memory in the last run: " + std::to_string(freshBytes >> 20) + " MiB");
}

void BM_RemoveUnusedVertices(benchmark::State& state)
{
    // One unused vertex at the front: every index must be renumbered, the full path.
    const int which = int(state.range(0));
    const GeneratedMesh& g = Surface(which);
    GeneratedMesh shifted;
    shifted.vertices.push_back({0, 0, 0});
    shifted.vertices.insert(shifted.vertices.end(), g.vertices.begin(), g.vertices.end());
    for (Face f : g.faces)
        shifted.faces.push_back({f.a + 1, f.b + 1, f.c + 1});
    Mesh mesh;
    NullProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        InstallGenerated(mesh, shifted);
        state.ResumeTiming();
        RemoveUnusedVertices(mesh, progress);
    }
    state.SetLabel(Name(which));
}

void BM_Normals(benchmark::State& state)
{
    Mesh mesh;
    Prepare(mesh, int(state.range(0)));
    NullProgress progress;
    for (auto _ : state) {
        ComputeFaceNormals(mesh, progress);
        ComputeVertexNormals(mesh);
    }
    state.SetLabel(Name(int(state.range(0))));
}

void BM_DetectChunks(benchmark::State& state)
{
    Mesh mesh;
    Prepare(mesh, int(state.range(0)));
    NullProgress progress;
    // The labelling alone, as the rebuild runs it (its clean-up steps are measured apart).
    for (auto _ : state) {
        ChunkDetection d = DetectChunksOfCleanMesh(mesh, ChunkWork::kLabel, progress);
        benchmark::DoNotOptimize(d.chunkCount);
    }
    state.SetLabel(Name(int(state.range(0))));
}

void BM_SortFacesByChunk(benchmark::State& state)
{
    const int which = int(state.range(0));
    Mesh mesh;
    Prepare(mesh, which);
    // Give the measured sort real work: labels as detection leaves them, before sorting.
    NullProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        InstallGenerated(mesh, Surface(which));
        ChunkDetection d = DetectChunks(mesh, ChunkWork::kLabel, progress);
        mesh.faceChunk = std::move(d.faceChunk);
        mesh.chunkCount = d.chunkCount;
        if (mesh.chunkCount == 1)
            mesh.chunkCount = 2;  // a single chunk is never sorted; measure the sort itself
        state.ResumeTiming();
        SortFacesByChunk(mesh);
    }
    state.SetLabel(Name(which));
}

void BM_BuildEdges(benchmark::State& state)
{
    Mesh mesh;
    Prepare(mesh, int(state.range(0)));
    NullProgress progress;
    for (auto _ : state)
        BuildEdges(mesh, progress);
    state.SetLabel(Name(int(state.range(0))));
}

void BM_OptimizeChunks(benchmark::State& state)
{
    const int which = int(state.range(0));
    Mesh mesh;
    NullProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        Prepare(mesh, which);
        state.ResumeTiming();
        OptimizeChunks(mesh, progress);
    }
    state.SetLabel(Name(which));
}

// The soup seen from the front, zoomed so that all of it lies in the rectangle, which
// covers the whole 1520 x 1008 view; the tolerances are the command's defaults
// (4 pixels, normal tolerance 0), or a welding setting (d = 5).
void BM_MergeVertices(benchmark::State& state)
{
    const bool welding = state.range(0) != 0;
    Mesh mesh;
    NullProgress progress;
    MergeOptions options;
    options.tolerance = 4;
    const float c = welding ? float(5u << 10) * 0.000002f : 0.0f;
    options.normalTolerance = {c, c, c};
    options.x1 = 0, options.y1 = 0, options.x2 = 1520, options.y2 = 1008;
    uint32_t vertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        InstallGenerated(mesh, Surface(2));
        RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
        for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
            mesh.screenVertices[v] = mesh.vertices[v] * 360.0f + Vec3{760, 504, 0};
            mesh.viewVertexNormals[v] = mesh.vertexNormals[v];
        }
        vertices = mesh.vertexCount;
        state.ResumeTiming();
        MergeVertices(mesh, options, progress);
    }
    state.SetLabel(std::to_string(vertices) + " -> " + std::to_string(mesh.vertexCount) +
                   " vertices" + (welding ? " (d = 5)" : " (defaults)"));
}

// note: the iteration count is fixed. Steps measured between paused set-ups are short,
// and the library's own search for an iteration count would repeat the set-up endlessly.
void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(0)
        ->Arg(1)
        ->Arg(2)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(5)
        ->DisplayAggregatesOnly(true)
        ->UseRealTime();
}

// Sorting chunks only does something when there are several chunks: the soups.
void Soups(benchmark::internal::Benchmark* b)
{
    b->Arg(3)
        ->Arg(2)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(5)
        ->DisplayAggregatesOnly(true)
        ->UseRealTime();
}

}  // namespace

BENCHMARK(BM_RebuildMeshData)->Apply(Sizes);
BENCHMARK(BM_RemoveUnusedVertices)->Apply(Sizes);
BENCHMARK(BM_Normals)->Apply(Sizes);
BENCHMARK(BM_DetectChunks)->Apply(Sizes);
BENCHMARK(BM_SortFacesByChunk)->Apply(Sizes);
BENCHMARK(BM_BuildEdges)->Apply(Sizes);
BENCHMARK(BM_OptimizeChunks)->Apply(Soups);
BENCHMARK(BM_MergeVertices)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true)
    ->UseRealTime();

BENCHMARK_MAIN();
