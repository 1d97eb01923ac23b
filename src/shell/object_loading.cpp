#include "shell/object_loading.h"

#include "base/os.h"
#include "shell/app.h"

const FileFilter kObjectFilters[6] = {
    {"3d Studio objects (*.3ds)", "*.3ds"},    {"3d Studio objects (*.asc)", "*.asc"},
    {"Stanford binary objects (*.ply)", "*.ply"}, {"md2 objects (*.md2)", "*.md2"},
    {"lwo objects (*.lwo)", "*.lwo"},          {"All files (*.*)", "*.*"},
};
const FileFilter kTextureFilters[3] = {
    {"bmp file (*.bmp)", "*.bmp"},
    {"raw file 512X512 (*.raw)", "*.raw"},
    {"All files (*.*)", "*.*"},
};

namespace {

// Reads the file into the kept image. A file that cannot be read leaves the image as it
// was and says why ("File read error. ").
void ReadObjectFile(App& app, const std::string& path)
{
    Block<uint8_t> bytes;
    size_t size = 0;
    const os::FileStatus status = os::ReadWholeFile(path, bytes, size);
    if (status != os::FileStatus::kOk || size == 0) {
        app.platform.ShowMessage("File read error. ");
        return;
    }
    app.objectFile.bytes = std::move(bytes);
    app.objectFile.size = size;
    app.objectFile.path = path;
}

}  // namespace

void ReloadObject(App& app, LoadMode mode)
{
    (void)mode;
    // FIXME: recognising the format and reading the object arrive with the loader; until
    // then the object stays as it is.
    (void)app;
}

void OpenObject(App& app, LoadMode mode, const std::string* path)
{
    DiscardAnalyses(app.mesh);
    app.commands.state[cmd::kMarkInsideVertices] = 0;
    app.commands.state[cmd::kMarkIntersectedEdges] = 0;
    RedrawMenu(app);
    if (path) {
        ReadObjectFile(app, *path);
    } else if (std::optional<std::string> chosen = app.platform.ChooseFileToOpen(kObjectFilters)) {
        ReadObjectFile(app, *chosen);
    }
    ReloadObject(app, mode);
    if (mode == LoadMode::kReplace)
        app.mesh.joinedVertexCount = app.mesh.joinedFaceCount = 0;
    app.mesh.currentChunk = -1;
    DrawStatisticsPanel(app);
    RedrawMenu(app);
}

void LoadFirstObject(App& app)
{
    if (app.options.startFile)
        ReadObjectFile(app, *app.options.startFile);
    else if (std::optional<std::string> chosen = app.platform.ChooseFileToOpen(kObjectFilters))
        ReadObjectFile(app, *chosen);
    ReloadObject(app, LoadMode::kReplace);
}
