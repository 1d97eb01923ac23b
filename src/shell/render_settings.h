#pragma once
// What the renderer reads of the command states: the one translation from the menu's
// states to the frame's settings, for the frame driver and for the commands that compute
// what a frame would show (the 3DS save).
struct CommandTable;
struct RenderSettings;

RenderSettings RenderSettingsFromCommands(const CommandTable& commands);

struct App;

// The view arrays (screen positions, view normals) of the object as a frame would show it
// now, computed on demand for the commands that read them (the weld, the 3DS save, the
// crops, the mirror): a frame's arrays may be older than the object or the view (none is
// drawn while "draw wave" is on), and their sizes say nothing of that. False, changing
// nothing, when the object's arrays are not there.
bool ComputeSeenObject(App& app);
