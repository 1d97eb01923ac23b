#pragma once
// What the renderer reads of the command states: the one translation from the menu's
// states to the frame's settings, for the frame driver and for the commands that compute
// what a frame would show (the 3DS save).
struct CommandTable;
struct RenderSettings;

RenderSettings RenderSettingsFromCommands(const CommandTable& commands);
