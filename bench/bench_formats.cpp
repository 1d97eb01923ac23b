// File formats: the read passes against a plain copy of the same bytes, the whole load of a
// 1,000,000-face PLY from its image and of the same mesh as a binary STL, whose corners the
// reader welds (rebuild included, blocks reused as on a second load),
// the count and read passes of the largest 3DS and ASC test files, and the writers on the
// 1,000,000-face mesh.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench_meshes.h"
#include "formats/asc.h"
#include "formats/load_object.h"
#include "formats/ply.h"
#include "formats/save.h"
#include "formats/stl.h"
#include "formats/tds.h"
#include "mesh/mesh.h"

namespace {

const GeneratedMesh& Large()
{
    static const GeneratedMesh mesh = LargeTorus();
    return mesh;
}

// The 1,000,000-face mesh as the PLY writer saves it.
const std::vector<uint8_t>& LargePly()
{
    static const std::vector<uint8_t> bytes = [] {
        Block<uint8_t> out;
        const size_t length = FormatPly(out, Large().vertices, Large().faces);
        return std::vector<uint8_t>(out.data(), out.data() + length);
    }();
    return bytes;
}

// The same mesh as the STL writer saves it: every face with its own three corners.
const std::vector<uint8_t>& LargeStl()
{
    static const std::vector<uint8_t> bytes = [] {
        const std::vector<Vec3> normals(Large().faces.size(), Vec3{0, 0, 1});
        Block<uint8_t> out;
        const size_t length = FormatStl(out, normals, Large().vertices, Large().faces);
        return std::vector<uint8_t>(out.data(), out.data() + length);
    }();
    return bytes;
}

std::vector<uint8_t> DataFile(const char* relative)
{
    std::ifstream in(std::string(VESKARO_DATA_DIR) + "/" + relative, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "bench_formats: test data file %s is missing\n", relative);
        std::exit(1);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The reference: copying the file's bytes once.
void BM_MemcpyPlyBytes(benchmark::State& state)
{
    const std::vector<uint8_t>& file = LargePly();
    Block<uint8_t> copy(file.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), file.data(), file.size());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * file.size()));
}

void BM_PlyReadPass(benchmark::State& state)
{
    const std::vector<uint8_t>& file = LargePly();
    MeshCounts counts;
    if (!CountPly(counts, file).Ok())
        return state.SkipWithError("count pass failed");
    Block<Vertex> vertices(counts.vertexCount);
    Block<Face> faces(counts.faceCount);
    for (auto _ : state) {
        const ReadStatus status = ReadPly(vertices.span(), faces.span(), file, counts);
        benchmark::DoNotOptimize(status);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * file.size()));
}

// The whole load of a file image; arg 0: the PLY file, arg 1: the STL file of the same mesh.
void BM_LoadObject(benchmark::State& state)
{
    const bool stl = state.range(0) == 1;
    const std::vector<uint8_t>& file = stl ? LargeStl() : LargePly();
    Mesh mesh;
    FileImages images;
    images.previous.bytes = Block<uint8_t>(file.size());
    std::memcpy(images.previous.bytes.data(), file.data(), file.size());
    images.previous.size = file.size();
    images.previous.present = true;
    NullProgress progress;
    const BuiltInObjects none{};
    LoadObject(mesh, images, LoadMode::kReplace, ObjectSource::kFile, none,
               progress);  // first load
    for (auto _ : state) {
        const LoadResult r =
            LoadObject(mesh, images, LoadMode::kReplace, ObjectSource::kFile, none, progress);
        if (!r.fromFile)
            return state.SkipWithError(r.failure);
    }
    state.SetLabel(stl ? "STL 1M faces, weld and rebuild included"
                       : "PLY 1M faces, rebuild included");
}

// The STL read passes alone (count and read each weld the 3,000,000 corners).
void BM_StlPasses(benchmark::State& state)
{
    const std::vector<uint8_t>& file = LargeStl();
    MeshCounts counts;
    if (!CountStl(counts, file).Ok())
        return state.SkipWithError("count pass failed");
    Block<Vertex> vertices(counts.vertexCount);
    Block<Face> faces(counts.faceCount);
    const bool countOnly = state.range(0) == 0;
    for (auto _ : state) {
        const ReadStatus status = countOnly ? CountStl(counts, file)
                                            : ReadStl(vertices.span(), faces.span(), file, counts);
        benchmark::DoNotOptimize(status);
    }
    state.SetLabel(countOnly ? "STL 1M faces count" : "STL 1M faces read");
}

// Count and read passes of one test file; arg 0: 3DS, arg 1: ASC.
void BM_DataFilePasses(benchmark::State& state)
{
    const bool asc = state.range(0) == 1;
    const std::vector<uint8_t> file =
        DataFile(asc ? "meshes/asc/spot_mapped.asc" : "meshes/3ds/cycloidal.3ds");
    if (file.empty())
        return state.SkipWithError("test data not found");
    const ReaderPair reader = asc ? ReaderPair{CountAsc, ReadAsc} : ReaderPair{Count3ds, Read3ds};
    MeshCounts counts;
    if (!reader.count(counts, file).Ok())
        return state.SkipWithError("count pass failed");
    Block<Vertex> vertices(counts.vertexCount);
    Block<Face> faces(counts.faceCount);
    const bool countOnly = state.range(1) == 0;
    for (auto _ : state) {
        const ReadStatus status = countOnly
                                      ? reader.count(counts, file)
                                      : reader.read(vertices.span(), faces.span(), file, counts);
        benchmark::DoNotOptimize(status);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * file.size()));
    state.SetLabel(std::string(asc ? "spot_mapped.asc " : "cycloidal.3ds ") +
                   (countOnly ? "count" : "read"));
}

// The writers on the 1,000,000-face mesh, into a block kept between runs as the save does.
void BM_Writer(benchmark::State& state)
{
    const GeneratedMesh& g = Large();
    const std::vector<Vec3> normals(g.faces.size(), Vec3{0, 0, 1});
    Block<uint8_t> out;
    const int which = int(state.range(0));
    size_t length = 0;
    for (auto _ : state) {
        switch (which) {
        case 0: length = FormatPly(out, g.vertices, g.faces); break;
        case 1: length = FormatStl(out, normals, g.vertices, g.faces); break;
        case 2: length = Format3ds(out, g.vertices, g.faces); break;
        default: length = FormatAsc(out, g.vertices, g.faces); break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * length));
    static const char* const kNames[] = {"PLY", "STL", "3DS (object blocks)", "ASC"};
    state.SetLabel(kNames[which]);
}

}  // namespace

BENCHMARK(BM_MemcpyPlyBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlyReadPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadObject)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StlPasses)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataFilePasses)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Writer)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
