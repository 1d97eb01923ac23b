#include "shell/frame_hooks.h"

#include "render/overlays.h"
#include "shell/app.h"
#include "ui/command_states.h"

void AppFrameHooks::DrawLateOverlays(FrameContext& frame)
{
    const Interaction& in = app_.interaction;
    // FIXME: in the two sketched-area parts the sketch tool marks its vertex lists here,
    // with the sketch tools; their canvas is not shown.
    if (IsSketchedPart(CommandState<cmd::kChoosePartToEdit>(app_.commands)))
        return;
    if (!in.sketchCanvas.empty())
        DrawSketchCanvas(frame.buffers, in.sketchCanvas.span());
}
