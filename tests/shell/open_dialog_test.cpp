#include "shell/open_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/headless_platform.h"
#include "shell/app.h"
#include "shell/object_loading.h"
#include "shell/startup.h"
#include "shell/window_procedure.h"

namespace {

WindowEvent Key(uint32_t key)
{
    WindowEvent e;
    e.kind = EventKind::kKeyDown;
    e.key = key;
    return e;
}

TEST(RunFilePicker, TakesEventsUntilAChoiceAndRemembersPerDialog)
{
    HeadlessPlatform platform;
    std::unique_ptr<App> app = Startup(platform, {});
    const std::string dir = std::filesystem::path(VESKARO_DATA_DIR).string();
    ASSERT_TRUE(std::filesystem::exists(dir + "/meshes/ply/spot.ply"))
        << "test data missing: " << dir + "/meshes/ply/spot.ply";

    WindowEvent typed;
    typed.kind = EventKind::kText;
    typed.text = dir + "/meshes/ply/spot.ply";
    platform.events = {typed, Key(key::kEnter)};
    const std::string statusBefore = app->statusText;
    const std::optional<std::string> chosen = RunFilePicker(*app, kObjectFileFilters);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(std::filesystem::path(*chosen).filename(), "spot.ply");
    EXPECT_EQ(app->objectDialog.name, "spot.ply");
    EXPECT_TRUE(app->textureDialog.name.empty()) << "the picture dialog keeps its own memory";
    // The status line shows again what it showed before the dialog.
    EXPECT_EQ(app->statusText, statusBefore);

    // Escape cancels; closing the window cancels and ends the program.
    platform.events = {Key(key::kEscape)};
    EXPECT_FALSE(RunFilePicker(*app, kPictureFileFilters));
    EXPECT_FALSE(app->quit);
    WindowEvent quit;
    quit.kind = EventKind::kQuit;
    platform.events = {quit};
    EXPECT_FALSE(RunFilePicker(*app, kObjectFileFilters));
    EXPECT_TRUE(app->quit);
}

WindowEvent Text(const char* text)
{
    WindowEvent e;
    e.kind = EventKind::kText;
    e.text = text;
    return e;
}

TEST(OpeningKeyText, DropsOnlyTheTextOfTheKeyThatOpenedTheField)
{
    // The events a dialog gets after it opened, and whether each is taken.
    struct Step {
        WindowEvent event;
        bool taken;
    };
    auto take = [](WindowEvent e) { return Step{std::move(e), true}; };
    auto drop = [](WindowEvent e) { return Step{std::move(e), false}; };
    WindowEvent move;
    move.kind = EventKind::kMouseMove;
    struct Case {
        const char* name;
        uint32_t openingKey;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the opening key's letter, then the same letter typed",
         'N',
         {drop(Text("n")), take(Key('N')), take(Text("n"))}},
        {"shifted, after pointer moves", 'M', {take(move), drop(Text("M"))}},
        {"a new key press first: its text is typed", 'X', {take(Key('X')), take(Text("x"))}},
        {"only the key's own text", 'N', {take(Text("/")), take(Text("nn")), drop(Text("n"))}},
        {"opened by a menu click: no key", 0, {take(Text("n"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpeningKeyText filter(c.openingKey);
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_EQ(filter.Takes(c.steps[i].event), c.steps[i].taken) << "step " << i;
    }
}

TEST(OpeningKeyText, KnowsWhichTextAKeyTypes)
{
    EXPECT_TRUE(IsTextOfKey("n", 'N'));
    EXPECT_TRUE(IsTextOfKey("N", 'N'));
    EXPECT_TRUE(IsTextOfKey("7", '7'));
    EXPECT_TRUE(IsTextOfKey(" ", key::kSpace));
    EXPECT_FALSE(IsTextOfKey("m", 'N'));
    EXPECT_FALSE(IsTextOfKey("", 'N'));
    // F1 and keypad + share their codes with the letters 'p' and 'k'; they type nothing.
    EXPECT_FALSE(IsTextOfKey("p", key::kF1));
    EXPECT_FALSE(IsTextOfKey("k", key::kNumpadPlus));
}

// N, M and X open the dialog with their press; the window then gives the key's text, which
// must not land in the file name.
TEST(ChooseFile, TheKeyThatOpensTheDialogTypesNothingIntoIt)
{
    HeadlessPlatform platform;
    platform.window = true;  // the App's own dialog runs and takes the events
    HeadlessPlatform& window = platform;
    AppOptions options;
    options.startFile = std::string(VESKARO_DATA_DIR) + "/meshes/3ds/test1.3ds";
    std::unique_ptr<App> app = Startup(platform, options);
    ASSERT_EQ(app->mesh.faceCount, 108u);
    const std::string cube = std::string(VESKARO_DATA_DIR) + "/meshes/ply/cube_binary.ply";

    // The events as the main loop takes them; Escape ends a dialog the typing did not.
    window.events = {Key('N'), Text("n"), Text(cube.c_str()), Key(key::kEnter), Key(key::kEscape)};
    WindowEvent event;
    ASSERT_TRUE(platform.PollEvent(event));
    HandleEvent(*app, event);
    EXPECT_EQ(app->objectDialog.name, "cube_binary.ply");
    EXPECT_EQ(app->mesh.faceCount, 12u);

    // X opens the picture dialog: its letter is dropped, a letter typed later is kept.
    window.events = {Key('X'), Text("x"), Key('X'), Text("x"), Key(key::kEscape)};
    ASSERT_TRUE(platform.PollEvent(event));
    HandleEvent(*app, event);
    EXPECT_EQ(app->textureDialog.name, "x");
    EXPECT_TRUE(window.events.empty());
}

}  // namespace
