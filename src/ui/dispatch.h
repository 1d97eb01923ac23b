#pragma once
// Choosing and running commands: the shortcut keys, the dispatcher with its busy rule, and
// the state side of leaving the modal commands.
#include <cstdint>

#include "ui/commands.h"

// The action of a command, called with the command's new state already in place.
// `context` is the application record that owns the action table.
using CommandAction = void (*)(void* context, int command);

struct ActionTable {
    CommandAction actions[kCommandCount + 1] = {};  // indexed by command number; null: state only
    void* context = nullptr;
};

// Finds the first command in menu order that has `keyCode` as one of its shortcut keys,
// steps it and makes it pending. Returns the command number, or 0 when no command uses the
// key. The caller redraws the menu and dispatches.
int CommandKey(CommandTable& table, uint8_t keyCode);

// Steps `command` and makes it pending (a menu choice). The caller redraws and dispatches.
void ChooseCommand(CommandTable& table, int command);

// Runs the pending command's action once, unless an action is already running (then the
// command stays pending and runs at the next dispatch). Returns true when it ran one.
bool DispatchCommand(CommandTable& table, const ActionTable& actions);

// The modal commands turned off by LeaveModes, by bit of the keep mask.
inline constexpr int kModalCommands[7] = {
    cmd::kEditMesh,          cmd::kSelectBezierObject, cmd::kEditBezierObject, cmd::kSplinesObjects,
    cmd::kChooseDeformation, cmd::kShowChunks,         cmd::kChunkOperations,
};
// clang-format off
namespace keep {
enum : uint32_t {
    kEditMesh = 1u << 0, kBezier = 1u << 1, kEditBezier = 1u << 2, kSplines = 1u << 3,
    kDeformation = 1u << 4, kShowChunks = 1u << 5, kChunkOperations = 1u << 6,
    kNoMask = 0xFFFFFFFFu,  // keep every mode: only the analyses are discarded
};
}  // namespace keep
// clang-format on

// Turns the modal commands whose bit is clear in keepMask off (state 0). Returns true when
// the object must be rebuilt from its file: neither the Bezier nor the splines bit is kept
// and "select Bezier object" or "splines objects" was on.
bool TurnOffModes(CommandTable& table, uint32_t keepMask);
