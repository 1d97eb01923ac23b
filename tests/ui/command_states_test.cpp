/*
 * Checks that the enumerators naming command values agree with the menu's own table. One test
 * compares the number of values command by command; the other turns selected enumerators back into
 * the menu's texts, since equal counts would still let two names be swapped. It ends by setting a
 * state through the typed accessor and reading it back raw.
 */
#include "ui/command_states.h"

#include <gtest/gtest.h>

namespace {

// Each command read by name must have exactly as many named values as the menu offers.
template <int Command>
void ExpectValueCountMatches()
{
    EXPECT_EQ(CommandStateType<Command>::kValueCount, GetCommandText(Command).valueCount)
        << "command " << Command;
}
// The command has to be a template argument because it picks the enumeration type at compile time.
// The fold over the comma runs the checks from left to right, and a mismatch does not stop the
// ones after it.
template <int... Commands>
void ExpectValueCountsMatch()
{
    (ExpectValueCountMatches<Commands>(), ...);
}

TEST(CommandStates, EveryNamedStateHasTheMenusNumberOfValues)
{
    ExpectValueCountsMatch<
        cmd::kRotaryAxle, cmd::kMotionBlur, cmd::kTextureMapping, cmd::kDisplayingModel,
        cmd::kBumpsMode, cmd::kTextureContent, cmd::kSelectSaveFormat, cmd::kBackfaceCulling,
        cmd::kSetCurrentObject, cmd::kEditMesh, cmd::kSetTesselateArea, cmd::kSetTransparentColor,
        cmd::kSelectBezierObject, cmd::kEditBezierObject, cmd::kPartToTesselate, cmd::kSetSpeed,
        cmd::kSplinesObjects, cmd::kShatterEffect, cmd::kChoosePartToEdit, cmd::kDrawNormalVectors,
        cmd::kZChunkCare, cmd::kMarkIntersectedEdges, cmd::kSmallTextureMode, cmd::kChunkOperations,
        cmd::kShowRpShadows, cmd::kMarkInsideVertices, cmd::kTesselateTarget, cmd::kShowChunks,
        cmd::kSubmitDeformation, cmd::kRunStop, cmd::kDisplayShadow, cmd::kChooseDeformation,
        cmd::kDisplayRpBumps, cmd::kDrawValenceEdges, cmd::kSelectOptimization, cmd::kMorph,
        cmd::kDrawWave, cmd::kSketchNewObject, cmd::kSpheresAnimation>();
}

TEST(CommandStates, NamesReadTheValuesTheMenuShows)
{
    // The enumerators' order is the menu's: spot-check the value texts behind a few names.
    CommandTable table;
    EXPECT_EQ(CommandValueText(cmd::kMotionBlur, uint8_t(OnOff::kOff)), "off");
    EXPECT_EQ(CommandValueText(cmd::kShowRpShadows, uint8_t(OffOn::kOn)), "on");
    EXPECT_EQ(CommandValueText(cmd::kRotaryAxle, uint8_t(RotaryAxle::kCustom)), "cust");
    EXPECT_EQ(CommandValueText(cmd::kTextureContent, uint8_t(TextureContent::kMandelbrot)),
              "Mandelbrot");
    EXPECT_EQ(CommandValueText(cmd::kSelectBezierObject, uint8_t(BezierObject::kTriangle)),
              "triangle");
    EXPECT_EQ(CommandValueText(cmd::kSplinesObjects, uint8_t(SplinesObjects::kWall)), "wall");
    EXPECT_EQ(CommandValueText(cmd::kChunkOperations, uint8_t(ChunkOperation::kRemoveTriangle)),
              "remove triangle");
    EXPECT_EQ(CommandValueText(cmd::kSelectSaveFormat, uint8_t(SaveFormat::kChunks)), "chunks");
    EXPECT_EQ(CommandValueText(cmd::kRunStop, uint8_t(RunStop::kRun)), "run");

    SetCommandState<cmd::kChoosePartToEdit>(table, PartToEdit::kSketchedNoRigid);
    // States count from zero, so 6 is the seventh value of this command.
    EXPECT_EQ(table[cmd::kChoosePartToEdit], 6);
    // On is not limited to state 1: 6 counts as on too.
    EXPECT_TRUE(IsCommandOn<cmd::kChoosePartToEdit>(table));
    // The setter above wrote another command's entry, so this one still holds what the table was
    // constructed with.
    EXPECT_EQ(CommandState<cmd::kMotionBlur>(table), OnOff::kOff) << "the initial state";
}

}  // namespace
