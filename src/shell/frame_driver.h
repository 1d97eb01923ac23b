#pragma once
// The main loop and the frame it draws on every pass, whether or not anything changed.
struct App;

// One frame: clears the pick buffer, draws the view (the renderer, or a full-view tool),
// advances the automatic rotation, shows the shading mode's name in the status line and
// paints the window once.
void RunFrame(App& app);

// True when the loop may sleep 8 ms after a frame: no interactive mode needs full speed
// and "set speed" is "idle".
bool MayIdle(const App& app);

// Frames and events until the window closes or Escape; one event at most between two
// frames. Returns the exit status.
int MainLoop(App& app);
