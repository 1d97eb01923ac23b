#include "ui/dispatch.h"

#include <gtest/gtest.h>

#include "ui/menu.h"

namespace {

TEST(CommandKey, SharedKeysReachTheFirstCommandInMenuOrder)
{
    struct Case {
        const char* name;
        uint8_t key;
        int command;
    };
    const Case cases[] = {
        {"Space: displaying model, not process save", key::kSpace, cmd::kDisplayingModel},
        {"T: remove inside faces, not tesselate selected part", 'T', cmd::kRemoveInsideFaces},
        {"I: spline segments count, not curve type or shatter", 'I', cmd::kSplineSegmentsCount},
        {"second key of zoom in", key::kNumpadPlus, cmd::kZoomIn},
        {"a key no command uses", 'N', 0},
        {"no key", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandTable table;
        EXPECT_EQ(CommandKey(table, c.key), c.command);
        EXPECT_EQ(table.pending.load(), c.command);
    }
}

TEST(StepCommand, WrapsAfterTheLastValue)
{
    CommandTable table;
    // Pressing F9 twice returns "backface culling" to its initial "off".
    EXPECT_EQ(CommandValueText(cmd::kBackfaceCulling, table[cmd::kBackfaceCulling]), "off");
    StepCommand(table, cmd::kBackfaceCulling);
    EXPECT_EQ(CommandValueText(cmd::kBackfaceCulling, table[cmd::kBackfaceCulling]), "on");
    StepCommand(table, cmd::kBackfaceCulling);
    EXPECT_EQ(CommandValueText(cmd::kBackfaceCulling, table[cmd::kBackfaceCulling]), "off");

    // "spline segments count" starts at "8", then "16", then wraps to "2".
    const int n = cmd::kSplineSegmentsCount;
    EXPECT_EQ(CommandValueText(n, table[n]), "8");
    StepCommand(table, n);
    EXPECT_EQ(CommandValueText(n, table[n]), "16");
    StepCommand(table, n);
    EXPECT_EQ(CommandValueText(n, table[n]), "2");

    // 22 shading modes: the 22nd step comes back to the first.
    for (int i = 0; i < 22; ++i)
        StepCommand(table, cmd::kDisplayingModel);
    EXPECT_EQ(table[cmd::kDisplayingModel], 0);
}

TEST(CommandTable, TextsAndFlags)
{
    // Values of several lines keep their line breaks; values without names have no text.
    EXPECT_EQ(CommandValueText(cmd::kChunkOperations, 1),
              "invert normal vectors\1in selected chunk");
    EXPECT_EQ(CommandValueText(cmd::kChoosePartToEdit, 0), "off ");
    EXPECT_EQ(CommandValueText(cmd::kRandomLights, 1), "");
    EXPECT_EQ(CommandValueText(cmd::kRotaryAxle, 9), "");

    const uint8_t blur = CommandFlags(cmd::kMotionBlur);
    EXPECT_EQ(FlagValueCount(blur), 2);
    EXPECT_TRUE(FlagStartsGroup(blur));
    EXPECT_EQ(FlagExtraLines(CommandFlags(cmd::kTesselateInner)), 2);
    // An item is as tall as its tallest value: three-line values give two extra lines.
    EXPECT_EQ(FlagExtraLines(CommandFlags(cmd::kChoosePartToEdit)), 2);
    EXPECT_EQ(FlagValueCount(CommandFlags(cmd::kZoomIn)), 0);

    CommandTable table;
    EXPECT_EQ(table[cmd::kZoomIn], kNoState);
    EXPECT_EQ(table[cmd::kToleranceFactor], 1);  // "2"
    EXPECT_EQ(table[cmd::kRunStop], 1);          // "run"
    EXPECT_EQ(ShadingModeName(table[cmd::kDisplayingModel]), "Spot light");
    EXPECT_EQ(ShadingModeName(21), "Fur rendering");
}

struct Recorder {
    CommandTable* table = nullptr;
    ActionTable* actions = nullptr;
    int runs = 0;
    int lastCommand = 0;
    uint8_t stateSeen = 0;
    bool nestedRan = true;
};

void RecordAction(void* context, int command)
{
    auto& r = *static_cast<Recorder*>(context);
    ++r.runs;
    r.lastCommand = command;
    r.stateSeen = (*r.table)[command];
}

// An action that dispatches again from inside (as a nested event loop would).
void NestedDispatch(void* context, int command)
{
    auto& r = *static_cast<Recorder*>(context);
    RecordAction(context, command);
    ChooseCommand(*r.table, cmd::kBackfaceCulling);
    r.nestedRan = DispatchCommand(*r.table, *r.actions);
}

TEST(DispatchCommand, RunsThePendingActionOnceWithTheNewState)
{
    CommandTable table;
    Recorder r{&table};
    ActionTable actions;
    actions.context = &r;
    actions.actions[cmd::kTextureMapping] = RecordAction;

    EXPECT_FALSE(DispatchCommand(table, actions));  // nothing pending
    ChooseCommand(table, cmd::kTextureMapping);
    EXPECT_TRUE(DispatchCommand(table, actions));
    EXPECT_EQ(r.runs, 1);
    EXPECT_EQ(r.stateSeen, 1);  // the action reads the stepped state
    EXPECT_EQ(table.pending.load(), 0);
    EXPECT_EQ(table.busy.load(), 0);
    EXPECT_FALSE(DispatchCommand(table, actions));
    EXPECT_EQ(r.runs, 1);

    // A state-only command is dispatched too, without an action.
    ChooseCommand(table, cmd::kBackfaceCulling);
    EXPECT_TRUE(DispatchCommand(table, actions));
    EXPECT_EQ(r.runs, 1);
}

TEST(DispatchCommand, WhileBusyTheCommandStaysPending)
{
    CommandTable table;
    Recorder r{&table};
    ActionTable actions;
    actions.context = &r;
    actions.actions[cmd::kTextureMapping] = RecordAction;

    table.busy = 1;
    ChooseCommand(table, cmd::kTextureMapping);
    EXPECT_FALSE(DispatchCommand(table, actions));
    EXPECT_EQ(r.runs, 0);
    EXPECT_EQ(table.pending.load(), cmd::kTextureMapping);  // not lost
    table.busy = 0;
    EXPECT_TRUE(DispatchCommand(table, actions));
    EXPECT_EQ(r.runs, 1);

    // A dispatch from inside a running action does not run anything.
    r.actions = &actions;
    actions.actions[cmd::kTextureMapping] = NestedDispatch;
    ChooseCommand(table, cmd::kTextureMapping);
    EXPECT_TRUE(DispatchCommand(table, actions));
    EXPECT_FALSE(r.nestedRan);
    EXPECT_EQ(r.runs, 2);
    EXPECT_EQ(table.busy.load(), 0);
}

TEST(TurnOffModes, KeepsTheMaskedModesAndAsksForAReloadOnlyWhenAnObjectModeEnds)
{
    CommandTable table;
    for (int c : kModalCommands)
        table.state[size_t(c)] = 1;
    // "edit mesh" keeps itself and the chunk operations.
    EXPECT_TRUE(TurnOffModes(table, keep::kEditMesh | keep::kChunkOperations));
    EXPECT_EQ(table[cmd::kEditMesh], 1);
    EXPECT_EQ(table[cmd::kChunkOperations], 1);
    for (int c : {cmd::kSelectBezierObject, cmd::kEditBezierObject, cmd::kSplinesObjects,
                  cmd::kChooseDeformation, cmd::kShowChunks})
        EXPECT_EQ(table[c], 0) << c;

    // Keeping the Bezier bit: no reload even though the Bezier mode was on.
    table.state[cmd::kSelectBezierObject] = 1;
    EXPECT_FALSE(TurnOffModes(table, keep::kBezier | keep::kEditBezier));
    EXPECT_EQ(table[cmd::kSelectBezierObject], 1);

    // Neither object mode on: nothing to reload.
    CommandTable plain;
    EXPECT_FALSE(TurnOffModes(plain, 0));

    // No mask at all keeps every mode.
    table.state[cmd::kEditMesh] = 2;
    EXPECT_FALSE(TurnOffModes(table, keep::kNoMask));
    EXPECT_EQ(table[cmd::kEditMesh], 2);
}

}  // namespace
