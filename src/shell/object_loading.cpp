#include "shell/object_loading.h"

#include <cstdio>

#include "mesh/mesh.h"
#include "shell/app.h"
#include "shell/mesh_change.h"
#include "shell/open_dialog.h"
#include "tools/heart.h"
#include "ui/command_states.h"

namespace {

// Reads a named file (command line, drop) into the object image; a file that cannot be
// read says so, as the dialog's reading does, and leaves the image as it was.
void ReadNamedFile(App& app, const std::string& path)
{
    if (ReadFileImage(app.objectFiles.current, path).outcome == OpenOutcome::kFailed)
        app.platform.ShowMessage(kFileReadErrorText);
}

}  // namespace

void ReloadObject(App& app, LoadMode mode)
{
    BuiltInObjects builtIns;
    builtIns.heart = [&app](Mesh& mesh) {
        const bool wall = CommandState<cmd::kSplinesObjects>(app.commands) == SplinesObjects::kWall;
        MakeHeartObject(mesh, app.curve, app.random, app.progress,
                        wall ? SweepShape::kWall : SweepShape::kPipe);
    };
    // FIXME: the built-in tetrahedron comes with the generated objects; the heart stands in.
    const ObjectSource source = CommandState<cmd::kSetCurrentObject>(app.commands);
    const LoadResult result =
        LoadObject(app.mesh, app.objectFiles, mode, source, builtIns, app.progress);
    if (result.objectKept) {
        // A join with nothing usable to add: the object, its marks and the view stay.
        if (result.failure) {
            std::fprintf(stderr, "veskaro: the file was not joined: %s\n", result.failure);
            ShowNotice(app, std::string("File not joined: ") + result.failure);
        }
        return;
    }
    ResetSketchAndEdit(app);
    app.mesh.currentChunk = -1;
    std::string summary;
    if (result.failure) {
        // The heart stands in; say why the file was not used.
        std::fprintf(stderr, "veskaro: the file was not used: %s\n", result.failure);
        summary = std::string("File not used: ") + result.failure;
    }
    Trace(app, "object: %u vertices, %u faces", app.mesh.vertexCount, app.mesh.faceCount);
    // The load rebuilt the object itself; the road drops the old analyses and records it.
    ApplyMeshChange(app, {mode == LoadMode::kJoin ? "join object" : "open object",
                          MeshUpdate::kDerived, summary});
}

void OpenObject(App& app, LoadMode mode, const std::string* path)
{
    // The marks go off with the load (ReloadObject), not before: a join that fails keeps them.
    if (path)
        ReadNamedFile(app, *path);
    else
        ChooseAndReadFile(app, app.objectFiles.current, kObjectFileFilters);
    ReloadObject(app, mode);
    if (mode == LoadMode::kReplace)
        app.mesh.joinedVertexCount = app.mesh.joinedFaceCount = 0;
}

void LoadFirstObject(App& app)
{
    if (app.options.startFile)
        ReadNamedFile(app, *app.options.startFile);
    else
        ChooseAndReadFile(app, app.objectFiles.current, kObjectFileFilters);
    ReloadObject(app, LoadMode::kReplace);
    ResetMeshHistory(app);  // the first object is where undo stops
}
