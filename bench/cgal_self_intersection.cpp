// Side by side: "mark intersected edges" and CGAL's self-intersection test (a general
// library, header-only on Debian: libcgal-dev) on the same meshes, the linked tori and the
// closed torus of bench_collide. Built only where the CGAL headers are found.
#include <benchmark/benchmark.h>

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Polygon_mesh_processing/self_intersections.h>
#include <CGAL/Surface_mesh.h>

#include <ctime>
#include <iterator>
#include <vector>

#include "bench_meshes.h"
#include "mesh/collided_edges.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"

namespace {

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using SurfaceMesh = CGAL::Surface_mesh<Kernel::Point_3>;

GeneratedMesh Chosen(int which) { return which == 0 ? LinkedTori(250, 1000) : Torus(500, 1000); }

// The processor time of every thread per iteration: the machine is shared, and wall time
// also counts the waits for a processor.
double CpuMs(std::clock_t start, const benchmark::State& state)
{
    return 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC / double(state.iterations());
}

// The rebuilt mesh, so that both see the same fitted coordinates.
void Prepare(Mesh& mesh, int which)
{
    NullProgress progress;
    InstallGenerated(mesh, Chosen(which));
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
}

void BM_Veskaro(benchmark::State& state)
{
    Mesh mesh;
    Prepare(mesh, int(state.range(0)));
    NullProgress progress;
    uint32_t hits = CollidedEdgePass(mesh, CollisionMode::kMark, progress).collidedEdges;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state)
        hits = CollidedEdgePass(mesh, CollisionMode::kMark, progress).collidedEdges;
    state.counters["all_threads_cpu_ms"] = CpuMs(cpuStart, state);
    state.counters["collided_edges"] = hits;
}

void BM_CgalSelfIntersections(benchmark::State& state)
{
    Mesh mesh;
    Prepare(mesh, int(state.range(0)));
    SurfaceMesh sm;
    std::vector<SurfaceMesh::Vertex_index> index;
    for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        index.push_back(
            sm.add_vertex({mesh.vertices[v].x, mesh.vertices[v].y, mesh.vertices[v].z}));
    for (uint32_t f = 0; f < mesh.faceCount; ++f)
        sm.add_face(index[mesh.faces[f].a], index[mesh.faces[f].b], index[mesh.faces[f].c]);
    size_t pairs = 0;
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        std::vector<std::pair<SurfaceMesh::Face_index, SurfaceMesh::Face_index>> found;
        CGAL::Polygon_mesh_processing::self_intersections<CGAL::Parallel_if_available_tag>(
            sm, std::back_inserter(found));
        pairs = found.size();
    }
    state.counters["all_threads_cpu_ms"] = CpuMs(cpuStart, state);
    state.counters["intersecting_face_pairs"] = double(pairs);
}

}  // namespace

// 0: two linked tori of 500,000 faces each; 1: a closed torus of 1,000,000 faces.
BENCHMARK(BM_Veskaro)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CgalSelfIntersections)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
