/*
 * Loads one object file without a window and prints its totals as labelled lines, or one reason
 * line with exit status 1 when loading fails.
 */
#include "shell/info_command.h"

#include <string>

#include "formats/load_object.h"
#include "mesh/mesh.h"

int RunInfoCommand(const char* path, std::FILE* out, std::FILE* err)
{
    Mesh mesh;
    NullProgress progress;
    const ReadStatus status = LoadObjectFile(mesh, path, progress);
    if (!status.Ok()) {
        std::fprintf(err, "veskaro: %s: %s\n", path, status.failure);
        return 1;
    }
    PrintObjectCounts(out, mesh);
    return 0;
}

void PrintObjectCounts(std::FILE* out, const Mesh& mesh)
{
    std::fprintf(out, "Unique edges: %u\nFaces: %u\nVertices: %u\n", mesh.edgeCount, mesh.faceCount,
                 mesh.vertexCount);
    // An object without per-face chunk numbers gets three lines, never a chunk line with 0.
    if (!mesh.faceChunk.empty() && mesh.chunkCount != 0)
        std::fprintf(out, "Separate chunks number: %u\n", mesh.chunkCount);
}
