#pragma once
// The 75 numbered commands: their texts, value lists, shortcut keys and initial states, and
// the per-run record of their states with the pending command and the busy flag.
//
// A command's state is a small number stepped to its next value each time the command is
// chosen (wrapping to the first); other parts of the program read it as a setting. A
// command without values has the state kNoState. Actions are not known here: the
// dispatcher calls them through a table the application hands in (shell/command_actions);
// each command's row only says whether it has one, and a test of that table holds the two
// to each other.
#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

#include "base/window_event.h"  // key::, the codes of the shortcut keys

inline constexpr int kCommandCount = 75;
inline constexpr uint8_t kNoState = 0xFF;

// Commands named in code, by their number.
// clang-format off
namespace cmd {
enum : uint16_t {
    kRotaryAxle = 1, kMotionBlur = 2, kZoomIn = 3, kZoomOut = 4, kTextureMapping = 5,
    kRandomLights = 6, kDisplayingModel = 7, kBumpsMode = 8, kTextureContent = 9,
    kSelectSaveFormat = 10, kProcessSave = 11, kBackfaceCulling = 12, kDoDisplacement = 13,
    kTesselateSelectedPart = 14, kSetCurrentObject = 15, kRandomizeShadow = 16, kEditMesh = 17,
    kSetTesselateArea = 18, kSetTransparentColor = 19, kDisplacementFactor = 20,
    kSelectBezierObject = 21, kToleranceFactor = 22, kEditBezierObject = 23, kPartToTesselate = 24,
    kSetSpeed = 25, kRemoveUnusedVertices = 26, kSplinesObjects = 27, kSplineSegmentsCount = 28,
    kSelectCurveType = 29, kShatterEffect = 30, kChoosePartToEdit = 31, kMergeVertices = 32,
    kDrawNormalVectors = 33, kZChunkCare = 34, kRemoveInsideFaces = 35,
    kMarkIntersectedEdges = 36, kSmallTextureMode = 37, kSmoothInsideEdges = 38, kCropFaces = 39,
    kChunkOperations = 40, kCropFront = 41, kShowRpShadows = 42, kSmoothInsideEdges2 = 43,
    kTesselateInner = 44, kMarkInsideVertices = 45, kRemoveInsideMarked = 46,
    kRemoveDummyTriangles = 47, kRemoveCracks = 48, kTesselateTarget = 49, kShowChunks = 50,
    kTexturePlus = 51, kTextureMinus = 52, kFixNormalVector = 53, kMakeSerie = 54,
    kSortChunks = 55, kSubmitDeformation = 56, kZeroEditValues = 57, kRunStop = 58,
    kDisplayShadow = 59, kChooseDeformation = 60, kDisplayRpBumps = 61, kDeformJoined = 62,
    kDrawValenceEdges = 63, kTextureIntoObject = 64, kSelectOptimization = 65,
    kProcessOptimization = 66, kMorph = 67, kDrawWave = 68, kRemoveAllInner = 69,
    kTesselateEdgeIntersection = 70, kSketchNewObject = 71, kShowOctalTree = 72,
    kSpheresAnimation = 73, kOpenNew = 74, kOpenJoin = 75,
};
}  // namespace cmd
// clang-format on

// What choosing a command does beyond stepping its state.
enum class CommandRole : uint8_t {
    kSetting,  // nothing: other parts read the state when they need it
    kAction,   // runs the command's action (shell/command_actions)
};

// The constant description of one command.
struct CommandText {
    uint16_t id;  // the command's number: its row in the table
    CommandRole role;
    std::string_view heading;  // group heading drawn above the item, or empty
    std::string_view label;    // label lines separated by kLineBreak
    std::string_view values;   // value texts separated by kValueBreak (lines by kLineBreak);
                               // empty when the values have no names
    uint8_t valueCount;        // 0: no state
    uint8_t initial;           // initial value index
    uint8_t keys[2];           // shortcut key codes, 0 = none
};
inline constexpr char kValueBreak = '\2';

// Indexed by command number; entry 0 is unused.
const CommandText& GetCommandText(int command);

// Whether the application must hand in an action for the command (its role is kAction).
bool CommandHasAction(int command);

// The flags byte of a command: bits 0..4 the value count, bit 5 set when the item starts a
// group (a gap and a heading above it), bits 6..7 the number of additional text lines of
// the item (the larger of its label's and its values' line counts, minus one).
uint8_t CommandFlags(int command);
inline int FlagValueCount(uint8_t flags) { return flags & 0x1F; }
inline bool FlagStartsGroup(uint8_t flags) { return flags & 0x20; }
inline int FlagExtraLines(uint8_t flags) { return flags >> 6; }

// The text of value `index` of a command (lines separated by kLineBreak); empty when the
// values have no names or the index is out of range.
std::string_view CommandValueText(int command, uint8_t index);

// The name of a state of "displaying model" (the shading mode), shown in the status line;
// empty past the last mode.
std::string_view ShadingModeName(uint8_t mode);

// The states of all commands and the dispatch flags. One per App.
struct CommandTable {
    using State = std::array<uint8_t, kCommandCount + 1>;
    State state{};                     // indexed by command number
    std::atomic<uint16_t> pending{0};  // command waiting to run, 0 = none
    std::atomic<uint8_t> busy{0};      // set while an action runs

    CommandTable();  // every state at its initial value
    uint8_t operator[](int command) const { return state[size_t(command)]; }
};

// Puts every command back to its initial state and clears the dispatch flags.
void ResetCommandStates(CommandTable& table);

// Steps the command's state to its next value, wrapping to 0 after the last; computed in
// 8 bits, so a command without values goes from kNoState to 0 and stays meaningless.
void StepCommand(CommandTable& table, int command);
