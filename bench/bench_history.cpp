// The undo history on the generated closed torus of 1,000,000 faces (500,000 vertices):
// recording a step of each kind of change, undoing one with the rederive, and the bytes
// that ten small steps hold on a torus of 1,000,000 vertices.
//
// A record is measured in two regimes. "growing": the history only grows, as in a session
// that has not reached the cap, so its new slabs come from the block cache when it holds
// released blocks (here it does: the rebuilds of the set-up fill it) and are fresh memory
// otherwise. "reused": each record first drops the redo step recorded before it (undo,
// then the same change again), so its pages go into slots that are already mapped, as at
// the cap, where the oldest steps make room. The first benchmark copies the whole object
// into fresh memory, as a step that changes everything does while nothing is cached.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench_meshes.h"
#include "mesh/mesh.h"
#include "mesh/mesh_history.h"
#include "mesh/rebuild.h"

namespace {

enum Change : int { kMoveRun, kMoveBand, kMoveAll, kDeleteRows, kChangeCount };
const char* const kChangeNames[kChangeCount] = {
    "1% of the vertices in one run",
    "1% of the vertices in a band (runs of 1% of every row)",
    "every vertex",
    "two rows of faces deleted (faces and vertices shift)",
};

struct Snapshot {
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
};

Snapshot Capture(const Mesh& mesh)
{
    return {{mesh.vertices.data(), mesh.vertices.data() + mesh.vertexCount},
            {mesh.faces.data(), mesh.faces.data() + mesh.faceCount}};
}

// Writes the arrays into the mesh's blocks, which are large enough for both states.
void Put(Mesh& mesh, const Snapshot& s)
{
    mesh.vertexCount = uint32_t(s.vertices.size());
    mesh.faceCount = uint32_t(s.faces.size());
    std::memcpy(mesh.vertices.data(), s.vertices.data(), s.vertices.size() * sizeof(Vertex));
    std::memcpy(mesh.faces.data(), s.faces.data(), s.faces.size() * sizeof(Face));
}

// Moves 1% of the vertices of a rows x columns torus: one run of indices (a chunk's range),
// or a band of columns, which is 1% of every row. `which` picks a different place.
void MovePart(Snapshot& s, uint32_t rows, uint32_t columns, bool band, uint32_t which)
{
    const uint32_t count = rows * columns / 100;
    if (!band) {
        const uint32_t first = (which * 9 + 1) * (rows * columns / 100) % (rows * columns - count);
        for (uint32_t v = first; v < first + count; ++v)
            s.vertices[v].z += 0.001f;
        return;
    }
    const uint32_t width = columns / 100, first = (which * 7 + 3) * width % (columns - width);
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = first; c < first + width; ++c)
            s.vertices[r * columns + c].z += 0.001f;
}

// The rebuilt 1,000,000-face torus before and after a change of the given kind.
struct ChangePair {
    Snapshot before, after;
    MeshParts touched;
};

ChangePair MakeChange(Mesh& mesh, Change change)
{
    NullProgress progress;
    InstallGenerated(mesh, LargeTorus());
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    ChangePair pair{Capture(mesh), {}, MeshParts::kVertices};
    pair.after = pair.before;
    switch (change) {
    case kMoveRun:
    case kMoveBand: MovePart(pair.after, 500, 1000, change == kMoveBand, 0); break;
    case kMoveAll:
        for (Vertex& v : pair.after.vertices)
            v = v * 0.999f;
        break;
    default: {
        // The faces of two neighbouring rows: the vertices between them fall out, so the
        // rebuild renumbers every later vertex and shifts every later face.
        const uint32_t firstFace = 100 * 2000;
        for (uint32_t f = firstFace; f < firstFace + 2 * 2000; ++f)
            mesh.faces[f] = kDeletedFace;
        RebuildMeshData(mesh, DerivedArrays::kReallocate, progress);
        pair.after = Capture(mesh);
        pair.touched = MeshParts::kAll;
        InstallGenerated(mesh, LargeTorus());
        RebuildMeshData(mesh, DerivedArrays::kReallocate, progress);
    }
    }
    return pair;
}

std::string Megabytes(uint64_t bytes) { return std::to_string((bytes + (1 << 19)) >> 20) + " MiB"; }

// Runs first, before any block was released: the base state of the 1,000,000-face torus
// (a copy of every vertex and face, as a step that changes them all) into fresh slabs.
void BM_FreshBase(benchmark::State& state)
{
    Mesh mesh;
    InstallGenerated(mesh, LargeTorus());
    size_t fresh = 0;
    for (auto _ : state) {
        const size_t freshBefore = block_service::FreshBytes();
        MeshHistory history;
        ResetHistory(history, mesh);
        fresh = block_service::FreshBytes() - freshBefore;
    }
    state.counters["fresh_MiB"] = double(fresh) / (1 << 20);
    state.SetLabel("the base state of 1,000,000 faces into fresh memory");
}

void BM_RecordStep(benchmark::State& state)
{
    const auto change = Change(state.range(0));
    const bool reused = state.range(1) != 0;
    const auto pageElements = uint32_t(state.range(2));
    Mesh mesh;
    const ChangePair pair = MakeChange(mesh, change);
    MeshHistory history;
    ResetHistory(history, mesh, {UINT64_MAX, pageElements});
    if (reused) {
        Put(mesh, pair.after);
        RecordStep(history, mesh, "change", pair.touched);
    }
    size_t fresh = 0;
    bool atAfter = false;
    for (auto _ : state) {
        state.PauseTiming();
        if (reused)
            UndoStep(history, mesh);  // the record drops the step undone here
        Put(mesh, atAfter ? pair.before : pair.after);
        atAfter = !reused && !atAfter;
        const size_t freshBefore = block_service::FreshBytes();
        state.ResumeTiming();
        RecordStep(history, mesh, "change", pair.touched);
        state.PauseTiming();
        fresh += block_service::FreshBytes() - freshBefore;
        state.ResumeTiming();
    }
    // Counters, not the label: they survive the aggregation of the repetitions.
    state.counters["fresh_MiB"] = double(fresh) / double(state.iterations()) / (1 << 20);
    state.counters["held_MiB"] = double(HistoryBytes(history)) / (1 << 20);
    state.SetLabel(std::string(kChangeNames[change]) + (reused ? ", reused" : ", growing") +
                   ", pages of " + std::to_string(pageElements));
}

// Undo of the change: the restore alone, or with the rederive that brings the derived
// arrays up to date (what the program does on Ctrl+Z).
void BM_UndoStep(benchmark::State& state)
{
    const auto change = Change(state.range(0));
    const bool rederive = state.range(1) != 0;
    Mesh mesh;
    NullProgress progress;
    const ChangePair pair = MakeChange(mesh, change);
    MeshHistory history;
    ResetHistory(history, mesh);
    Put(mesh, pair.after);
    RecordStep(history, mesh, "change", pair.touched);
    RederiveMeshData(mesh, DerivedArrays::kReallocate, progress);
    for (auto _ : state) {
        UndoStep(history, mesh);
        if (rederive)
            RederiveMeshData(mesh, DerivedArrays::kFresh, progress);
        state.PauseTiming();
        RedoStep(history, mesh);
        RederiveMeshData(mesh, DerivedArrays::kFresh, progress);
        state.ResumeTiming();
    }
    state.SetLabel(std::string(kChangeNames[change]) + (rederive ? ", with the rederive" : ""));
}

// For comparison with the undo: the full rebuild of the same rebuilt mesh.
void BM_RederiveVersusRebuild(benchmark::State& state)
{
    const bool rebuild = state.range(0) != 0;
    Mesh mesh;
    NullProgress progress;
    InstallGenerated(mesh, LargeTorus());
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    for (auto _ : state) {
        if (rebuild)
            RebuildMeshData(mesh, DerivedArrays::kReallocate, progress);
        else
            RederiveMeshData(mesh, DerivedArrays::kReallocate, progress);
    }
    state.SetLabel(rebuild ? "RebuildMeshData" : "RederiveMeshData");
}

// The base and ten steps that each move 1% of the vertices of a 1,000,000-vertex torus
// (2,000,000 faces), each step another place, against ten full copies of the arrays.
void BM_TenSmallSteps(benchmark::State& state)
{
    const bool band = state.range(0) != 0;
    const auto pageElements = uint32_t(state.range(1));
    constexpr uint32_t kRows = 1000, kColumns = 1000;
    Mesh mesh;
    NullProgress progress;
    InstallGenerated(mesh, Torus(kRows, kColumns));
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    Snapshot s = Capture(mesh);
    uint64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MeshHistory history;
        ResetHistory(history, mesh, {UINT64_MAX, pageElements});
        state.ResumeTiming();
        for (uint32_t step = 0; step < 10; ++step) {
            state.PauseTiming();
            MovePart(s, kRows, kColumns, band, step);
            Put(mesh, s);
            state.ResumeTiming();
            RecordStep(history, mesh, "move", MeshParts::kVertices);
        }
        bytes = HistoryBytes(history);
    }
    const uint64_t copy =
        uint64_t(mesh.vertexCount) * sizeof(Vertex) + uint64_t(mesh.faceCount) * sizeof(Face);
    state.SetLabel(std::string(band ? "band" : "run") + ", pages of " +
                   std::to_string(pageElements) + ": base and ten steps " + Megabytes(bytes) +
                   " (steps alone " + Megabytes(bytes - copy) + "); ten full copies " +
                   Megabytes(10 * copy) + "; time is ten records");
}

void Records(benchmark::internal::Benchmark* b)
{
    for (int change = 0; change < kChangeCount; ++change)
        for (int reused = 0; reused < 2; ++reused)
            b->Args({change, reused, kHistoryPageElements});
    // The page size, on the moves that share most and least.
    for (int pages : {64, 1024, 4096, 16384})
        for (int change : {kMoveBand, kMoveAll, kDeleteRows})
            b->Args({change, 1, pages});
    // note: fixed iterations: the growing runs hold every step (up to 18 MiB each).
    b->Unit(benchmark::kMillisecond)->Iterations(16)->Repetitions(3)->DisplayAggregatesOnly(true);
}

void Undos(benchmark::internal::Benchmark* b)
{
    for (int change : {kMoveRun, kMoveAll, kDeleteRows})
        for (int rederive = 0; rederive < 2; ++rederive)
            b->Args({change, rederive});
    b->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->DisplayAggregatesOnly(true);
}

void Sweep(benchmark::internal::Benchmark* b)
{
    for (int band = 0; band < 2; ++band)
        for (int pages : {64, 256, 1024, 4096, 16384})
            b->Args({band, pages});
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

}  // namespace

BENCHMARK(BM_FreshBase)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RecordStep)->Apply(Records);
BENCHMARK(BM_UndoStep)->Apply(Undos);
BENCHMARK(BM_RederiveVersusRebuild)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_TenSmallSteps)->Apply(Sweep);
BENCHMARK_MAIN();
