#pragma once
// The actions of the 75 commands, run by the dispatcher with the command's new state in
// place, and the mode exclusion they share.
#include <cstdint>

#include "ui/dispatch.h"

struct App;

// The action table of `app` (context = the App).
ActionTable MakeActionTable(App& app);

// Turns off the modal commands not kept by keepMask (see keep::), rebuilds the object from
// its file when a Bezier or spline object was shown and neither mode is kept, discards the
// analyses unless keepAnalyses (turning their two marking commands off), and redraws the
// menu. keep::kNoMask turns nothing off.
void LeaveModes(App& app, uint32_t keepMask, bool keepAnalyses);

// Steps and runs a command as a menu choice or shortcut would (used by tests and the key
// handler): makes it pending, redraws the menu and dispatches.
void ChooseAndDispatch(App& app, int command);

// The chunk operation chosen under "chunk or triangle" / "operations", applied to the
// picked element (a click in the view).
void RunChunkOperation(App& app, uint32_t pickedElement);
