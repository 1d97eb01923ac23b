#pragma once
// The window platform as the App uses it: everything goes to the real platform, except the
// open-file dialog, which is the program's own picker drawn into the view.
#include "base/platform.h"

struct App;

class PickerPlatform final : public Platform {
public:
    explicit PickerPlatform(Platform& window) : window_(window) {}
    // The App whose view the picker draws into; without one the real platform's dialog runs.
    void Attach(App* app) { app_ = app; }

    std::optional<std::string> ChooseFileToOpen(std::span<const FileFilter> filters) override;
    void ShowMessage(std::string_view text) override { window_.ShowMessage(text); }
    Size ScreenSize() override { return window_.ScreenSize(); }
    bool OpenWindow(std::string_view title, int32_t width, int32_t height) override
    {
        return window_.OpenWindow(title, width, height);
    }
    bool HasWindow() const override { return window_.HasWindow(); }
    bool PollEvent(WindowEvent& event) override { return window_.PollEvent(event); }
    void Present(std::span<const PaintPiece> pieces) override { window_.Present(pieces); }

private:
    Platform& window_;
    App* app_ = nullptr;
};

// Runs the built-in picker in the App's window until the user chooses or cancels. Closing
// the window cancels and ends the program after the current step.
std::optional<std::string> RunFilePicker(App& app, std::span<const FileFilter> filters);
