#pragma once
// The App's part in each frame: the frame hooks the renderer calls at their places in the
// frame sequence (render/frame_renderer.h). The modelling tools join here as they arrive;
// each hook reads the App's command states to decide whether its tool is on.
#include "render/frame_renderer.h"

struct App;

class AppFrameHooks final : public FrameHooks {
public:
    explicit AppFrameHooks(App& app) : app_(app) {}
    void DrawLateOverlays(FrameContext& frame) override;

private:
    App& app_;
};
