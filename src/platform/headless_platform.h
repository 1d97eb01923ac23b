#pragma once
// The platform without a window: dialogs are answered from a script, messages go to
// stderr (and are kept for tests).
#include <deque>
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
    // The window side, for tests of the event handling: the screen size reported, events
    // handed out in order, and a count of the paints.
    Size screen{1920, 1080};
    std::deque<WindowEvent> events;
    int presentCount = 0;

    std::optional<std::string> ChooseFileToOpen(std::span<const FileFilter> filters) override;
    void ShowMessage(std::string_view text) override;
    Size ScreenSize() override { return screen; }
    bool PollEvent(WindowEvent& event) override;
    void Present(std::span<const PaintPiece>) override { ++presentCount; }
};
