#include "ui/dispatch.h"

#include "ui/command_states.h"
#include "ui/menu.h"

int CommandKey(CommandTable& table, uint8_t keyCode)
{
    if (keyCode == 0)
        return 0;
    // note: menu order, not command number, decides between commands that share a key:
    // Space reaches "displaying model" before "process save", T "remove inside faces"
    // before "tesselate selected part".
    for (uint16_t command : kMenuOrder) {
        const CommandText& c = GetCommandText(command);
        if (c.keys[0] == keyCode || c.keys[1] == keyCode) {
            ChooseCommand(table, command);
            return command;
        }
    }
    return 0;
}

void ChooseCommand(CommandTable& table, int command)
{
    StepCommand(table, command);
    table.pending.store(uint16_t(command));
}

bool DispatchCommand(CommandTable& table, const ActionTable& actions)
{
    const uint16_t command = table.pending.load();
    if (command == 0)
        return false;
    // A dispatch from inside a running action (a nested event loop) leaves the command
    // pending; the outer dispatch's end clears only what it ran.
    if (table.busy.exchange(1) != 0)
        return false;
    if (command <= kCommandCount && actions.actions[command])
        actions.actions[command](actions.context, command);
    table.pending.exchange(0);
    table.busy.exchange(0);
    return true;
}

bool TurnOffModes(CommandTable& table, uint32_t keepMask)
{
    const bool keepsBezierOrSplines = keepMask & (keep::kBezier | keep::kSplines);
    const bool modeWasOn =
        IsCommandOn<cmd::kSelectBezierObject>(table) || IsCommandOn<cmd::kSplinesObjects>(table);
    for (int bit = 0; bit < 7; ++bit)
        if (!(keepMask >> bit & 1))
            table.state[size_t(kModalCommands[bit])] = 0;
    return !keepsBezierOrSplines && modeWasOn;
}
