#include "ui/command_labels.h"

#include <gtest/gtest.h>

#include "ui/commands.h"

TEST(CommandLabels, EveryLabelAndHeadingNamesItsOwnCommand)
{
    // A name that two commands shared would run the first of them; none may, and none may
    // hold the '=' that separates a value on the command line.
    for (int n = 1; n <= kCommandCount; ++n) {
        const std::string label = CommandLabel(n);
        SCOPED_TRACE(label);
        EXPECT_EQ(FindCommand(label), n);
        EXPECT_EQ(label.find('='), std::string::npos);
        const std::string_view heading = GetCommandText(n).heading;
        if (!heading.empty()) {
            EXPECT_EQ(FindCommand(heading), n);
        }
        for (int v = 0; v < GetCommandText(n).valueCount; ++v) {
            EXPECT_EQ(CommandValueLabel(n, uint8_t(v)).find('='), std::string::npos);
            if (CommandValuesHaveNames(n)) {
                EXPECT_EQ(FindCommandValue(n, CommandValueLabel(n, uint8_t(v))), v);
            }
        }
    }
}

TEST(CommandLabels, NamesAreFoundAsTheMenuShowsThem)
{
    struct Case {
        const char* text;
        int command;
    };
    const Case cases[] = {
        {"show chunks", cmd::kShowChunks},
        {"  Show   CHUNKS ", cmd::kShowChunks},
        {"splines objects", cmd::kSplinesObjects},  // the heading
        {"pipe / solid with wall based on rotated spline", cmd::kSplinesObjects},
        // The second line ends in a blank: one space between the words all the same.
        {"tesselate triangles with inner vertices and intersected edges", cmd::kTesselateInner},
        {"show chunk", 0},
        {"show chunks=on", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FindCommand(c.text), c.command);
    }
}

TEST(CommandLabels, ValuesByTextOrByNumberWhereTheyHaveNoNames)
{
    struct Case {
        int command;
        const char* text;
        int value;
    };
    const Case cases[] = {
        {cmd::kShowChunks, "on", 1},
        {cmd::kShowChunks, "1", -1},           // named values are not given by number
        {cmd::kChooseDeformation, "off", 0},   // "off " in the menu
        {cmd::kSplineSegmentsCount, "16", 3},  // numbers as written
        {cmd::kDisplacementFactor, "12", 11},
        {cmd::kChunkOperations, "delete front faces in selected chunk", 9},
        {cmd::kDisplayingModel, "21", 21},
        {cmd::kDisplayingModel, "22", -1},
        {cmd::kDisplayingModel, "-1", -1},
        {cmd::kDisplayingModel, "3x", -1},
        {cmd::kSubmitDeformation, "1", 1},  // blank value texts name nothing
        {cmd::kZoomIn, "0", -1},            // no values at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CommandLabel(c.command) + "=" + c.text);
        EXPECT_EQ(FindCommandValue(c.command, c.text), c.value);
    }
}

TEST(CommandLabels, KeysAreNamedAndThoseAnEarlierItemTakesAreBracketed)
{
    struct Case {
        int command;
        const char* keys;
    };
    const Case cases[] = {
        {cmd::kRotaryAxle, "F12"},
        {cmd::kZoomIn, "F3, numpad +"},
        {cmd::kRandomLights, "Tab"},
        {cmd::kRemoveUnusedVertices, "Pause"},
        {cmd::kDisplayingModel, "Space"},
        {cmd::kProcessSave, "(Space)"},
        {cmd::kRemoveInsideFaces, "'T'"},
        {cmd::kTesselateSelectedPart, "('T')"},
        {cmd::kMarkIntersectedEdges, "IME"},  // two codes, one name
        {cmd::kChoosePartToEdit, "'H', (IME)"},
        {cmd::kSortChunks, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CommandLabel(c.command));
        EXPECT_EQ(CommandKeysText(c.command), c.keys);
    }
}
