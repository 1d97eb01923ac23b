#include "shell/picker_platform.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/headless_platform.h"
#include "shell/object_loading.h"
#include "shell/startup.h"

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
    platform.events = {typed, Key(keycode::kEnter)};
    const std::string statusBefore = app->statusText;
    const std::optional<std::string> chosen = RunFilePicker(*app, kObjectFileFilters);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(std::filesystem::path(*chosen).filename(), "spot.ply");
    EXPECT_EQ(app->objectDialog.name, "spot.ply");
    EXPECT_TRUE(app->textureDialog.name.empty()) << "the picture dialog keeps its own memory";
    // The status line shows again what it showed before the dialog.
    EXPECT_EQ(app->statusText, statusBefore);

    // Escape cancels; closing the window cancels and ends the program.
    platform.events = {Key(keycode::kEscape)};
    EXPECT_FALSE(RunFilePicker(*app, kPictureFileFilters));
    EXPECT_FALSE(app->quit);
    WindowEvent quit;
    quit.kind = EventKind::kQuit;
    platform.events = {quit};
    EXPECT_FALSE(RunFilePicker(*app, kObjectFileFilters));
    EXPECT_TRUE(app->quit);
}

}  // namespace
