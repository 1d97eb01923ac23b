/*
 * Asks the user for a file and, if wanted, reads it into an image. ChooseAndReadFile takes its
 * path from ChooseFile, which picks between the platform's own answer and RunFilePicker. The
 * picker runs its own loop: draw, paint, poll one event, filter it, hand it on, until a file is
 * chosen or the dialog is cancelled. OpeningKeyText sits in front of that hand-over, so it must
 * see the events in the order they come.
 */
#include "shell/open_dialog.h"

#include "base/os.h"
#include "shell/app.h"

bool IsTextOfKey(std::string_view text, uint32_t keyCode)
{
    if (text.size() != 1)
        return false;
    const uint32_t c = uint8_t(text[0]);
    // For key 'N' (78) the text may be 'N' or 78 - 65 + 97 = 110, 'n', so Shift and Caps Lock make
    // no difference.
    if (keyCode >= 'A' && keyCode <= 'Z')
        return c == keyCode || c == keyCode - 'A' + 'a';
    const bool typesItself = (keyCode >= '0' && keyCode <= '9') || keyCode == ' ';
    return typesItself && c == keyCode;
}

bool OpeningKeyText::Takes(const WindowEvent& event)
{
    if (openingKey_ == 0)
        return true;
    if (event.kind == EventKind::kText && IsTextOfKey(event.text, openingKey_)) {
        // Dropped once: a second "n" is typed text and goes to the field.
        openingKey_ = 0;
        return false;
    }
    // note: text that follows a new key press is that key's: typed into the field.
    if (event.kind == EventKind::kKeyDown)
        openingKey_ = 0;
    return true;
}

std::optional<std::string> ChooseFile(App& app, std::span<const FileFilter> filters)
{
    if (!app.platform.HasWindow())
        return app.platform.ChooseFileToOpen(filters);
    return RunFilePicker(app, filters, app.interaction.keyInHand);
}

OpenResult ChooseAndReadFile(App& app, FileImage& target, std::span<const FileFilter> filters)
{
    return ReadChosenFile(target, ChooseFile(app, filters), app.platform);
}

std::optional<std::string> RunFilePicker(App& app, std::span<const FileFilter> filters,
                                         uint32_t openingKey)
{
    OpeningKeyText keyText(openingKey);
    // One remembered directory, name and filter per dialog: objects and texture pictures.
    FilePickerMemory& memory =
        filters.data() == kPictureFileFilters ? app.textureDialog : app.objectDialog;
    FilePicker picker;
    OpenFilePicker(picker, memory, filters);
    const std::string savedStatus = app.statusText;
    SetStatusText(app, "Choose a file (Esc: cancel)");
    std::optional<std::string> result;
    for (bool open = true; open;) {
        DrawFilePicker(ViewBitmap(app.buffers, app.layout), picker, memory, app.layout.fontCell);
        PaintWindow(app);
        WindowEvent event;
        if (!app.platform.PollEvent(event)) {
            // Without a pause an idle dialog would redraw and poll at full speed.
            os::SleepMillis(8);
            continue;
        }
        if (!keyText.Takes(event))
            continue;
        switch (event.kind) {
        case EventKind::kResize: ResizeWindow(app, event.x, event.y); continue;
        // No continue here: the quit event also goes to HandlePickerEvent, whose outcome is what
        // ends the loop.
        case EventKind::kQuit: app.quit = true; break;
        default: break;
        }
        event.y -= kViewTop;  // the picker fills the view
        switch (HandlePickerEvent(picker, memory, event)) {
        case PickerOutcome::kOpen: break;
        case PickerOutcome::kChosen:
            result = picker.chosen;
            open = false;
            break;
        case PickerOutcome::kCancelled: open = false; break;
        }
    }
    DrawStatusText(app, savedStatus);
    Trace(app, "picker: %s", result ? result->c_str() : "(cancelled)");
    return result;
}
