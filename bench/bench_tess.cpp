// The midpoint split, the crack repair and the optimisations on the generated closed
// torus of 1,000,000 faces. Every figure is the time of a run on a freshly prepared mesh,
// with blocks reused as they are in the program.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_meshes.h"
#include "mesh/cracks.h"
#include "mesh/mesh.h"
#include "mesh/optimize.h"
#include "mesh/rebuild.h"
#include "mesh/tessellate.h"

namespace {

const GeneratedMesh& Large()
{
    static const GeneratedMesh large = LargeTorus();
    return large;
}

void Prepare(Mesh& mesh)
{
    NullProgress progress;
    InstallGenerated(mesh, Large());
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
}

void Install(Mesh& mesh, TessellationResult& r)
{
    mesh.vertices = std::move(r.vertices);
    mesh.faces = std::move(r.faces);
    mesh.vertexCount = r.vertexCount;
    mesh.faceCount = r.faceCount;
}

// The band |x| < 0.1 of the torus seen from the front (zoom 1, centre 0): about a tenth of
// the faces, with junctions along both rims.
TessellationChoice Band()
{
    TessellationChoice c;
    c.wholeObject = false;
    const float area[4] = {-0.1f, -2.0f, 0.1f, 2.0f};
    std::copy(area, area + 4, c.area);
    return c;
}

// The split alone: 1,000,000 faces to 4,000,000.
void BM_TessellateSplit(benchmark::State& state)
{
    Mesh mesh;
    Prepare(mesh);
    uint32_t faces = 0;
    for (auto _ : state) {
        TessellationResult r = TessellateMidpoints(mesh, {});
        faces = r.faceCount;
    }
    state.SetLabel("1M -> " + std::to_string(faces) + " faces");
}

// "tesselate selected part" on the whole object: the split, the installation and the
// rebuild.
void BM_TesselateCommand(benchmark::State& state)
{
    Mesh mesh;
    NullProgress progress;
    for (auto _ : state) {
        state.PauseTiming();
        Prepare(mesh);
        state.ResumeTiming();
        TessellationResult r = TessellateMidpoints(mesh, {});
        Install(mesh, r);
        RebuildMeshData(mesh, DerivedArrays::kReallocate, progress);
    }
    state.SetLabel("1M -> " + std::to_string(mesh.faceCount) + " faces, with the rebuild");
}

// The crack repair after a band was split and rebuilt.
void BM_RemoveCracksAfterBand(benchmark::State& state)
{
    Mesh mesh;
    NullProgress progress;
    uint32_t added = 0, faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Prepare(mesh);
        TessellationResult r = TessellateMidpoints(mesh, Band());
        Install(mesh, r);
        RebuildMeshData(mesh, DerivedArrays::kReallocate, progress);
        faces = mesh.faceCount;
        state.ResumeTiming();
        added = RemoveCracks(mesh, progress);
    }
    state.SetLabel(std::to_string(faces) + " faces, " + std::to_string(added) + " added");
}

void BM_OptimizeMesh(benchmark::State& state)
{
    const auto kind = OptimizationKind(state.range(0));
    const char* names[] = {"fill holes", "deform geometry", "decrease shortest edge",
                           "remove clenched"};
    Mesh mesh;
    for (auto _ : state) {
        state.PauseTiming();
        Prepare(mesh);
        state.ResumeTiming();
        OptimizeMesh(mesh, kind, false, 0);
    }
    state.SetLabel(std::string(names[state.range(0)]) + ", 1M faces");
}

void Runs(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(3)
        ->DisplayAggregatesOnly(true)
        ->UseRealTime();
}

}  // namespace

BENCHMARK(BM_TessellateSplit)->Apply(Runs);
BENCHMARK(BM_TesselateCommand)->Apply(Runs);
BENCHMARK(BM_RemoveCracksAfterBand)->Apply(Runs);
BENCHMARK(BM_OptimizeMesh)->DenseRange(0, 3)->Apply(Runs);
BENCHMARK_MAIN();
