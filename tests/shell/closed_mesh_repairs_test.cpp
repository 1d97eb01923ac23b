// Every mesh repair that does not exist to delete faces, run through the App's command path
// on every closed shape of the test data, must leave the object closed (no edge used by one
// face or by three) and wound one way; the ones that only split faces keep the volume too.
//
// Left out: the commands whose job is to delete faces ("remove inside faces", "crop faces",
// "crop front", the three "remove triangles ..." commands, "remove dummy triangles", the
// optimisation "remove clenched triangles", and the chunk operations "delete chunk",
// "remove triangle" and "delete front faces in selected chunk"); the analyses, which change
// no face ("mark inside vertices" and its chunk operation, "mark intersected edges", "show
// octal tree"); and the modelling tools (deformations, splines, Bezier objects, sketching),
// which build shapes rather than repair them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "closed_meshes.h"
#include "formats/load_object.h"
#include "platform/headless_platform.h"
#include "shell/app.h"
#include "shell/command_actions.h"
#include "shell/frame_driver.h"
#include "shell/startup.h"
#include "ui/command_states.h"
#include "ui/commands.h"

namespace {

// The tessellation area: the middle of the view, where every test object is drawn.
void SetMiddleArea(App& app)
{
    const Layout& l = app.layout;
    const float area[4] = {float(l.viewWidth) * 0.3f, float(l.viewHeight) * 0.25f,
                           float(l.viewWidth) * 0.65f, float(l.viewHeight) * 0.75f};
    std::copy(area, area + 4, app.layout.tessellationArea);
}

void Tesselate(App& app, TesselateTarget target, PartToTesselate part)
{
    SetMiddleArea(app);
    SetCommandState<cmd::kTesselateTarget>(app.commands, target);
    SetCommandState<cmd::kPartToTesselate>(app.commands, part);
    ChooseAndDispatch(app, cmd::kTesselateSelectedPart);
}

void Optimize(App& app, Optimization o)
{
    SetCommandState<cmd::kSelectOptimization>(app.commands, o);
    ChooseAndDispatch(app, cmd::kProcessOptimization);
}

// A chunk operation on chunk 1, picked with "show chunks" on as a click on its marker.
void OnChunk(App& app, ChunkOperation operation)
{
    SetCommandState<cmd::kShowChunks>(app.commands, OffOn::kOn);
    SetCommandState<cmd::kChunkOperations>(app.commands, operation);
    RunChunkOperation(app, 1);
}

struct Repair {
    const char* name;
    std::function<void(App&)> run;
    bool keepsVolume;                 // only splits faces (or changes nothing)
    uint32_t maxFaces = 0xFFFFFFFFu;  // larger objects take too long for a unit test
};

const Repair kRepairs[] = {
    {"remove cracks", [](App& a) { ChooseAndDispatch(a, cmd::kRemoveCracks); }, true},
    {"tesselate selected part: whole object",
     [](App& a) { Tesselate(a, TesselateTarget::kWholeObject, PartToTesselate::kWholeObject); },
     true},
    {"tesselate selected part: area",
     [](App& a) { Tesselate(a, TesselateTarget::kArea, PartToTesselate::kWholeObject); }, true},
    {"tesselate selected part: area, Z coordinate positive",
     [](App& a) { Tesselate(a, TesselateTarget::kArea, PartToTesselate::kPositiveZVertices); },
     true},
    {"tesselate selected part: whole object, Z coordinate positive",
     [](App& a) {
         Tesselate(a, TesselateTarget::kWholeObject, PartToTesselate::kPositiveZVertices);
     },
     true},
    {"tesselate chunk",
     [](App& a) {
         SetCommandState<cmd::kTesselateTarget>(a.commands, TesselateTarget::kWholeObject);
         OnChunk(a, ChunkOperation::kTesselate);
     },
     true},
    {"tesselate chunk: area, Z coordinate positive",
     [](App& a) {
         SetMiddleArea(a);
         SetCommandState<cmd::kTesselateTarget>(a.commands, TesselateTarget::kArea);
         SetCommandState<cmd::kPartToTesselate>(a.commands, PartToTesselate::kPositiveZVertices);
         OnChunk(a, ChunkOperation::kTesselate);
     },
     true},
    {"tesselate triangles with inner vertices and intersected edges",
     [](App& a) {
         ChooseAndDispatch(a, cmd::kMarkInsideVertices);  // off -> on: analysed
         ChooseAndDispatch(a, cmd::kMarkIntersectedEdges);
         ChooseAndDispatch(a, cmd::kTesselateInner);
     },
     true,
     // The inside analysis draws the object from hundreds of orientations: a minute and
     // more for the 43,368 faces of cycloidal.3ds.
     10000},
    {"process optimization: fill holes", [](App& a) { Optimize(a, Optimization::kFillHoles); },
     true},
    {"process optimization: deform geometry",
     [](App& a) { Optimize(a, Optimization::kDeformGeometry); }, false},
    {"process optimization: decrease shortest edge",
     [](App& a) { Optimize(a, Optimization::kDecreaseShortestEdge); }, false},
    {"change geometry of chunk: fill holes",
     [](App& a) {
         SetCommandState<cmd::kSelectOptimization>(a.commands, Optimization::kFillHoles);
         OnChunk(a, ChunkOperation::kChangeGeometry);
     },
     true},
    {"smooth inside edges", [](App& a) { ChooseAndDispatch(a, cmd::kSmoothInsideEdges); }, false},
    {"smooth inside edges 2", [](App& a) { ChooseAndDispatch(a, cmd::kSmoothInsideEdges2); },
     false},
    {"tesselate - put new vertex in edge-triangle intersection point",
     [](App& a) { ChooseAndDispatch(a, cmd::kTesselateEdgeIntersection); }, true},
    {"merge vertices", [](App& a) { ChooseAndDispatch(a, cmd::kMergeVertices); }, false},
    {"merge vertices in chunk", [](App& a) { OnChunk(a, ChunkOperation::kMergeVertices); }, false},
    {"sort chunks", [](App& a) { ChooseAndDispatch(a, cmd::kSortChunks); }, true},
    {"remove unused vertices", [](App& a) { ChooseAndDispatch(a, cmd::kRemoveUnusedVertices); },
     true},
    {"fix normal vector", [](App& a) { ChooseAndDispatch(a, cmd::kFixNormalVector); }, true},
    // Turning the chunk changes the volume's sign; every side stays paired.
    {"invert normal vectors in selected chunk",
     [](App& a) { OnChunk(a, ChunkOperation::kInvertNormals); }, false},
    {"mirror chunk X axis depend", [](App& a) { OnChunk(a, ChunkOperation::kMirror); }, false},
};

}  // namespace

TEST(ClosedMeshRepairs, KeepTheObjectClosedAndWoundOneWay)
{
    HeadlessPlatform platform;
    std::unique_ptr<App> app = Startup(platform, {});
    for (const char* file : kClosedMeshFiles)
        for (const Repair& repair : kRepairs) {
            SCOPED_TRACE(testing::Message() << file << ": " << repair.name);
            // Every option at its initial value, the object as loaded.
            ResetCommandStates(app->commands);
            NullProgress progress;
            ASSERT_TRUE(LoadObjectFile(app->mesh, DataPath(file), progress).Ok());
            if (app->mesh.faceCount > repair.maxFaces)
                continue;
            ASSERT_EQ(CountSeams(app->mesh), Seams{}) << "the file is not closed";
            const double volume = SixTimesVolume(app->mesh);
            RunFrame(*app);  // the weld and the mirror work on the object as it is seen
            repair.run(*app);
            const Seams after = CountSeams(app->mesh);
            EXPECT_EQ(after.openEdges, 0u);
            EXPECT_EQ(after.oddEdges, 0u);
            EXPECT_EQ(after.unpairedSides, 0u);
            if (repair.keepsVolume) {
                EXPECT_NEAR(SixTimesVolume(app->mesh), volume, std::abs(volume) * 1e-4);
            }
        }
}
