/*
 * Turns the states of the menu commands into the settings one frame is drawn with, and uses the
 * same translation to ask which vertices are seen. RenderSettingsFromCommands reads the table
 * afresh on each call and keeps nothing, so ComputeSeenObject works from the command states of
 * that moment.
 */
#include "shell/render_settings.h"

#include "render/frame_renderer.h"
#include "render/view_state.h"
#include "shell/app.h"
#include "ui/command_states.h"

RenderSettings RenderSettingsFromCommands(const CommandTable& c)
{
    RenderSettings s;
    s.shadingMode = ShadingModeFromNumber(c[cmd::kDisplayingModel]);
    s.backfaceCulling = CommandState<cmd::kBackfaceCulling>(c) == OnOff::kOn;
    s.motionBlur = CommandState<cmd::kMotionBlur>(c) == OnOff::kOn;
    s.smallTextureMode = CommandState<cmd::kSmallTextureMode>(c) == OffOn::kOn;
    s.displayShadow = CommandState<cmd::kDisplayShadow>(c) == OffOn::kOn;
    s.showRpShadows = CommandState<cmd::kShowRpShadows>(c) == OffOn::kOn;
    s.rpBumps = int32_t(CommandState<cmd::kDisplayRpBumps>(c));
    s.mandelbrotContent = CommandState<cmd::kTextureContent>(c) == TextureContent::kMandelbrot;
    s.submitDeformation = CommandState<cmd::kSubmitDeformation>(c) == OffOn::kOn;
    s.drawValenceEdges = IsCommandOn<cmd::kDrawValenceEdges>(c);
    // Two commands lead to the marks: deleting front faces shows them even when the mark command
    // itself is off.
    s.markCollidedEdges =
        IsCommandOn<cmd::kMarkIntersectedEdges>(c) ||
        CommandState<cmd::kChunkOperations>(c) == ChunkOperation::kDeleteFrontFaces;
    s.showChunks = IsCommandOn<cmd::kShowChunks>(c);
    s.tessellationAreaOn = CommandState<cmd::kSetTesselateArea>(c) == OnOff::kOn;
    s.tools.partToEdit = CommandState<cmd::kChoosePartToEdit>(c);
    s.tools.editElement = CommandState<cmd::kEditMesh>(c);
    s.tools.splinesObjects = IsCommandOn<cmd::kSplinesObjects>(c);
    s.tools.deformationChosen = IsCommandOn<cmd::kChooseDeformation>(c);
    s.tools.bezierSelected = IsCommandOn<cmd::kSelectBezierObject>(c);
    s.tools.bezierTriangle = CommandState<cmd::kSelectBezierObject>(c) == BezierObject::kTriangle;
    return s;
}

bool ComputeSeenObject(App& app)
{
    // An object without faces or without vertices has nothing to be seen, so the computation is
    // skipped and false returned.
    if (app.mesh.faceCount == 0 || app.mesh.vertexCount == 0)
        return false;
    return ComputeSeenVertices(app.view, app.mesh, RenderSettingsFromCommands(app.commands).tools);
}
