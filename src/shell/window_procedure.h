#pragma once
// What the window's events do: keys choose commands or open files, the left button picks
// in the view and chooses menu items, drags turn the view or move handles, the wheel
// scrolls the menu, a resize lays the view out again. One event at a time, on the main
// thread, between two frames.
#include <cstdint>

#include "base/window_event.h"

struct App;

void HandleEvent(App& app, const WindowEvent& event);

// A key press.
void HandleKeyDown(App& app, uint32_t keyCode);

// True when the point lies in the view (client coordinates; the view starts 30 rows down).
bool InView(const App& app, int32_t x, int32_t y);
