#pragma once
// The App's open-file dialog: the program's own picker (ui/file_picker) drawn into the
// view of the window, taking the window's events until the user chooses or cancels.
// Without a window (the headless platform of the tests and batch modes) the platform
// answers instead.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/platform.h"
#include "formats/file_image.h"

struct App;

// A key press arrives as two events: the press, then the text it types. When the press
// opens the dialog (N, M and X do), the dialog is open by the time the text comes and
// would take the key's own letter as typed ("n" in the file name). This decides, event by
// event, which events the dialog takes: it drops the text of the key that opened it, and
// nothing typed after it.
class OpeningKeyText {
public:
    // openingKey: the key whose press opened the dialog; 0 when no key did (a menu click).
    explicit OpeningKeyText(uint32_t openingKey) : openingKey_(openingKey) {}
    // Called for every event the dialog gets, in order: false when the event is the opening
    // key's text and must be dropped.
    bool Takes(const WindowEvent& event);

private:
    uint32_t openingKey_;  // the key whose text is still to be dropped; 0 none
};

// True when `text` is what the key types: its letter in either case, its digit, a space.
bool IsTextOfKey(std::string_view text, uint32_t keyCode);

// Runs the built-in picker in the App's window until the user chooses or cancels. Closing
// the window cancels and ends the program after the current step. openingKey: as above.
std::optional<std::string> RunFilePicker(App& app, std::span<const FileFilter> filters,
                                         uint32_t openingKey = 0);

// The dialog of the App: the picker when the platform has a window (the key being handled
// opened it, if any), else the platform's own answer.
std::optional<std::string> ChooseFile(App& app, std::span<const FileFilter> filters);

// ChooseFile, then the chosen file read whole into `target` (which keeps its image when
// the file cannot be read; the platform then shows "File read error.").
OpenResult ChooseAndReadFile(App& app, FileImage& target, std::span<const FileFilter> filters);
