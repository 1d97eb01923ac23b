/*
 * Holds the constant menu table and answers questions from it: a command's texts, its packed
 * layout flags, and its first and next state. The table is checked while compiling, so the lookups
 * can index straight by command number and trust its counts. Value lists and multi-line texts are
 * single strings with separator characters inside, which the small helpers count or cut. What
 * changes at run time lives in the caller's CommandTable: its constructor fills it from the rows'
 * initial indexes, StepCommand advances one entry, and the dispatcher then picks up the pending
 * command.
 */
#include "ui/commands.h"

#include <algorithm>
#include <cassert>

#include "render/shading_modes.h"
#include "ui/text.h"

namespace {

// Value and line separators spelled out, so the table below reads like the menu.
#define V "\2"
// Both separators work by literal concatenation: "on" V "off" becomes one string with a single
// separator character between the words. Keeping them as separate literals matters before digits:
// in "1" V "2" the escape ends with its own literal, while "\22" written in one piece would be
// read as a single octal character.
#define L "\1"

// Many rows below share this pair of codes. CommandKey stops at the first match in menu order, so
// for such rows the position in the menu decides which command the key reaches.
constexpr uint8_t kIme1 = key::kImeOn;
constexpr uint8_t kIme2 = key::kImeAccept;
constexpr CommandRole kSetting = CommandRole::kSetting;
constexpr CommandRole kAction = CommandRole::kAction;

// Indexed by command number; each row names its command, and CheckTable holds row n to
// number n. Texts are shown exactly as written here (trailing blanks included: "off " and
// "with inner vertices " are distinct texts of their own).
// clang-format off
constexpr CommandText kCommands[kCommandCount + 1] = {
    {},
    {cmd::kRotaryAxle, kSetting, "", "rotary axle", "y" V "z" V "x" V "cust", 4, 0, {key::kF12, 0}},
    {cmd::kMotionBlur, kSetting, "effects", "motion blur", "on" V "off", 2, 1, {key::kF1, 0}},
    {cmd::kZoomIn, kAction, "", "zoom in", "", 0, 0, {key::kF3, key::kNumpadPlus}},
    {cmd::kZoomOut, kAction, "", "zoom out", "", 0, 0, {key::kF4, key::kNumpadMinus}},
    {cmd::kTextureMapping, kAction, "", "texture mapping",
     "xy coordinates" V "xz coordinates" V "yz coordinates" V "spherical", 4, 0, {key::kF5, 0}},
    {cmd::kRandomLights, kAction, "", "random lights", "", 2, 0, {key::kTab, 0}},
    {cmd::kDisplayingModel, kAction, "", "displaying model",
     "", kShadingModeCount, 0, {key::kSpace, 0}},
    {cmd::kBumpsMode, kAction, "", "bumps mode",
     "random" V "texture dependent", 2, 0, {key::kF6, 0}},
    {cmd::kTextureContent, kAction, "", "texture content",
     "stripes" V "xor" V "Mandelbrot" V "none", 4, 0, {key::kF7, 0}},
    {cmd::kSelectSaveFormat, kSetting, "file", "select save format",
     "3ds" V "stl" V "ply" V "asc" V "chunks" V "wav" V "mod", 7, 0, {key::kF8, 0}},
    {cmd::kProcessSave, kAction, "", "process save", "", 0, 0, {key::kSpace, 0}},
    {cmd::kBackfaceCulling, kSetting, "", "backface culling", "on" V "off", 2, 1, {key::kF9, 0}},
    // FIXME: a setting until its action (the displacement from the texture) is written.
    {cmd::kDoDisplacement, kSetting, "", "do displacement", "", 0, 0, {'D', 0}},
    {cmd::kTesselateSelectedPart, kAction, "", "tesselate selected part", "", 0, 0, {'T', 0}},
    {cmd::kSetCurrentObject, kAction, "", "set current object",
     "file" V "heart" V "tetrahedron", 3, 0, {key::kF2, 0}},
    {cmd::kRandomizeShadow, kAction, "shadow parameters", "randomize shadow", "", 2, 0, {'U', 0}},
    {cmd::kEditMesh, kAction, "", "edit mesh", "off" V "vertex" V "face" V "edge", 4, 0, {'V', 0}},
    {cmd::kSetTesselateArea, kSetting, "", "set tesselate area", "on" V "off", 2, 1, {'W', 0}},
    {cmd::kSetTransparentColor, kAction, "", "set transparent color",
     "white" V "black", 2, 0, {'C', 0}},
    // FIXME: a setting until its action (the displacement divisor and the curve samples per
    // segment) is written.
    {cmd::kDisplacementFactor, kSetting, "", "1 factor - displacement",
     "1" V "2" V "3" V "4" V "5" V "6" V "7" V "8" V "9" V "10" V "11" V "12", 12, 0, {'F', 0}},
    {cmd::kSelectBezierObject, kAction, "Bezier objects", "select Bezier object",
     "off" V "pot" V "cup" V "spoon" V "box" V "triangle", 6, 0, {'B', 0}},
    // FIXME: a setting until its action (rebuilding a shown spline object) is written.
    {cmd::kToleranceFactor, kSetting, "", "2 factor - tolerance",
     "1" V "2" V "3" V "4" V "5" V "6" V "7" V "8" V "9" V "10" V "11" V "12", 12, 1, {'A', 0}},
    {cmd::kEditBezierObject, kSetting, "", "edit Bezier object", "off" V "on", 2, 0, {'E', 0}},
    {cmd::kPartToTesselate, kSetting, "tess./displacement",
     "set part to tesselate" L "and displacement",
     "whole object" V "Z coordinate positive" L "vertices only",
     2, 0, {0, 0}},
    {cmd::kSetSpeed, kSetting, "", "set speed", "idle" V "full", 2, 0, {'S', 0}},
    {cmd::kRemoveUnusedVertices, kAction, "", "remove unused vertices", "", 0, 0, {key::kPause, 0}},
    {cmd::kSplinesObjects, kAction, "splines objects",
     "pipe / solid with wall" L "based on rotated spline",
     "off" V "edit" V "pipe" V "wall",
     4, 0, {'P', 0}},
    // FIXME: a setting until its action (setting up the spline sampling again) is written.
    {cmd::kSplineSegmentsCount, kSetting, "", "spline segments count",
     "2" V "4" V "8" V "16", 4, 2, {'I', 0}},
    {cmd::kSelectCurveType, kSetting, "", "select curve type",
     "Bezier" V "Bspline" V "Catmull-Rom" V "Hermite", 4, 0, {'I', 0}},
    {cmd::kShatterEffect, kAction, "", "shatter effect", "off" V "on", 2, 0, {'I', 0}},
    {cmd::kChoosePartToEdit, kAction, "edit/deform",
     "choose part to edit",
     "off " V "joined object" V "chunk" V "whole object" V "area" V
     "sketched vector area" L "dependent with rigid" L "part" V
     "sketched vector area" L "dependent without rigid" L "part",
     7, 0, {'H', kIme1}},
    {cmd::kMergeVertices, kAction, "", "merge vertices", "", 0, 0, {'Q', 0}},
    {cmd::kDrawNormalVectors, kSetting, "", "draw normal vectors",
     "off" V "triangles" V "vertices", 3, 0, {'O', 0}},
    {cmd::kZChunkCare, kSetting, "", "Z coordinate & chunk care",
     "off" V "on" V "chunk", 3, 1, {'R', 0}},
    {cmd::kRemoveInsideFaces, kAction, "inner elements", "remove inside faces", "", 0, 0, {'T', 0}},
    {cmd::kMarkIntersectedEdges, kAction, "", "mark intersected edges",
     "off" V "on", 2, 0, {kIme1, kIme2}},
    {cmd::kSmallTextureMode, kSetting, "", "small texture mode",
     "off" V "on", 2, 0, {kIme1, kIme2}},
    {cmd::kSmoothInsideEdges, kAction, "", "smooth inside edges", "", 0, 0, {kIme1, kIme2}},
    {cmd::kCropFaces, kAction, "", "crop faces", "", 0, 0, {kIme1, kIme2}},
    {cmd::kChunkOperations, kAction, "chunk",
     "chunk or triangle" L "operations",
     "off" V "invert normal vectors" L "in selected chunk" V "tesselate chunk" V
     "mirror chunk X axis" L "depend" V "delete chunk" V "change geometry" L "of chunk" V
     "merge vertices in chunk" V "remove triangle" V "mark inside vertices" L "in selected chunk" V
     "delete front faces in" L "selected chunk",
     10, 0, {kIme1, kIme2}},
    {cmd::kCropFront, kAction, "", "crop front", "", 0, 0, {kIme1, kIme2}},
    {cmd::kShowRpShadows, kAction, "", "show RP shadows", "off" V "on", 2, 0, {kIme1, kIme2}},
    {cmd::kSmoothInsideEdges2, kAction, "", "smooth inside edges 2", "", 0, 0, {kIme1, kIme2}},
    {cmd::kTesselateInner, kAction, "",
     "tesselate triangles" L "with inner vertices " L "and intersected edges",
     "", 0, 0, {kIme1, kIme2}},
    {cmd::kMarkInsideVertices, kAction, "", "mark inside vertices",
     "off" V "on", 2, 0, {kIme1, kIme2}},
    {cmd::kRemoveInsideMarked, kAction, "",
     "remove triangles with" L "inside vertices and" L "without intersected edges",
     "", 0, 0, {kIme1, kIme2}},
    {cmd::kRemoveDummyTriangles, kAction, "", "remove dummy triangles", "", 0, 0, {kIme1, kIme2}},
    {cmd::kRemoveCracks, kAction, "", "remove cracks", "", 0, 0, {kIme1, kIme2}},
    {cmd::kTesselateTarget, kSetting, "", "tesselate and displacement" L "target",
     "area" V "whole object", 2, 1, {kIme1, kIme2}},
    {cmd::kShowChunks, kAction, "", "show chunks", "off" V "on", 2, 0, {kIme1, kIme2}},
    {cmd::kTexturePlus, kAction, "texture parameters", "texture +", "", 0, 0, {kIme1, kIme2}},
    {cmd::kTextureMinus, kAction, "", "texture -", "", 0, 0, {kIme1, kIme2}},
    {cmd::kFixNormalVector, kAction, "", "fix normal vector", "", 0, 0, {kIme1, kIme2}},
    // FIXME: a setting until its action (the series of copies) is written.
    {cmd::kMakeSerie, kSetting, "", "make serie", "", 0, 0, {kIme1, kIme2}},
    {cmd::kSortChunks, kAction, "", "sort chunks", "", 0, 0, {0, 0}},
    {cmd::kSubmitDeformation, kAction, "", "submit deformation", " " V " ", 2, 0, {0, 0}},
    {cmd::kZeroEditValues, kAction, "", "zero edit values", "", 2, 0, {0, 0}},
    {cmd::kRunStop, kSetting, "", "run / stop", "stop" V "run", 2, 1, {key::kF11, 0}},
    {cmd::kDisplayShadow, kSetting, "", "display shadow", "off" V "on", 2, 0, {0, 0}},
    {cmd::kChooseDeformation, kAction, "", "choose deformation",
     "off " V "patch" V "volume" V "spline" V "twist", 5, 0, {0, 0}},
    {cmd::kDisplayRpBumps, kSetting, "", "display RP bumps",
     "off " V "1" V "2" V "3", 4, 0, {0, 0}},
    // FIXME: a setting until its action (the deformation by the joined object) is written.
    {cmd::kDeformJoined, kSetting, "", "make deformation joined" L "(N key) object dependent",
     "", 0, 0, {0, 0}},
    {cmd::kDrawValenceEdges, kSetting, "", "draw valence edges", "off" V "on", 2, 0, {0, 0}},
    // FIXME: a setting until its action (the texture into the object) is written.
    {cmd::kTextureIntoObject, kSetting, "", "texture into object" L "transformation",
     "", 1, 0, {0, 0}},
    {cmd::kSelectOptimization, kSetting, "optimization/deform",
     "select optimization",
     "fill holes" V "deform geometry" V "decrease shortest edge" V "remove clenched" L "triangles",
     4, 0, {0, 0}},
    {cmd::kProcessOptimization, kAction, "", "process optimization", "", 0, 0, {0, 0}},
    {cmd::kMorph, kAction, "", "morph", "off" V "on", 2, 0, {0, 0}},
    // FIXME: a setting until its action (making and releasing the wave) is written.
    {cmd::kDrawWave, kSetting, "", "draw wave", "off" V "on", 2, 0, {0, 0}},
    {cmd::kRemoveAllInner, kAction, "",
     "remove triangles with all" L "corners marked as inner" L "vertices",
     "", 0, 0, {0, 0}},
    {cmd::kTesselateEdgeIntersection, kAction, "",
     "tesselate - put new vertex" L "in edge-triangle" L "intersection point",
     "", 0, 0, {0, 0}},
    {cmd::kSketchNewObject, kAction, "", "sketch new object", "off" V "on", 2, 0, {0, 0}},
    {cmd::kShowOctalTree, kAction, "", "show octal tree", "off" V "on", 2, 0, {0, 0}},
    {cmd::kSpheresAnimation, kAction, "", "make spheres animation", "off" V "on", 2, 0, {0, 0}},
    {cmd::kOpenNew, kAction, "", "open new", "", 0, 0, {0, 0}},
    {cmd::kOpenJoin, kAction, "", "open - join", "", 0, 0, {0, 0}},
};
// clang-format on
#undef V
#undef L

// Counts separators, so a list has one more part than the result; an empty text gives 0, which
// callers must tell apart from a list of one. It is constexpr because CheckTable needs it while
// compiling, and CommandFlags uses it again at run time.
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
    // Starts at 1, so an empty list still counts as one line and never makes an item smaller than
    // its label.
    int most = 1, lines = 1;
    for (char x : values) {
        // A value break starts the count afresh, so lines of neighbouring values don't add up:
        // "whole object" followed by "Z coordinate positive" / "vertices only" gives 2, not 3. The
        // increment sits behind the line-break test, so ordinary characters leave the count alone.
        if (x == kValueBreak)
            lines = 1;
        else if (x == kLineBreak && ++lines > most)
            most = lines;
    }
    return most;
}

// Guards what the lookups and the flags byte rely on. A row left out at the end would be
// zero-filled, with id 0, and so fails the first test; a row too many doesn't fit the array and
// fails to compile by itself.
constexpr bool CheckTable()
{
    for (int n = 1; n <= kCommandCount; ++n) {
        const CommandText& c = kCommands[n];
        // Row n naming command n also makes every command's row the only one naming it.
        if (c.id != n)
            return false;
        // The limit of 31 is the largest count that fits the five low bits of CommandFlags. The
        // initial index is compared only when there are values, since with a count of 0 no index
        // could be below it.
        if (c.label.empty() || c.valueCount > 31 || (c.valueCount && c.initial >= c.valueCount))
            return false;
        // Only named values are compared with the count. An empty list may go with a nonzero
        // count, as in "random lights" with 2 unnamed states; a named list with count 0 is
        // rejected, because it has at least one part.
        if (!c.values.empty() && CountChar(c.values, kValueBreak) + 1 != c.valueCount)
            return false;
        // Three breaks make four lines, the most that the two-bit field of extra lines in
        // CommandFlags can express (0 to 3).
        if (CountChar(c.label, kLineBreak) > 3 || MaxValueLines(c.values) > 4)
            return false;
    }
    return true;
}
static_assert(CheckTable(), "row n must name command n, every value list must match its count, "
                            "and items have at most 4 lines");

}  // namespace

// The reference points into the constant table, so it stays valid for the whole run. The range is
// only asserted: in a build with NDEBUG the caller alone must keep the number within 1 to
// kCommandCount.
const CommandText& GetCommandText(int command)
{
    assert(command >= 1 && command <= kCommandCount);
    return kCommands[command];
}

// Tells what the row declares. DispatchCommand doesn't ask this; it goes by whether the action
// table has a pointer for the command.
bool CommandHasAction(int command) { return GetCommandText(command).role == CommandRole::kAction; }

uint8_t CommandFlags(int command)
{
    const CommandText& c = GetCommandText(command);
    // The label and the values share one item, so the taller of the two sets its height; the
    // height doesn't change as the state steps through values of different line counts.
    const int lines = std::max(CountChar(c.label, kLineBreak) + 1, MaxValueLines(c.values));
    // For "splines objects" the count is 4, the heading sets 0x20 and the two-line label gives one
    // extra line, 0x40, so the byte is 0x64. The fields can't overlap as long as CheckTable holds
    // the count to 31 and the lines to 4.
    return uint8_t(c.valueCount | (c.heading.empty() ? 0 : 0x20) | ((lines - 1) << 6));
}

// Returns a view into the table's own string, without copying. It isn't null-terminated at the end
// of the value: the separator and the next value follow, so use its length.
std::string_view CommandValueText(int command, uint8_t index)
{
    std::string_view values = GetCommandText(command).values;
    // Each pass drops one value with its separator. For index 2 of "texture content", "stripes"
    // and "xor" go and "Mandelbrot" is left in front. Running out of separators means the index is
    // past the last value.
    for (uint8_t i = 0; i < index; ++i) {
        const size_t next = values.find(kValueBreak);
        if (next == std::string_view::npos)
            return {};
        values.remove_prefix(next + 1);
    }
    // For the last value find returns npos, and substr then takes all that remains; with an empty
    // list this gives an empty view for index 0.
    return values.substr(0, values.find(kValueBreak));
}

// Needed because the row of "displaying model" has a count but no value texts, so CommandValueText
// gives nothing for it. The names come from kShadingModes, and the bound check keeps a state such
// as kNoState from indexing past it.
std::string_view ShadingModeName(uint8_t mode)
{
    return mode < kShadingModeCount ? kShadingModes[mode].name : "";
}

// Zero-filled states would not do: 0 is a real value index, and several commands start elsewhere,
// such as "motion blur" at 1, "off".
CommandTable::CommandTable() { ResetCommandStates(*this); }

void ResetCommandStates(CommandTable& table)
{
    // Number 0 means no command in the pending field, so its slot gets the marker of a command
    // without values.
    table.state[0] = kNoState;
    for (int n = 1; n <= kCommandCount; ++n) {
        const CommandText& c = kCommands[n];
        table.state[size_t(n)] = c.valueCount ? c.initial : kNoState;
    }
    // A command chosen but not yet dispatched is dropped here. Clearing busy also lifts the mark
    // that keeps DispatchCommand from starting a second action, which matters if this is called
    // from within a running one.
    table.pending = 0;
    table.busy = 0;
}

// Changes the state only; ChooseCommand calls it first and then sets pending, so the action finds
// the new value in place.
void StepCommand(CommandTable& table, int command)
{
    assert(command >= 1 && command <= kCommandCount);
    uint8_t& s = table.state[size_t(command)];
    s = uint8_t(s + 1);
    // The test is for equality, so it relies on the stored state being below the count. "motion
    // blur" at 1 steps to 2, equals its count and becomes 0, "on"; "texture into object", with a
    // count of 1, returns to 0 at each step.
    if (s == kCommands[command].valueCount)
        s = 0;
}
