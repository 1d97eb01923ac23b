#include "shell/command_actions.h"

#include "mesh/chunks.h"
#include "mesh/edges.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"
#include "mesh/tex_coords.h"
#include "mesh/vertex_cleanup.h"
#include "render/frame_renderer.h"
#include "render/view_state.h"
#include "shell/app.h"
#include "shell/inside_actions.h"
#include "shell/collide_actions.h"
#include "shell/object_loading.h"
#include "shell/render_settings.h"
#include "shell/tess_actions.h"
#include "texture/texture_content.h"
#include "ui/command_states.h"

namespace {

App& AppOf(void* context) { return *static_cast<App*>(context); }

// --- view -------------------------------------------------------------------------------

void ZoomBy(App& app, float factor)
{
    app.view.zoom *= factor;
    Trace(app, "zoom: %.3f", double(app.view.zoom));
}
void ZoomIn(void* c, int) { ZoomBy(AppOf(c), 1.2f); }
void ZoomOut(void* c, int) { ZoomBy(AppOf(c), 0.8f); }

// --- texture coordinates -------------------------------------------------------------------

void RemapTexture(App& app)
{
    Mesh& mesh = app.mesh;
    if (mesh.texCoords.size() < mesh.vertexCount || mesh.texelCoords.size() < mesh.vertexCount)
        return;  // no object yet
    MapTextureCoordinates(mesh, mesh.texMapping, mesh.texScale);
}

void TextureMappingAction(void* c, int)
{
    App& app = AppOf(c);
    app.mesh.texMapping = CommandState<cmd::kTextureMapping>(app.commands);
    RemapTexture(app);
}
void TexturePlus(void* c, int)
{
    App& app = AppOf(c);
    app.mesh.texScale *= 0.8f;
    RemapTexture(app);
}
void TextureMinus(void* c, int)
{
    App& app = AppOf(c);
    app.mesh.texScale *= 1.2f;
    RemapTexture(app);
}

// --- lights and texture -------------------------------------------------------------------

void RandomLights(void* c, int)
{
    App& app = AppOf(c);
    RandomizeLights(app.lights, app.random);
}
void DisplayingModel(void* c, int) { BuildSphereLightMap(AppOf(c).lights); }
void BumpsMode(void* c, int)
{
    App& app = AppOf(c);
    app.maps.bumpsSource = CommandState<cmd::kBumpsMode>(app.commands);
    BuildBumpMap(app.maps, app.random);
}
void TextureContentAction(void* c, int)
{
    App& app = AppOf(c);
    ViewBuffers& view = app.buffers.view;
    ApplyTextureContent(app.maps, CommandState<cmd::kTextureContent>(app.commands),
                        view.fractal.data(), view.width, view.height, app.mesh.texScale,
                        app.random);
    PlaceSpotLights(app.lights);
}
void TransparentColorAction(void* c, int)
{
    App& app = AppOf(c);
    const bool white =
        CommandState<cmd::kSetTransparentColor>(app.commands) == TransparentColor::kWhite;
    app.maps.transparentColor = white ? 0xFFFFFFu : 0u;
}
void RandomizeShadow(void* c, int)
{
    App& app = AppOf(c);
    RandomizeShadowLight(app.shadowPlane, app.lights.spotPositions[0], app.random);
}
void ShowRpShadows(void* c, int)
{
    App& app = AppOf(c);
    if (CommandState<cmd::kShowRpShadows>(app.commands) == OffOn::kOn)
        ReserveLightDepthImages(app.lightDepthImages, app.mesh.vertexCount, app.buffers.view.width,
                                app.buffers.view.height);
    else
        ReleaseLightDepthImages(app.lightDepthImages);
}

// --- files ------------------------------------------------------------------------------

void ProcessSaveAction(void* c, int)
{
    App& app = AppOf(c);
    const SaveFormat format = CommandState<cmd::kSelectSaveFormat>(app.commands);
    if (format == SaveFormat::kWav || format == SaveFormat::kMod) {
        // FIXME: the sound files come with the sound export.
        ShowNotice(app, "Sound files cannot be saved yet.");
        return;
    }
    // The 3DS file holds the object as it is seen: computed now, not taken from the last
    // frame, which may be older than the object (or never drawn, with "draw wave" on).
    std::span<const Vec3> seen;
    if (format == SaveFormat::k3ds &&
        ComputeSeenVertices(app.view, app.mesh, RenderSettingsFromCommands(app.commands).tools))
        seen = {app.mesh.screenVertices.data(), app.mesh.vertexCount};
    const SaveResult result = ProcessSave(app.saveLetter, format, {app.mesh, seen});
    ShowNotice(app, result.text);
}

// --- object -----------------------------------------------------------------------------

void SetCurrentObject(void* c, int) { ReloadObject(AppOf(c)); }
void OpenNew(void* c, int) { OpenObject(AppOf(c), LoadMode::kReplace); }
void OpenJoin(void* c, int) { OpenObject(AppOf(c), LoadMode::kJoin); }

// "off" of a command that replaced the object by a generated one brings the file back.
void ReloadWhenOff(void* c, int command)
{
    App& app = AppOf(c);
    if (app.commands[command] == 0)  // "off" is the first value of each of them
        ReloadObject(app);
}

// --- modes ------------------------------------------------------------------------------

void EditMesh(void* c, int)
{
    LeaveModes(AppOf(c), keep::kEditMesh | keep::kChunkOperations, false);
}
void ChunkModes(void* c, int)
{
    LeaveModes(AppOf(c), keep::kEditMesh | keep::kShowChunks | keep::kChunkOperations, true);
}

void SelectBezierObject(void* c, int)
{
    App& app = AppOf(c);
    LeaveModes(app, keep::kBezier | keep::kEditBezier, false);
    app.mesh.joinedVertexCount = app.mesh.joinedFaceCount = 0;
    if (!IsCommandOn<cmd::kSelectBezierObject>(app.commands))
        ReloadObject(app);
    // FIXME: building the chosen Bezier object comes with the Bezier tool.
}

void SplinesObjectsAction(void* c, int)
{
    App& app = AppOf(c);
    LeaveModes(app, keep::kSplines, false);
    if (!IsCommandOn<cmd::kSplinesObjects>(app.commands))
        ReloadObject(app);
    // FIXME: the spline objects come with the spline tool.
}

void ResetDeformation(App& app, DeformationKind kind)
{
    if (kind != DeformationKind::kOff)
        LeaveModes(app, keep::kDeformation, false);
    app.lattice.points = app.lattice.rest;
    std::copy(std::begin(app.view.editSliderRest), std::end(app.view.editSliderRest),
              app.view.editSliders);
    DrawStatisticsPanel(app);
    RedrawMenu(app);
}
void ChooseDeformation(void* c, int)
{
    App& app = AppOf(c);
    ResetDeformation(app, CommandState<cmd::kChooseDeformation>(app.commands));
}
void ZeroEditValues(void* c, int)
{
    App& app = AppOf(c);
    ResetDeformation(app, CommandState<cmd::kChooseDeformation>(app.commands));
}

void ChoosePartToEdit(void* c, int)
{
    App& app = AppOf(c);
    ResetSketchAndEdit(app);
    if (IsSketchedPart(CommandState<cmd::kChoosePartToEdit>(app.commands)))  // a fresh canvas
        app.interaction.sketchCanvas.Reset(
            (size_t(app.layout.viewWidth) * app.layout.viewHeight + 7) / 8);
    DrawStatisticsPanel(app);
}

void SubmitDeformation(void* c, int)
{
    App& app = AppOf(c);
    DrawStatisticsPanel(app);
    RedrawMenu(app);
    app.view.submitRequested = true;
}

void SketchNewObject(void* c, int)
{
    App& app = AppOf(c);
    app.interaction.sketchCanvas.Release();
    if (!IsCommandOn<cmd::kSketchNewObject>(app.commands))
        return;
    ReleaseMeshArrays(app.mesh, MeshArraySet::kAll);
    app.mesh.vertexCount = app.mesh.faceCount = 0;
    app.mesh.edgeCount = 0;
    app.mesh.chunkCount = 0;
    app.interaction.sketchCanvas.Reset((size_t(app.layout.viewWidth) * app.layout.viewHeight + 7) /
                                       8);
}

// --- mesh repairs -----------------------------------------------------------------------

bool HasObject(const App& app) { return app.mesh.faceCount != 0 && app.mesh.vertexCount != 0; }

void RemoveUnusedVerticesAction(void* c, int)
{
    App& app = AppOf(c);
    if (!HasObject(app))
        return;
    RemoveUnusedVertices(app.mesh, app.progress);
    RemoveDeletedFaces(app.mesh);
    RefreshMeshData(app.mesh, app.progress);
    DiscardAnalysesAndMarks(app);
    RedrawMenu(app);
}

// The weld's tolerances from the two factor options.
MergeOptions MergeOptionsFromStates(const App& app)
{
    MergeOptions o;
    o.tolerance = 2.0f * float(app.commands[cmd::kToleranceFactor] + 1);
    const uint32_t d = app.commands[cmd::kDisplacementFactor];
    const float c = float(uint64_t(d) << (2 * d)) * 0.000002f;
    o.normalTolerance = {c, c, c};
    const ZChunkCare care = CommandState<cmd::kZChunkCare>(app.commands);
    o.useZ = care != ZChunkCare::kOff;
    o.ownChunkOnly = care == ZChunkCare::kChunk;
    o.x1 = app.layout.tessellationArea[0];
    o.y1 = app.layout.tessellationArea[1];
    o.x2 = app.layout.tessellationArea[2];
    o.y2 = app.layout.tessellationArea[3];
    return o;
}

// The weld compares view positions and normals, which exist once a frame was drawn.
bool HasViewData(const App& app)
{
    return HasObject(app) && app.mesh.screenVertices.size() >= app.mesh.vertexCount &&
           app.mesh.viewVertexNormals.size() >= app.mesh.vertexCount;
}

void MergeVerticesAction(void* c, int)
{
    App& app = AppOf(c);
    if (!HasViewData(app))
        return;
    MergeVertices(app.mesh, MergeOptionsFromStates(app), app.progress);
    RefreshMeshData(app.mesh, app.progress);
    DiscardAnalysesAndMarks(app);
    RedrawMenu(app);
}

void RemoveDummyTriangles(void* c, int)
{
    App& app = AppOf(c);
    if (!HasObject(app))
        return;
    RemoveDeletedFaces(app.mesh);
    RemoveUnusedVertices(app.mesh, app.progress);
    RefreshMeshData(app.mesh, app.progress);
    DiscardAnalysesAndMarks(app);
    DrawStatisticsPanel(app);
}

void SortChunks(void* c, int)
{
    App& app = AppOf(c);
    Mesh& mesh = app.mesh;
    if (!HasObject(app) || mesh.faceChunk.empty())
        return;
    RemoveDeletedFaces(mesh);
    RemoveUnusedVertices(mesh, app.progress);
    SortFacesByChunk(mesh);
    OptimizeChunks(mesh, app.progress);
    BuildEdges(mesh, app.progress);
    RemapTexture(app);
    DiscardAnalysesAndMarks(app);
    DrawStatisticsPanel(app);
    RedrawMenu(app);
}

}  // namespace

ActionTable MakeActionTable(App& app)
{
    ActionTable t;
    t.context = &app;
    CommandAction* a = t.actions;
    a[cmd::kRandomLights] = RandomLights;
    a[cmd::kDisplayingModel] = DisplayingModel;
    a[cmd::kBumpsMode] = BumpsMode;
    a[cmd::kTextureContent] = TextureContentAction;
    a[cmd::kSetTransparentColor] = TransparentColorAction;
    a[cmd::kRandomizeShadow] = RandomizeShadow;
    a[cmd::kShowRpShadows] = ShowRpShadows;
    a[cmd::kProcessSave] = ProcessSaveAction;
    a[cmd::kZoomIn] = ZoomIn;
    a[cmd::kZoomOut] = ZoomOut;
    a[cmd::kTextureMapping] = TextureMappingAction;
    a[cmd::kTexturePlus] = TexturePlus;
    a[cmd::kTextureMinus] = TextureMinus;
    a[cmd::kSetCurrentObject] = SetCurrentObject;
    a[cmd::kOpenNew] = OpenNew;
    a[cmd::kOpenJoin] = OpenJoin;
    a[cmd::kShatterEffect] = ReloadWhenOff;
    a[cmd::kMorph] = ReloadWhenOff;
    a[cmd::kSpheresAnimation] = ReloadWhenOff;
    a[cmd::kEditMesh] = EditMesh;
    a[cmd::kChunkOperations] = ChunkModes;
    a[cmd::kShowChunks] = ChunkModes;
    a[cmd::kSelectBezierObject] = SelectBezierObject;
    a[cmd::kSplinesObjects] = SplinesObjectsAction;
    a[cmd::kChooseDeformation] = ChooseDeformation;
    a[cmd::kZeroEditValues] = ZeroEditValues;
    a[cmd::kChoosePartToEdit] = ChoosePartToEdit;
    a[cmd::kSubmitDeformation] = SubmitDeformation;
    a[cmd::kSketchNewObject] = SketchNewObject;
    a[cmd::kRemoveUnusedVertices] = RemoveUnusedVerticesAction;
    a[cmd::kMergeVertices] = MergeVerticesAction;
    a[cmd::kRemoveDummyTriangles] = RemoveDummyTriangles;
    a[cmd::kSortChunks] = SortChunks;
    AddTessActions(t);
    AddInsideActions(t);
    AddCollideActions(t);
    return t;
}

void LeaveModes(App& app, uint32_t keepMask, bool keepAnalyses)
{
    if (keepMask != keep::kNoMask && TurnOffModes(app.commands, keepMask))
        ReloadObject(app);
    if (!keepAnalyses)
        DiscardAnalysesAndMarks(app);
    RedrawMenu(app);
}

void ChooseAndDispatch(App& app, int command)
{
    ChooseCommand(app.commands, command);
    RedrawMenu(app);
    DispatchCommand(app.commands, app.actions);
}

void RunChunkOperation(App& app, uint32_t pickedElement)
{
    Mesh& mesh = app.mesh;
    const ChunkOperation operation = CommandState<cmd::kChunkOperations>(app.commands);
    if (operation == ChunkOperation::kOff || !HasObject(app))
        return;
    const uint32_t chunk = pickedElement;
    bool changed = false;
    switch (operation) {
    case ChunkOperation::kInvertNormals:
        if (chunk <= mesh.chunkCount && !mesh.chunkTable.empty()) {
            FlipChunk(mesh, chunk);
            changed = true;
        }
        break;
    case ChunkOperation::kDelete:
        if (chunk <= mesh.chunkCount && !mesh.chunkTable.empty()) {
            DeleteChunk(mesh, chunk);
            changed = true;
        }
        break;
    case ChunkOperation::kMergeVertices:
        if (HasViewData(app) && chunk <= mesh.chunkCount) {
            MergeOptions o = MergeOptionsFromStates(app);
            o.restrictToChunk = true;
            o.chunk = chunk;
            MergeVertices(mesh, o, app.progress);
            changed = true;
        }
        break;
    case ChunkOperation::kMirror:
        if (chunk <= mesh.chunkCount && mesh.screenVertices.size() >= mesh.vertexCount) {
            MirrorChunk(mesh, chunk, app.view.viewMatrix);
            changed = true;
        }
        break;
    case ChunkOperation::kTesselate:
    case ChunkOperation::kChangeGeometry:
    case ChunkOperation::kRemoveTriangle:
        RunTessChunkOperation(app, operation, pickedElement);  // rebuilds itself
        break;
    case ChunkOperation::kMarkInsideVertices:
        MarkInsideVerticesInChunk(app, chunk);
        break;
    case ChunkOperation::kDeleteFrontFaces:
        changed = DeleteFrontFacesInChunk(app, chunk);
        break;
    default:
        break;
    }
    if (!changed)
        return;
    RemoveDeletedFaces(mesh);
    RemoveUnusedVertices(mesh, app.progress);
    RebuildMeshData(mesh, DerivedArrays::kReallocate, app.progress);
    DiscardAnalysesAndMarks(app);  // the chunks and edges were numbered anew
    DrawStatisticsPanel(app);
    RedrawMenu(app);
    Trace(app, "chunk operation %d on chunk %u: %u faces", int(operation), chunk, mesh.faceCount);
}
