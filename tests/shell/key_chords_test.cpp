// Keys pressed with modifiers: a Ctrl or Alt chord is never the plain key.
#include <gtest/gtest.h>

#include <memory>

#include "platform/headless_platform.h"
#include "shell/app.h"
#include "shell/frame_driver.h"
#include "shell/startup.h"
#include "shell/window_procedure.h"
#include "ui/command_states.h"

namespace {

class KeyChords : public testing::Test {
protected:
    void SetUp() override
    {
        platform.echoMessages = false;
        app = Startup(platform, {});
    }
    void Press(uint32_t keyCode, uint8_t held)
    {
        WindowEvent e;
        e.kind = EventKind::kKeyDown;
        e.key = keyCode;
        e.mods = held;
        HandleEvent(*app, e);
    }

    HeadlessPlatform platform;
    std::unique_ptr<App> app;
};

// Everything a stray plain key could change: a command's state, the zoom (zoom in has no
// state), the object, a dialog taking its answer, the program ending, a notice.
struct Observed {
    CommandTable::State states;
    float zoom;
    uint32_t faceCount;
    size_t answersLeft;
    bool quit;
    std::string notice;
    bool operator==(const Observed&) const = default;
};

Observed Observe(const App& app, const HeadlessPlatform& platform)
{
    return {app.commands.state,          app.view.zoom, app.mesh.faceCount,
            platform.openAnswers.size(), app.quit,      app.notice};
}

TEST_F(KeyChords, RunNeitherThePlainKeysCommandNorAFixedKey)
{
    struct Case {
        const char* name;
        uint32_t key;
        uint8_t held;
    };
    const Case cases[] = {
        {"Ctrl+S: set speed", 'S', mods::kCtrl},
        {"Alt+S", 'S', mods::kAlt},
        {"Ctrl+Shift+S", 'S', mods::kCtrl | mods::kShift},
        {"Alt+T: remove inside faces", 'T', mods::kAlt},
        {"Ctrl+F3: zoom in", key::kF3, mods::kCtrl},
        {"Ctrl+Space: displaying model", key::kSpace, mods::kCtrl},
        {"Ctrl+N: open", 'N', mods::kCtrl},
        {"Alt+M: join", 'M', mods::kAlt},
        {"Ctrl+X: texture picture", 'X', mods::kCtrl},
        {"Ctrl+Escape: quit", key::kEscape, mods::kCtrl},
        {"Ctrl+Alt+Z: not the undo chord", 'Z', mods::kCtrl | mods::kAlt},
    };
    // An answer a dialog would take: still there afterwards means no dialog opened.
    platform.openAnswers.push_back(std::string("/nonexistent/object.ply"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Observed before = Observe(*app, platform);
        Press(c.key, c.held);
        EXPECT_TRUE(Observe(*app, platform) == before);
    }
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(KeyChords, ShiftAloneLeavesTheKeyPlain)
{
    Press('S', 0);
    EXPECT_EQ(CommandState<cmd::kSetSpeed>(app->commands), Speed::kFull);
    Press('S', mods::kShift);
    EXPECT_EQ(CommandState<cmd::kSetSpeed>(app->commands), Speed::kIdle);
    Press(key::kEscape, mods::kShift);
    EXPECT_TRUE(app->quit);
}

TEST_F(KeyChords, UndoAndRedoChordsReachTheirFunctions)
{
    struct Case {
        const char* name;
        uint32_t key;
        uint8_t held;
        const char* notice;
    };
    const Case cases[] = {
        {"Ctrl+Z", 'Z', mods::kCtrl, "Nothing to undo"},
        {"Ctrl+Shift+Z", 'Z', mods::kCtrl | mods::kShift, "Nothing to redo"},
        {"Ctrl+Y", 'Y', mods::kCtrl, "Nothing to redo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->notice.clear();
        Press(c.key, c.held);
        EXPECT_EQ(app->notice, c.notice);
    }
    // As with a command's key, nothing runs while a command is pending.
    app->notice.clear();
    app->commands.pending = cmd::kZoomIn;
    Press('Z', mods::kCtrl);
    EXPECT_EQ(app->notice, "");
}

// The modifiers travel from the platform's events through the main loop.
TEST_F(KeyChords, ModifiersComeThroughTheMainLoop)
{
    platform.PushKey('S', mods::kCtrl);
    platform.PushKey(key::kEscape, mods::kAlt);
    platform.PushKey('S');
    platform.PushKey(key::kEscape);
    EXPECT_EQ(MainLoop(*app), 0);
    EXPECT_EQ(app->frameCount, 4u);
    EXPECT_EQ(CommandState<cmd::kSetSpeed>(app->commands), Speed::kFull);  // the plain S alone
}

}  // namespace
