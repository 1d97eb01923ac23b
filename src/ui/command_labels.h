#pragma once
// The commands by their words, for the command line: a command is named by its menu label
// (its lines joined by one space) or by the heading drawn above it, a value by its text or,
// where the values have no names, by its number; and the names of the shortcut keys.
#include <cstdint>
#include <string>
#include <string_view>

// The label of a command as one line: its lines joined by one space, the blanks some lines
// end with dropped ("tesselate triangles with inner vertices and intersected edges").
std::string CommandLabel(int command);

// The text of value `index` as one line, joined as labels are; empty when the values have
// no names (a list of blank texts, as "submit deformation" has, names nothing either).
std::string CommandValueLabel(int command, uint8_t index);

// Whether the command's values have names; without, a value is given by its number.
bool CommandValuesHaveNames(int command);

// The command whose label or heading is `text`. Runs of blanks count as one, blanks at
// either end and ASCII letter case are ignored. 0 when no command has that name.
int FindCommand(std::string_view text);

// The value of `command` that `text` names: a value text, compared as labels are, or for
// values without names a decimal number from 0 to count - 1. -1 when there is none (and
// always for a command without values).
int FindCommandValue(int command, std::string_view text);

// The name of a shortcut key code: "F12", "Space", "Tab", "Pause", "numpad +", "IME" (the
// two codes no ordinary key produces), a letter or digit in quotes ('T').
std::string KeyName(uint8_t code);

// The shortcut keys of a command for a listing, separated by ", ": a key that an earlier
// item of the menu takes first is in parentheses ("(Space)": it never reaches this
// command); "none" when there are no keys.
std::string CommandKeysText(int command);
