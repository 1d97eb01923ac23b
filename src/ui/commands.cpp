#include "ui/commands.h"

#include <algorithm>
#include <cassert>

#include "render/shading_modes.h"
#include "ui/text.h"

namespace {

// Value and line separators spelled out, so the table below reads like the menu.
#define V "\2"
#define L "\1"

constexpr uint8_t kIme1 = key::kImeOn;
constexpr uint8_t kIme2 = key::kImeAccept;

// Indexed by command number. Texts are shown exactly as written here (trailing blanks
// included: "off " and "with inner vertices " are distinct texts of their own).
constexpr CommandText kCommands[kCommandCount + 1] = {
    {},
    /* 1 */ {"", "rotary axle", "y" V "z" V "x" V "cust", 4, 0, {key::kF12, 0}},
    /* 2 */ {"effects", "motion blur", "on" V "off", 2, 1, {key::kF1, 0}},
    /* 3 */ {"", "zoom in", "", 0, 0, {key::kF3, key::kNumpadPlus}},
    /* 4 */ {"", "zoom out", "", 0, 0, {key::kF4, key::kNumpadMinus}},
    /* 5 */
    {"",
     "texture mapping",
     "xy coordinates" V "xz coordinates" V "yz coordinates" V "spherical",
     4,
     0,
     {key::kF5, 0}},
    /* 6 */ {"", "random lights", "", 2, 0, {key::kTab, 0}},
    /* 7 */ {"", "displaying model", "", kShadingModeCount, 0, {key::kSpace, 0}},
    /* 8 */ {"", "bumps mode", "random" V "texture dependent", 2, 0, {key::kF6, 0}},
    /* 9 */ {"", "texture content", "stripes" V "xor" V "Mandelbrot" V "none", 4, 0, {key::kF7, 0}},
    /* 10 */
    {"file",
     "select save format",
     "3ds" V "stl" V "ply" V "asc" V "chunks" V "wav" V "mod",
     7,
     0,
     {key::kF8, 0}},
    /* 11 */ {"", "process save", "", 0, 0, {key::kSpace, 0}},
    /* 12 */ {"", "backface culling", "on" V "off", 2, 1, {key::kF9, 0}},
    /* 13 */ {"", "do displacement", "", 0, 0, {'D', 0}},
    /* 14 */ {"", "tesselate selected part", "", 0, 0, {'T', 0}},
    /* 15 */ {"", "set current object", "file" V "heart" V "tetrahedron", 3, 0, {key::kF2, 0}},
    /* 16 */ {"shadow parameters", "randomize shadow", "", 2, 0, {'U', 0}},
    /* 17 */ {"", "edit mesh", "off" V "vertex" V "face" V "edge", 4, 0, {'V', 0}},
    /* 18 */ {"", "set tesselate area", "on" V "off", 2, 1, {'W', 0}},
    /* 19 */ {"", "set transparent color", "white" V "black", 2, 0, {'C', 0}},
    /* 20 */
    {"",
     "1 factor - displacement",
     "1" V "2" V "3" V "4" V "5" V "6" V "7" V "8" V "9" V "10" V "11" V "12",
     12,
     0,
     {'F', 0}},
    /* 21 */
    {"Bezier objects",
     "select Bezier object",
     "off" V "pot" V "cup" V "spoon" V "box" V "triangle",
     6,
     0,
     {'B', 0}},
    /* 22 */
    {"",
     "2 factor - tolerance",
     "1" V "2" V "3" V "4" V "5" V "6" V "7" V "8" V "9" V "10" V "11" V "12",
     12,
     1,
     {'A', 0}},
    /* 23 */ {"", "edit Bezier object", "off" V "on", 2, 0, {'E', 0}},
    /* 24 */
    {"tess./displacement",
     "set part to tesselate" L "and displacement",
     "whole object" V "Z coordinate positive" L "vertices only",
     2,
     0,
     {0, 0}},
    /* 25 */ {"", "set speed", "idle" V "full", 2, 0, {'S', 0}},
    /* 26 */ {"", "remove unused vertices", "", 0, 0, {key::kPause, 0}},
    /* 27 */
    {"splines objects",
     "pipe / solid with wall" L "based on rotated spline",
     "off" V "edit" V "pipe" V "wall",
     4,
     0,
     {'P', 0}},
    /* 28 */ {"", "spline segments count", "2" V "4" V "8" V "16", 4, 2, {'I', 0}},
    /* 29 */
    {"", "select curve type", "Bezier" V "Bspline" V "Catmull-Rom" V "Hermite", 4, 0, {'I', 0}},
    /* 30 */ {"", "shatter effect", "off" V "on", 2, 0, {'I', 0}},
    /* 31 */
    {"edit/deform",
     "choose part to edit",
     "off " V "joined object" V "chunk" V "whole object" V "area" V "sketched vector area" L
     "dependent with rigid" L "part" V "sketched vector area" L "dependent without rigid" L "part",
     7,
     0,
     {'H', kIme1}},
    /* 32 */ {"", "merge vertices", "", 0, 0, {'Q', 0}},
    /* 33 */ {"", "draw normal vectors", "off" V "triangles" V "vertices", 3, 0, {'O', 0}},
    /* 34 */ {"", "Z coordinate & chunk care", "off" V "on" V "chunk", 3, 1, {'R', 0}},
    /* 35 */ {"inner elements", "remove inside faces", "", 0, 0, {'T', 0}},
    /* 36 */ {"", "mark intersected edges", "off" V "on", 2, 0, {kIme1, kIme2}},
    /* 37 */ {"", "small texture mode", "off" V "on", 2, 0, {kIme1, kIme2}},
    /* 38 */ {"", "smooth inside edges", "", 0, 0, {kIme1, kIme2}},
    /* 39 */ {"", "crop faces", "", 0, 0, {kIme1, kIme2}},
    /* 40 */
    {"chunk",
     "chunk or triangle" L "operations",
     "off" V "invert normal vectors" L "in selected chunk" V "tesselate chunk" V
     "mirror chunk X axis" L "depend" V "delete chunk" V "change geometry" L "of chunk" V
     "merge vertices in chunk" V "remove triangle" V "mark inside vertices" L "in selected chunk" V
     "delete front faces in" L "selected chunk",
     10,
     0,
     {kIme1, kIme2}},
    /* 41 */ {"", "crop front", "", 0, 0, {kIme1, kIme2}},
    /* 42 */ {"", "show RP shadows", "off" V "on", 2, 0, {kIme1, kIme2}},
    /* 43 */ {"", "smooth inside edges 2", "", 0, 0, {kIme1, kIme2}},
    /* 44 */
    {"",
     "tesselate triangles" L "with inner vertices " L "and intersected edges",
     "",
     0,
     0,
     {kIme1, kIme2}},
    /* 45 */ {"", "mark inside vertices", "off" V "on", 2, 0, {kIme1, kIme2}},
    /* 46 */
    {"",
     "remove triangles with" L "inside vertices and" L "without intersected edges",
     "",
     0,
     0,
     {kIme1, kIme2}},
    /* 47 */ {"", "remove dummy triangles", "", 0, 0, {kIme1, kIme2}},
    /* 48 */ {"", "remove cracks", "", 0, 0, {kIme1, kIme2}},
    /* 49 */
    {"", "tesselate and displacement" L "target", "area" V "whole object", 2, 1, {kIme1, kIme2}},
    /* 50 */ {"", "show chunks", "off" V "on", 2, 0, {kIme1, kIme2}},
    /* 51 */ {"texture parameters", "texture +", "", 0, 0, {kIme1, kIme2}},
    /* 52 */ {"", "texture -", "", 0, 0, {kIme1, kIme2}},
    /* 53 */ {"", "fix normal vector", "", 0, 0, {kIme1, kIme2}},
    /* 54 */ {"", "make serie", "", 0, 0, {kIme1, kIme2}},
    /* 55 */ {"", "sort chunks", "", 0, 0, {0, 0}},
    /* 56 */ {"", "submit deformation", " " V " ", 2, 0, {0, 0}},
    /* 57 */ {"", "zero edit values", "", 2, 0, {0, 0}},
    /* 58 */ {"", "run / stop", "stop" V "run", 2, 1, {key::kF11, 0}},
    /* 59 */ {"", "display shadow", "off" V "on", 2, 0, {0, 0}},
    /* 60 */
    {"", "choose deformation", "off " V "patch" V "volume" V "spline" V "twist", 5, 0, {0, 0}},
    /* 61 */ {"", "display RP bumps", "off " V "1" V "2" V "3", 4, 0, {0, 0}},
    /* 62 */ {"", "make deformation joined" L "(N key) object dependent", "", 0, 0, {0, 0}},
    /* 63 */ {"", "draw valence edges", "off" V "on", 2, 0, {0, 0}},
    /* 64 */ {"", "texture into object" L "transformation", "", 1, 0, {0, 0}},
    /* 65 */
    {"optimization/deform",
     "select optimization",
     "fill holes" V "deform geometry" V "decrease shortest edge" V "remove clenched" L "triangles",
     4,
     0,
     {0, 0}},
    /* 66 */ {"", "process optimization", "", 0, 0, {0, 0}},
    /* 67 */ {"", "morph", "off" V "on", 2, 0, {0, 0}},
    /* 68 */ {"", "draw wave", "off" V "on", 2, 0, {0, 0}},
    /* 69 */
    {"", "remove triangles with all" L "corners marked as inner" L "vertices", "", 0, 0, {0, 0}},
    /* 70 */
    {"",
     "tesselate - put new vertex" L "in edge-triangle" L "intersection point",
     "",
     0,
     0,
     {0, 0}},
    /* 71 */ {"", "sketch new object", "off" V "on", 2, 0, {0, 0}},
    /* 72 */ {"", "show octal tree", "off" V "on", 2, 0, {0, 0}},
    /* 73 */ {"", "make spheres animation", "off" V "on", 2, 0, {0, 0}},
    /* 74 */ {"", "open new", "", 0, 0, {0, 0}},
    /* 75 */ {"", "open - join", "", 0, 0, {0, 0}},
};
#undef V
#undef L

constexpr int CountChar(std::string_view text, char c)
{
    int n = 0;
    for (char x : text)
        n += x == c;
    return n;
}

// Lines of the tallest value text.
constexpr int MaxValueLines(std::string_view values)
{
    int most = 1, lines = 1;
    for (char x : values) {
        if (x == kValueBreak)
            lines = 1;
        else if (x == kLineBreak && ++lines > most)
            most = lines;
    }
    return most;
}

constexpr bool CheckTable()
{
    for (int n = 1; n <= kCommandCount; ++n) {
        const CommandText& c = kCommands[n];
        if (c.label.empty() || c.valueCount > 31 || (c.valueCount && c.initial >= c.valueCount))
            return false;
        if (!c.values.empty() && CountChar(c.values, kValueBreak) + 1 != c.valueCount)
            return false;
        if (CountChar(c.label, kLineBreak) > 3 || MaxValueLines(c.values) > 4)
            return false;
    }
    return true;
}
static_assert(CheckTable(),
              "every value list must match its count, and items have at most 4 lines");

}  // namespace

const CommandText& GetCommandText(int command)
{
    assert(command >= 1 && command <= kCommandCount);
    return kCommands[command];
}

uint8_t CommandFlags(int command)
{
    const CommandText& c = GetCommandText(command);
    const int lines = std::max(CountChar(c.label, kLineBreak) + 1, MaxValueLines(c.values));
    return uint8_t(c.valueCount | (c.heading.empty() ? 0 : 0x20) | ((lines - 1) << 6));
}

std::string_view CommandValueText(int command, uint8_t index)
{
    std::string_view values = GetCommandText(command).values;
    for (uint8_t i = 0; i < index; ++i) {
        const size_t next = values.find(kValueBreak);
        if (next == std::string_view::npos)
            return {};
        values.remove_prefix(next + 1);
    }
    return values.substr(0, values.find(kValueBreak));
}

std::string_view ShadingModeName(uint8_t mode)
{
    return mode < kShadingModeCount ? kShadingModes[mode].name : "";
}

CommandTable::CommandTable() { ResetCommandStates(*this); }

void ResetCommandStates(CommandTable& table)
{
    table.state[0] = kNoState;
    for (int n = 1; n <= kCommandCount; ++n) {
        const CommandText& c = kCommands[n];
        table.state[size_t(n)] = c.valueCount ? c.initial : kNoState;
    }
    table.pending = 0;
    table.busy = 0;
}

void StepCommand(CommandTable& table, int command)
{
    assert(command >= 1 && command <= kCommandCount);
    uint8_t& s = table.state[size_t(command)];
    s = uint8_t(s + 1);
    if (s == kCommands[command].valueCount)
        s = 0;
}
