/*
 * Turns a chosen menu command into its effect on the App. ChooseAndDispatch updates the command
 * states, then the dispatcher calls a function registered by MakeActionTable, which reads those
 * states where its work depends on a value. View, light and texture actions write App fields
 * directly; mesh edits change the arrays first and then call ApplyMeshChange, whose update kind
 * says what has to be worked out again. Commands that clash with active modes go through
 * LeaveModes. Chunk operations take a second path: RunChunkOperation receives what the pointer
 * picked and applies the operation selected in the menu.
 */
#include "shell/command_actions.h"

#include <algorithm>
#include <string>

#include "mesh/chunks.h"
#include "mesh/edges.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"
#include "mesh/tex_coords.h"
#include "mesh/vertex_cleanup.h"
#include "render/frame_renderer.h"
#include "render/pick.h"
#include "render/view_state.h"
#include "shell/app.h"
#include "shell/collide_actions.h"
#include "shell/inside_actions.h"
#include "shell/mesh_change.h"
#include "shell/object_loading.h"
#include "shell/render_settings.h"
#include "shell/tess_actions.h"
#include "texture/texture_content.h"
#include "ui/command_labels.h"
#include "ui/command_states.h"

namespace {

// The context is the pointer MakeActionTable stored; the cast is unchecked, so these functions may
// only be called with that table's context.
App& AppOf(void* context) { return *static_cast<App*>(context); }

// --- view -------------------------------------------------------------------------------

void ZoomBy(App& app, float factor)
{
    // The factors multiply and are not inverses: a zoom of 500 becomes 600 after one step in and
    // 480 after one step out again.
    app.view.zoom *= factor;
    Trace(app, "zoom: %.3f", double(app.view.zoom));
}
void ZoomIn(void* c, int) { ZoomBy(AppOf(c), 1.2f); }
void ZoomOut(void* c, int) { ZoomBy(AppOf(c), 0.8f); }

// --- texture coordinates -------------------------------------------------------------------

void RemapTexture(App& app)
{
    Mesh& mesh = app.mesh;
    // Both coordinate arrays must cover every vertex before the mapping writes to them. Callers
    // store the new mapping or scale first, so the choice is kept even when this returns early.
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
    // "Plus" lowers the scale and "minus" raises it. The steps compound: from 1.0, one plus gives
    // 0.8 and a minus after it gives 0.96.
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
    // The source has to be stored before the build, which takes its settings from app.maps.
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
    // Any value other than white selects black, stored as 0.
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
    // The images are sized from the vertex count and view size at the moment of switching on;
    // switching off gives the memory back.
    if (CommandState<cmd::kShowRpShadows>(app.commands) == OffOn::kOn)
        ReserveLightDepthImages(app.lightDepthImages, app.mesh.vertexCount, app.buffers.view.width,
                                app.buffers.view.height);
    else
        ReleaseLightDepthImages(app.lightDepthImages);
}

// --- files ------------------------------------------------------------------------------

void ProcessSaveAction(void* c, int)
{
    // Refused formats return before anything is computed or written. Both a refusal and a failed
    // save end in FailCommand; a successful one shows the text that came back from ProcessSave.
    App& app = AppOf(c);
    const SaveFormat format = CommandState<cmd::kSelectSaveFormat>(app.commands);
    if (format == SaveFormat::kWav || format == SaveFormat::kMod) {
        // FIXME: the sound files come with the sound export.
        return FailCommand(app, "Sound files cannot be saved yet.");
    }
    // The 3DS file holds the object as it is seen: computed now, not taken from the last
    // frame, which may be older than the object (or never drawn, with "draw wave" on).
    std::span<const Vec3> seen;
    // The format is tested first, so the view is computed for 3DS only. In other formats, or when
    // it cannot be computed, the span stays empty. The span points into the mesh's own array, so
    // that array must not change before ProcessSave returns.
    if (format == SaveFormat::k3ds && ComputeSeenObject(app))
        seen = {app.mesh.screenVertices.data(), app.mesh.vertexCount};
    const SaveResult result = ProcessSave(app.saveLetter, format, {app.mesh, seen});
    if (!result.Ok())
        return FailCommand(app, result.text);
    ShowNotice(app, result.text);
}

// --- object -----------------------------------------------------------------------------

void SetCurrentObject(void* c, int) { ReloadObject(AppOf(c)); }
void OpenNew(void* c, int) { OpenObject(AppOf(c), LoadMode::kReplace); }
void OpenJoin(void* c, int) { OpenObject(AppOf(c), LoadMode::kJoin); }

// "off" of a command that replaced the object by a generated one brings the file back.
void ReloadWhenOff(void* c, int command)
{
    // One function serves several commands: the command number passed in selects the state to
    // test. Turning a command on does nothing here.
    App& app = AppOf(c);
    if (app.commands[command] == 0)  // "off" is the first value of each of them
        ReloadObject(app);
}

// --- modes ------------------------------------------------------------------------------

void EditMesh(void* c, int)
{
    // The mask names the modes that may stay on together with this one. Passing false also
    // discards analyses and marks, which the chunk modes below keep.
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
    // The joined counts are cleared for every value, after LeaveModes, which may itself have
    // reloaded the object.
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
    // Choosing "off" leaves the other modes alone; a real deformation first turns off those
    // outside its mask. Either way the lattice points and the edit sliders return to their rest
    // values, so no earlier deformation carries over.
    if (kind != DeformationKind::kOff)
        LeaveModes(app, keep::kDeformation, false);
    app.lattice.points = app.lattice.rest;
    std::copy(std::begin(app.view.editSliderRest), std::end(app.view.editSliderRest),
              app.view.editSliders);
    DrawStatisticsPanel(app);
    RedrawControlArea(app);
    RedrawMenu(app);
}
void ChooseDeformation(void* c, int)
{
    App& app = AppOf(c);
    ResetDeformation(app, CommandState<cmd::kChooseDeformation>(app.commands));
}
void ZeroEditValues(void* c, int)
{
    // Works like choosing the current deformation again: the kind stays selected while its lattice
    // and sliders go back to rest.
    App& app = AppOf(c);
    ResetDeformation(app, CommandState<cmd::kChooseDeformation>(app.commands));
}

void ChoosePartToEdit(void* c, int)
{
    App& app = AppOf(c);
    // The reset comes first, so the canvas made below for a sketched part is not caught by it. Its
    // size is an eighth of the view's pixel count, rounded up: 1520 x 1008 pixels give 191520, and
    // 9 pixels would give 2. The cast to size_t makes the product wide before it is multiplied.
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
    RedrawControlArea(app);
    RedrawMenu(app);
    // The mesh is not changed here; this flag only records that the deformation was submitted.
    app.view.submitRequested = true;
}

void SketchNewObject(void* c, int)
{
    App& app = AppOf(c);
    // The old canvas goes for both values, so "off" ends here without a canvas and "on" starts
    // with a new one.
    app.interaction.sketchCanvas.Release();
    if (!IsCommandOn<cmd::kSketchNewObject>(app.commands))
        return;
    // The view is cleared for the new object's outline; the old object can be had back
    // with undo.
    ReleaseMeshArrays(app.mesh, MeshArraySet::kAll);
    // The counts must drop together with the arrays: HasObject and the face loops trust the
    // counts, so a count left over would send them into released memory.
    app.mesh.vertexCount = app.mesh.faceCount = 0;
    app.mesh.edgeCount = 0;
    app.mesh.chunkCount = 0;
    app.mesh.joinedVertexCount = app.mesh.joinedFaceCount = 0;
    app.mesh.currentChunk = -1;
    app.interaction.sketchCanvas.Reset((size_t(app.layout.viewWidth) * app.layout.viewHeight + 7) /
                                       8);
    ApplyMeshChange(app, {"sketch new object", MeshUpdate::kDerived, {}});
}

// --- mesh repairs -----------------------------------------------------------------------

bool HasObject(const App& app) { return app.mesh.faceCount != 0 && app.mesh.vertexCount != 0; }

// Between commands every vertex is used (the rebuild's clean-up), so this finds something
// only after an operation that left vertices behind without the rebuild.
void RemoveUnusedVerticesAction(void* c, int)
{
    App& app = AppOf(c);
    if (!HasObject(app))
        return FailCommand(app, "Remove unused vertices: there is no object.");
    // The count is read in its own statement because the call below changes it.
    // RemoveUnusedVertices returns how many are left: 1000 before and 990 left means 10 removed.
    const uint32_t before = app.mesh.vertexCount;
    const uint32_t removed = before - RemoveUnusedVertices(app.mesh, app.progress);
    if (removed == 0)
        return ApplyMeshChange(app, {"remove unused vertices", MeshUpdate::kNone,
                                     "Remove unused vertices: every vertex is used"});
    ApplyMeshChange(app, {"remove unused vertices", MeshUpdate::kRefresh,
                          "Remove unused vertices: " + std::to_string(removed) + " removed"});
}

// The weld's tolerances from the two factor options.
MergeOptions MergeOptionsFromStates(const App& app)
{
    MergeOptions o;
    // State 0 gives a tolerance of 2, state 3 gives 8; the added 1 keeps the tolerance from ever
    // being zero.
    o.tolerance = 2.0f * float(app.commands[cmd::kToleranceFactor] + 1);
    // The normal tolerance grows as d times 4 to the power d: d = 0 gives 0, 1 gives 4, 2 gives 32
    // and 3 gives 192, each times 0.000002. At 0 the tolerance is exactly zero. The 64-bit shift
    // leaves room for larger states.
    const uint32_t d = app.commands[cmd::kDisplacementFactor];
    const float c = float(uint64_t(d) << (2 * d)) * 0.000002f;
    o.normalTolerance = {c, c, c};
    const ZChunkCare care = CommandState<cmd::kZChunkCare>(app.commands);
    // Every care setting except "off" compares depth as well; only the chunk setting also keeps
    // the weld within a vertex's own chunk.
    o.useZ = care != ZChunkCare::kOff;
    o.ownChunkOnly = care == ZChunkCare::kChunk;
    o.x1 = app.layout.tessellationArea[0];
    o.y1 = app.layout.tessellationArea[1];
    o.x2 = app.layout.tessellationArea[2];
    o.y2 = app.layout.tessellationArea[3];
    return o;
}

// Welds by the view positions and normals of the object as it is seen now; returns how many
// vertices were welded away (0: the object is unchanged).
uint32_t WeldSeenObject(App& app, const MergeOptions& options)
{
    // A view that cannot be computed also returns 0, so callers treat it the same as an object
    // with nothing to weld.
    if (!ComputeSeenObject(app))
        return 0;
    const uint32_t before = app.mesh.vertexCount;
    MergeVertices(app.mesh, options, app.progress);  // drops the welded-away vertices
    return before - app.mesh.vertexCount;
}

void MergeVerticesAction(void* c, int)
{
    App& app = AppOf(c);
    if (!HasObject(app))
        return FailCommand(app, "Merge vertices: there is no object.");
    // The result decides the update: 0 is reported as kNone, so an unchanged object is not
    // refreshed.
    const uint32_t welded = WeldSeenObject(app, MergeOptionsFromStates(app));
    if (welded == 0)
        return ApplyMeshChange(
            app, {"merge vertices", MeshUpdate::kNone, "Merge vertices: no vertices to merge"});
    ApplyMeshChange(app, {"merge vertices", MeshUpdate::kRefresh,
                          "Merge vertices: " + std::to_string(welded) + " vertices merged"});
}

void RemoveDummyTriangles(void* c, int)
{
    App& app = AppOf(c);
    if (!HasObject(app))
        return FailCommand(app, "Remove dummy triangles: there is no object.");
    // The number removed is the difference in face count around the call, since its return value
    // is not used here.
    const uint32_t before = app.mesh.faceCount;
    RemoveDeletedFaces(app.mesh);
    const uint32_t removed = before - app.mesh.faceCount;
    if (removed == 0)
        return ApplyMeshChange(app, {"remove dummy triangles", MeshUpdate::kNone,
                                     "Remove dummy triangles: none found"});
    ApplyMeshChange(app, {"remove dummy triangles", MeshUpdate::kRefresh,
                          "Remove dummy triangles: " + std::to_string(removed) + " removed"});
}

void SortChunks(void* c, int)
{
    App& app = AppOf(c);
    Mesh& mesh = app.mesh;
    // An object without chunk numbers is refused too, because the sort has nothing to order the
    // faces by.
    if (!HasObject(app) || mesh.faceChunk.empty())
        return FailCommand(app, "Sort chunks: there is no object.");
    // The order matters: vertices used only by deleted faces become unused once those faces are
    // gone, so faces go first. Sorting and optimizing then work on live data only.
    RemoveDeletedFaces(mesh);
    RemoveUnusedVertices(mesh, app.progress);
    SortFacesByChunk(mesh);
    OptimizeChunks(mesh, app.progress);
    ApplyMeshChange(app, {"sort chunks", MeshUpdate::kReordered,
                          "Sort chunks: faces and vertices ordered by chunk"});
}

// The current chunk followed through a chunk operation: a vertex of its first face. The
// operations keep the numbers of the vertices they keep; the rebuild's clean-up then lowers
// each by the unused vertices below it, and the chunks are numbered anew.
uint32_t TracedVertex(const Mesh& mesh, uint32_t chunk)
{
    // Gives corner a of the first matching face, or kDeletedIndex when the chunk has no face. The
    // caller must have checked that faceChunk covers every face.
    for (uint32_t f = 0; f < mesh.faceCount; ++f)
        if (FaceOfChunk(mesh.faceChunk[f], chunk, mesh.chunkCount))
            return mesh.faces[f].a;
    return kDeletedIndex;
}

// A face the clean-up keeps: three distinct corners in range.
bool LiveFace(const Face& f, uint32_t vertexCount)
{
    // This must match the rule the clean-up itself uses; if the two differed, NumberAfterCleanUp
    // would predict wrong numbers.
    return CornersInRange(f, vertexCount) && f.a != f.b && f.b != f.c && f.a != f.c;
}

// The number vertex v will have after the clean-up, or kDeletedIndex when no face left
// uses it.
uint32_t NumberAfterCleanUp(const Mesh& mesh, uint32_t v)
{
    // TracedVertex may pass kDeletedIndex straight in, so this range test has to turn it away
    // before v is used as an index.
    if (v >= mesh.vertexCount)
        return kDeletedIndex;
    Block<uint8_t> used(mesh.vertexCount);
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face& face = mesh.faces[f];
        if (LiveFace(face, mesh.vertexCount))
            used[face.a] = used[face.b] = used[face.c] = 1;
    }
    if (!used[v])
        return kDeletedIndex;
    // The new number is the count of used vertices below v. With vertices 0, 2 and 5 in use,
    // vertex 5 becomes 2, since only 0 and 2 come before it.
    return uint32_t(std::count(used.data(), used.data() + v, uint8_t(1)));
}

// The chunk of a face that uses vertex v; -1 when none does (the chunk is gone).
int32_t ChunkOfVertex(const Mesh& mesh, uint32_t v)
{
    // An out-of-range vertex includes the kDeletedIndex of a chunk that vanished. The size test
    // guards the faceChunk read below.
    if (v >= mesh.vertexCount || mesh.faceChunk.size() < mesh.faceCount)
        return -1;
    // The first face found decides, so a vertex shared by several chunks reports the chunk of the
    // lowest-numbered face.
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Face& face = mesh.faces[f];
        if (face.a == v || face.b == v || face.c == v)
            return int32_t(mesh.faceChunk[f]);
    }
    return -1;
}

}  // namespace

ActionTable MakeActionTable(App& app)
{
    ActionTable t;
    // The table keeps a bare pointer to the App, so the App must stay at this address for as long
    // as the table is used.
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
    // These share one function, which tells them apart by the command number it is given.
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
    // The other action groups fill their slots in the same table, so they too receive this App as
    // context.
    AddTessActions(t);
    AddInsideActions(t);
    AddCollideActions(t);
    return t;
}

void LeaveModes(App& app, uint32_t keepMask, bool keepAnalyses)
{
    // The special kNoMask skips turning modes off altogether. Otherwise the object is reloaded
    // only when TurnOffModes returns true. That happens before the analyses are discarded, and the
    // menu is redrawn in every case.
    if (keepMask != keep::kNoMask && TurnOffModes(app.commands, keepMask))
        ReloadObject(app);
    if (!keepAnalyses)
        DiscardAnalysesAndMarks(app);
    RedrawMenu(app);
}

void ChooseAndDispatch(App& app, int command)
{
    // The state must change before the dispatch, because the actions read it to learn the chosen
    // value. The dispatcher is given no command number and works from the command states.
    ChooseCommand(app.commands, command);
    RedrawMenu(app);
    DispatchCommand(app.commands, app.actions);
}

// Applies the selected chunk operation to a pick. The face or chunk is checked before the mesh is
// touched, then the operation edits the arrays, and one shared ending applies the change and finds
// the chunk's new number. Cases that report for themselves return early and skip that ending.
void RunChunkOperation(App& app, uint32_t pick)
{
    Mesh& mesh = app.mesh;
    const ChunkOperation operation = CommandState<cmd::kChunkOperations>(app.commands);
    if (operation == ChunkOperation::kOff)
        return;
    const std::string name = CommandValueLabel(cmd::kChunkOperations, uint8_t(operation));
    const std::string title = StepTitle(name);
    if (!HasObject(app))
        return FailCommand(app, title + ": there is no object.");
    // This operation works on a single face rather than a chunk, so it needs mesh editing set to
    // faces and returns before any chunk is looked up.
    if (operation == ChunkOperation::kRemoveTriangle) {
        uint32_t face = 0;
        if (CommandState<cmd::kEditMesh>(app.commands) != EditElement::kFace ||
            !PickOf(pick, PickKind::kFace, face) || face >= mesh.faceCount)
            return FailCommand(app, title + ": no face is picked.");
        // Two corners 0: the face degenerates and the rebuild's clean-up drops it.
        mesh.faces[face].a = mesh.faces[face].b = 0;
        return ApplyMeshChange(app, {name, MeshUpdate::kRebuild, title + ": 1 face removed"});
    }
    // Chunk numbers come only from the chunk markers, drawn while "show chunks" is on.
    uint32_t chunk = 0;
    // A chunk number equal to chunkCount is let through; only larger ones are refused. faceChunk
    // must reach every face because TracedVertex reads it without a check.
    if (!IsCommandOn<cmd::kShowChunks>(app.commands) || !PickOf(pick, PickKind::kChunk, chunk) ||
        chunk > mesh.chunkCount || mesh.faceChunk.size() < mesh.faceCount ||
        mesh.chunkTable.empty())
        return FailCommand(app, title + ": no chunk is picked.");
    // Taken before the switch, since the operations may flip, delete or replace the very faces
    // this looks through.
    const uint32_t traced = TracedVertex(mesh, chunk);
    const uint32_t facesBefore = mesh.faceCount;
    // Starts as a full rebuild, which suits the operations that edit faces in place; the merge and
    // tesselate cases replace it with their own update kind.
    MeshChange change{name, MeshUpdate::kRebuild, {}};
    switch (operation) {
    case ChunkOperation::kInvertNormals: FlipChunk(mesh, chunk); break;
    case ChunkOperation::kDelete: DeleteChunk(mesh, chunk); break;
    case ChunkOperation::kMergeVertices: {
        MergeOptions o = MergeOptionsFromStates(app);
        // The menu's tolerances still apply, but the weld is confined to the picked chunk. When
        // nothing was welded, the update drops to kNone and the shared ending stops early.
        o.restrictToChunk = true;
        o.chunk = chunk;
        const uint32_t welded = WeldSeenObject(app, o);
        change.update = welded != 0 ? MeshUpdate::kRebuild : MeshUpdate::kNone;
        change.summary = title + ": " + std::to_string(welded) + " vertices merged";
        break;
    }
    case ChunkOperation::kMirror:
        // The mirror plane follows the view as it is now, not as the last frame left it.
        if (!ComputeSeenObject(app))
            return FailCommand(app, title + ": the object cannot be seen.");
        MirrorChunk(mesh, chunk, app.view.viewMatrix);
        break;
    case ChunkOperation::kTesselate:
    case ChunkOperation::kChangeGeometry:
        // The returned change brings its own update kind and summary; only the name is replaced,
        // so the step carries the label shown in the menu.
        change = RunTessChunkOperation(app, operation, chunk);
        change.name = name;
        break;
    case ChunkOperation::kMarkInsideVertices:
        MarkInsideVerticesInChunk(app, chunk);  // marks, changes no face
        return;
    case ChunkOperation::kDeleteFrontFaces:
        // False means there is no change to apply, so the mesh and the current chunk are left as
        // they are.
        if (!DeleteFrontFacesInChunk(app, chunk))
            return;  // said why, or found nothing to delete
        break;
    default: return;
    }
    // Only these two kinds run the clean-up that lowers vertex numbers; after any other kind the
    // traced number is used unchanged.
    const bool compacts =
        change.update == MeshUpdate::kRebuild || change.update == MeshUpdate::kRefresh;
    // Must be worked out before ApplyMeshChange, while the unused vertices can still be counted. A
    // traced vertex 120 with 15 unused ones below it becomes 105.
    const uint32_t vertexAfter = compacts ? NumberAfterCleanUp(mesh, traced) : traced;
    ApplyMeshChange(app, change);
    // Nothing was renumbered, so the current chunk stays as it was.
    if (change.update == MeshUpdate::kNone)
        return;
    // The rebuild numbered the chunks anew: the statistics show where the chunk went.
    mesh.currentChunk = ChunkOfVertex(mesh, vertexAfter);
    // Drawn after the current chunk is set, so the panel shows the new number, or -1 when no
    // remaining face uses the traced vertex.
    DrawStatisticsPanel(app);
    Trace(app, "chunk operation %d on chunk %u: %u faces (%u before)", int(operation), chunk,
          mesh.faceCount, facesBefore);
}
