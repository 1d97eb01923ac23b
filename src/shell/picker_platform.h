#pragma once
// The window platform as the App uses it: everything goes to the real platform, except the
// open-file dialog, which is the program's own picker drawn into the view.
#include <string_view>

#include "base/platform.h"

struct App;

// A key press arrives as two events: the press, then the text it types. When the press
// opens a text field (N, M and X open the dialog), the field is open by the time the text
// comes and would take the key's own letter as typed ("n" in the file name). This decides,
// event by event, which events the program takes: it drops the text of the key that opened
// the field, and nothing typed after it.
class OpeningKeyText {
public:
    // Called for every event the window gives, in order: false when the event is the
    // opening key's text and must be dropped. Remembers the last key press taken.
    bool Takes(const WindowEvent& event);
    // A text field opens: the key press taken just before, if the last event was one,
    // opened it. Until its text comes or another key is pressed, that text is dropped.
    void FieldOpened() { openingKey_ = lastKey_; }
    void FieldClosed() { openingKey_ = 0; }

private:
    uint32_t lastKey_ = 0;     // key code of the last event taken when it was a key press
    uint32_t openingKey_ = 0;  // the key whose text is still to be dropped; 0 none
};

// True when `text` is what the key types: its letter in either case, its digit, a space.
bool IsTextOfKey(std::string_view text, uint32_t keyCode);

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
    bool PollEvent(WindowEvent& event) override;
    void Present(std::span<const PaintPiece> pieces) override { window_.Present(pieces); }

private:
    Platform& window_;
    App* app_ = nullptr;
    OpeningKeyText keyText_;
};

// Runs the built-in picker in the App's window until the user chooses or cancels. Closing
// the window cancels and ends the program after the current step.
std::optional<std::string> RunFilePicker(App& app, std::span<const FileFilter> filters);
