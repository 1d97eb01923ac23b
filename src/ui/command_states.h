#pragma once
// The states of the commands by name. A command's state is stored as its value index;
// code reads and writes it through CommandState<cmd::kX> and SetCommandState<cmd::kX>,
// which give the enum of that command's values, so a state is never compared as a bare
// number. The enums of values that another layer works with live there (RotaryAxle and
// PartToEdit in render/, TextureContent in texture/, SaveFormat in formats/, ...); the
// rest are here. note: "select curve type" gives the curves' CurveType (tools/), which this
// layer cannot see: the spline tool reads it as CurveType(table[cmd::kSelectCurveType]).
#include <cstdint>

#include "formats/load_object.h"
#include "formats/save.h"
#include "mesh/tex_coords.h"
#include "render/shading_modes.h"
#include "render/view_state.h"
#include "texture/texture_maps.h"
#include "ui/commands.h"

// The two orders the menu shows an on/off choice in.
// clang-format off
enum class OnOff : uint8_t { kOn, kOff };  // values "on", "off"
enum class OffOn : uint8_t { kOff, kOn };  // values "off", "on"

enum class RunStop : uint8_t { kStop, kRun };
enum class Speed : uint8_t { kIdle, kFull };
enum class TransparentColor : uint8_t { kWhite, kBlack };
enum class BezierObject : uint8_t { kOff, kPot, kCup, kSpoon, kBox, kTriangle };
enum class SplinesObjects : uint8_t { kOff, kEdit, kPipe, kWall };
enum class DeformationKind : uint8_t { kOff, kPatch, kVolume, kSpline, kTwist };
enum class NormalDisplay : uint8_t { kOff, kTriangles, kVertices };
enum class ZChunkCare : uint8_t { kOff, kOn, kChunk };
enum class TesselateTarget : uint8_t { kArea, kWholeObject };
enum class PartToTesselate : uint8_t { kWholeObject, kPositiveZVertices };
enum class RpBumps : uint8_t { kOff, kOne, kTwo, kThree };
enum class Optimization : uint8_t {
    kFillHoles, kDeformGeometry, kDecreaseShortestEdge, kRemoveClenched,
};
enum class ChunkOperation : uint8_t {
    kOff,
    kInvertNormals,
    kTesselate,
    kMirror,
    kDelete,
    kChangeGeometry,
    kMergeVertices,
    kRemoveTriangle,
    kMarkInsideVertices,
    kDeleteFrontFaces,
};
// clang-format on

// The enum of a command's values. Commands without one (actions, and the factors and
// counts, which are numbers) read their state with CommandTable::operator[].
template <int Command>
struct CommandStateType;

// Each specialisation names the enum and its number of values (checked against the
// command table by a test).
template <int Command, class E, int Count>
struct StateTypeOf {
    using Type = E;
    static constexpr int kValueCount = Count;
};

template <>
struct CommandStateType<cmd::kRotaryAxle> : StateTypeOf<cmd::kRotaryAxle, RotaryAxle, 4> {};
template <>
struct CommandStateType<cmd::kMotionBlur> : StateTypeOf<cmd::kMotionBlur, OnOff, 2> {};
template <>
struct CommandStateType<cmd::kTextureMapping>
    : StateTypeOf<cmd::kTextureMapping, TextureMapping, 4> {};
template <>
struct CommandStateType<cmd::kDisplayingModel>
    : StateTypeOf<cmd::kDisplayingModel, ShadingMode, kShadingModeCount> {};
template <>
struct CommandStateType<cmd::kBumpsMode> : StateTypeOf<cmd::kBumpsMode, BumpsSource, 2> {};
template <>
struct CommandStateType<cmd::kTextureContent>
    : StateTypeOf<cmd::kTextureContent, TextureContent, 4> {};
template <>
struct CommandStateType<cmd::kSelectSaveFormat>
    : StateTypeOf<cmd::kSelectSaveFormat, SaveFormat, int(SaveFormat::kCount)> {};
template <>
struct CommandStateType<cmd::kBackfaceCulling> : StateTypeOf<cmd::kBackfaceCulling, OnOff, 2> {};
template <>
struct CommandStateType<cmd::kSetCurrentObject>
    : StateTypeOf<cmd::kSetCurrentObject, ObjectSource, 3> {};
template <>
struct CommandStateType<cmd::kEditMesh> : StateTypeOf<cmd::kEditMesh, EditElement, 4> {};
template <>
struct CommandStateType<cmd::kSetTesselateArea> : StateTypeOf<cmd::kSetTesselateArea, OnOff, 2> {};
template <>
struct CommandStateType<cmd::kSetTransparentColor>
    : StateTypeOf<cmd::kSetTransparentColor, TransparentColor, 2> {};
template <>
struct CommandStateType<cmd::kSelectBezierObject>
    : StateTypeOf<cmd::kSelectBezierObject, BezierObject, 6> {};
template <>
struct CommandStateType<cmd::kEditBezierObject> : StateTypeOf<cmd::kEditBezierObject, OffOn, 2> {};
template <>
struct CommandStateType<cmd::kPartToTesselate>
    : StateTypeOf<cmd::kPartToTesselate, PartToTesselate, 2> {};
template <>
struct CommandStateType<cmd::kSetSpeed> : StateTypeOf<cmd::kSetSpeed, Speed, 2> {};
template <>
struct CommandStateType<cmd::kSplinesObjects>
    : StateTypeOf<cmd::kSplinesObjects, SplinesObjects, 4> {};
template <>
struct CommandStateType<cmd::kShatterEffect> : StateTypeOf<cmd::kShatterEffect, OffOn, 2> {};
template <>
struct CommandStateType<cmd::kChoosePartToEdit>
    : StateTypeOf<cmd::kChoosePartToEdit, PartToEdit, 7> {};
template <>
struct CommandStateType<cmd::kDrawNormalVectors>
    : StateTypeOf<cmd::kDrawNormalVectors, NormalDisplay, 3> {};
template <>
struct CommandStateType<cmd::kZChunkCare> : StateTypeOf<cmd::kZChunkCare, ZChunkCare, 3> {};
template <>
struct CommandStateType<cmd::kMarkIntersectedEdges>
    : StateTypeOf<cmd::kMarkIntersectedEdges, OffOn, 2> {};
template <>
struct CommandStateType<cmd::kSmallTextureMode> : StateTypeOf<cmd::kSmallTextureMode, OffOn, 2> {};
template <>
struct CommandStateType<cmd::kChunkOperations>
    : StateTypeOf<cmd::kChunkOperations, ChunkOperation, 10> {};
template <>
struct CommandStateType<cmd::kShowRpShadows> : StateTypeOf<cmd::kShowRpShadows, OffOn, 2> {};
template <>
struct CommandStateType<cmd::kMarkInsideVertices>
    : StateTypeOf<cmd::kMarkInsideVertices, OffOn, 2> {};
template <>
struct CommandStateType<cmd::kTesselateTarget>
    : StateTypeOf<cmd::kTesselateTarget, TesselateTarget, 2> {};
template <>
struct CommandStateType<cmd::kShowChunks> : StateTypeOf<cmd::kShowChunks, OffOn, 2> {};
template <>
struct CommandStateType<cmd::kSubmitDeformation> : StateTypeOf<cmd::kSubmitDeformation, OffOn, 2> {
};
template <>
struct CommandStateType<cmd::kRunStop> : StateTypeOf<cmd::kRunStop, RunStop, 2> {};
template <>
struct CommandStateType<cmd::kDisplayShadow> : StateTypeOf<cmd::kDisplayShadow, OffOn, 2> {};
template <>
struct CommandStateType<cmd::kChooseDeformation>
    : StateTypeOf<cmd::kChooseDeformation, DeformationKind, 5> {};
template <>
struct CommandStateType<cmd::kDisplayRpBumps> : StateTypeOf<cmd::kDisplayRpBumps, RpBumps, 4> {};
template <>
struct CommandStateType<cmd::kDrawValenceEdges> : StateTypeOf<cmd::kDrawValenceEdges, OffOn, 2> {};
template <>
struct CommandStateType<cmd::kSelectOptimization>
    : StateTypeOf<cmd::kSelectOptimization, Optimization, 4> {};
template <>
struct CommandStateType<cmd::kMorph> : StateTypeOf<cmd::kMorph, OffOn, 2> {};
template <>
struct CommandStateType<cmd::kDrawWave> : StateTypeOf<cmd::kDrawWave, OffOn, 2> {};
template <>
struct CommandStateType<cmd::kSketchNewObject> : StateTypeOf<cmd::kSketchNewObject, OffOn, 2> {};
template <>
struct CommandStateType<cmd::kSpheresAnimation> : StateTypeOf<cmd::kSpheresAnimation, OffOn, 2> {};

template <int Command>
using StateOf = typename CommandStateType<Command>::Type;

template <int Command>
StateOf<Command> CommandState(const CommandTable& table)
{
    return StateOf<Command>(table[Command]);
}

template <int Command>
void SetCommandState(CommandTable& table, StateOf<Command> value)
{
    table.state[size_t(Command)] = uint8_t(value);
}

// For the commands whose first value is "off": whether the command is in any other state.
template <int Command>
bool IsCommandOn(const CommandTable& table)
{
    return table[Command] != 0;
}
