#include "shell/picker_platform.h"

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
    ASSERT_TRUE(std::filesystem::exists(dir + "/meshes/ply/spot.ply")) << "test data missing: " << dir + "/meshes/ply/spot.ply";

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
    // One step: an event and whether it is taken, or the field opening / closing.
    struct Step {
        enum { kEvent, kOpen, kClose } what;
        WindowEvent event;
        bool taken;
    };
    const Step open{Step::kOpen, {}, true};
    auto take = [](WindowEvent e) { return Step{Step::kEvent, std::move(e), true}; };
    auto drop = [](WindowEvent e) { return Step{Step::kEvent, std::move(e), false}; };
    WindowEvent move;
    move.kind = EventKind::kMouseMove;
    WindowEvent release;
    release.kind = EventKind::kLeftUp;
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the opening key's letter, then the same letter typed",
         {take(Key('N')), open, drop(Text("n")), take(Key('N')), take(Text("n"))}},
        {"shifted, after pointer moves", {take(Key('M')), open, take(move), drop(Text("M"))}},
        {"a new key press first: its text is typed",
         {take(Key('X')), open, take(Key('X')), take(Text("x"))}},
        {"only the key's own text", {take(Key('N')), open, take(Text("/")), take(Text("nn"))}},
        {"opened by a menu click", {take(Key('N')), take(release), open, take(Text("n"))}},
        {"the key's text already taken before the field opened",
         {take(Key('N')), take(Text("n")), open, take(Text("n"))}},
        {"closed before the text came",
         {take(Key('N')), open, {Step::kClose, {}, true}, take(Text("n"))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpeningKeyText filter;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            if (step.what == Step::kOpen)
                filter.FieldOpened();
            else if (step.what == Step::kClose)
                filter.FieldClosed();
            else
                EXPECT_EQ(filter.Takes(step.event), step.taken) << "step " << i;
        }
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
TEST(PickerPlatform, TheKeyThatOpensTheDialogTypesNothingIntoIt)
{
    HeadlessPlatform window;
    window.window = true;
    PickerPlatform platform(window);
    AppOptions options;
    options.startFile = std::string(VESKARO_DATA_DIR) + "/meshes/3ds/test1.3ds";
    std::unique_ptr<App> app = Startup(platform, options);
    ASSERT_EQ(app->mesh.faceCount, 108u);
    const std::string cube = std::string(VESKARO_DATA_DIR) + "/meshes/ply/cube_binary.ply";

    // The events as the main loop takes them; Escape ends a dialog the typing did not.
    window.events = {Key('N'), Text("n"), Text(cube.c_str()), Key(key::kEnter),
                     Key(key::kEscape)};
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
