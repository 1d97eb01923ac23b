#pragma once
// What the window's events do: keys choose commands or open files, the left button picks
// in the view and chooses menu items, drags turn the view or move handles, the wheel
// scrolls the menu, a resize lays the view out again. One event at a time, on the main
// thread, between two frames.
#include <cstdint>

#include "base/window_event.h"

struct App;

void HandleEvent(App& app, const WindowEvent& event);

// A key press with the mods:: bits `held` down. With Ctrl or Alt held it is a chord and goes
// to HandleChord only; otherwise (Shift alone included) it chooses the key's command and
// then acts as a fixed key: N and M open an object, X a texture picture, Escape ends.
void HandleKeyDown(App& app, uint32_t keyCode, uint8_t held = 0);

// A chord: runs what the chord table gives this exact key and set of held modifiers, if
// anything, and nothing while a command is pending. Ctrl+Z is undo, Ctrl+Shift+Z and Ctrl+Y
// redo (for now they only say that there is nothing to undo or redo).
void HandleChord(App& app, uint32_t keyCode, uint8_t held);

// True when the point lies in the view (client coordinates; the view starts 30 rows down).
bool InView(const App& app, int32_t x, int32_t y);
