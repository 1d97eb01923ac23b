#pragma once
// The platform without a window: dialogs are answered from a script, messages go to
// stderr (and are kept for tests).
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/platform.h"

class HeadlessPlatform final : public Platform {
public:
    // Answers for the next open dialogs, in order; an empty optional cancels. With no
    // answer left the dialog is cancelled.
    std::deque<std::optional<std::string>> openAnswers;
    std::vector<std::string> messages;
    bool echoMessages = true;  // also print each message to stderr
    // The window side, for tests of the event handling: the screen size reported, events
    // handed out in order, and a count of the paints.
    Size screen{1920, 1080};
    std::deque<WindowEvent> events;
    int presentCount = 0;
    // A window that is only pretended: OpenWindow and HasWindow answer this, so the App's
    // own open dialog runs (shell/open_dialog) and takes its events from here.
    bool window = false;
    // Asked for the next event when `events` is empty (a test's generator); false: none.
    std::function<bool(WindowEvent&)> eventSource;
    // Queues a key press with the mods:: bits `held` down, as the window sends it.
    void PushKey(uint32_t keyCode, uint8_t held = 0);

    std::optional<std::string> ChooseFileToOpen(std::span<const FileFilter> filters) override;
    void ShowMessage(std::string_view text) override;
    Size ScreenSize() override { return screen; }
    bool OpenWindow(std::string_view, int32_t, int32_t) override { return window; }
    bool HasWindow() const override { return window; }
    bool PollEvent(WindowEvent& event) override;
    void Present(std::span<const PaintPiece>) override { ++presentCount; }
};
