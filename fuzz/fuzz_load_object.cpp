// The whole load on arbitrary bytes: recognition, the reader pair, replace and then join
// (the second load takes the kept image), and the rebuild of whatever was read.
#include <cstdint>
#include <cstring>

#include "base/progress.h"
#include "formats/load_object.h"
#include "mesh/mesh.h"

namespace {
// A small stand-in for the heart: the fallback path must leave a usable object too, and
// the real heart would spend each run building 43,000 faces.
void MakeStandIn(Mesh& mesh)
{
    ReleaseMeshArrays(mesh, MeshArraySet::kAll);
    mesh.vertexCount = 4;
    mesh.faceCount = 4;
    AllocateMeshArrays(mesh, MeshArraySet::kAll);
    const Vertex v[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const Face f[4] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};
    std::memcpy(mesh.vertices.data(), v, sizeof v);
    std::memcpy(mesh.faces.data(), f, sizeof f);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Mesh mesh;
    FileImages images;
    if (size > 0) {
        images.current.bytes = Block<uint8_t>(size, BlockFill::kAny);
        std::memcpy(images.current.bytes.data(), data, size);
        images.current.size = size;
        images.current.present = true;
    }
    const BuiltInObjects builtIns{MakeStandIn, MakeStandIn};
    NullProgress progress;
    LoadObject(mesh, images, LoadMode::kReplace, ObjectSource::kFile, builtIns, progress);
    LoadObject(mesh, images, LoadMode::kJoin, ObjectSource::kFile, builtIns, progress);
    for (uint32_t i = 0; i < mesh.faceCount; ++i) {
        const Face f = mesh.faces[i];
        if (f.a >= mesh.vertexCount || f.b >= mesh.vertexCount || f.c >= mesh.vertexCount)
            __builtin_trap();
    }
    return 0;
}
