#pragma once
// From process start to the first pass of the main loop.
#include <memory>

#include "shell/app.h"

// Lays the window out from the screen size (the panel decides its width, then the view is
// cut again), makes the buffers, opens the window "Veskaro", sets the control-area handles
// and the deformation lattice to rest, loads the first object (the file of the options or
// the one chosen in the dialog) and draws the menu. `platform` must outlive the App.
std::unique_ptr<App> Startup(Platform& platform, AppOptions options);
