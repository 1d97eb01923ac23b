#include "shell/info_command.h"

#include <string>

#include "formats/file_image.h"
#include "formats/load_object.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"

int RunInfoCommand(const char* path, std::FILE* out, std::FILE* err)
{
    FileImage image;
    const OpenResult opened = ReadFileImage(image, path);
    if (opened.outcome != OpenOutcome::kRead) {
        const char* reason = opened.status == os::FileStatus::kOk || opened.status == os::FileStatus::kUnreadable
                                 ? "file cannot be read or is empty"
                                 : os::FileStatusText(opened.status);
        std::fprintf(err, "veskaro: %s: %s\n", path, reason);
        return 1;
    }
    Mesh mesh;
    MeshFormat format = MeshFormat::kUnknown;
    const ReadStatus status = ReadObjectFile(mesh, image.Bytes(), LoadMode::kReplace, format);
    if (!status.Ok()) {
        std::fprintf(err, "veskaro: %s: %s\n", path, status.failure);
        return 1;
    }
    NullProgress progress;
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    std::fprintf(out, "Unique edges: %u\nFaces: %u\nVertices: %u\n", mesh.edgeCount, mesh.faceCount,
                 mesh.vertexCount);
    if (!mesh.faceChunk.empty() && mesh.chunkCount != 0)
        std::fprintf(out, "Separate chunks number: %u\n", mesh.chunkCount);
    return 0;
}
