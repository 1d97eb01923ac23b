/*
 * Answers a request for a file with the picker drawn in the App's view, or passes it to the
 * wrapped window. ChooseFileToOpen makes that choice; RunFilePicker then holds control in a draw,
 * paint, poll loop until the picker reports a choice or a cancel.
 */
#include "shell/picker_platform.h"

#include "base/os.h"
#include "shell/app.h"
#include "shell/object_loading.h"
#include "shell/window_procedure.h"

std::optional<std::string> PickerPlatform::ChooseFileToOpen(std::span<const FileFilter> filters)
{
    if (app_ && window_.HasWindow())
        return RunFilePicker(*app_, filters);
    return window_.ChooseFileToOpen(filters);
}

// The picture memory is found by the address of the filter array, not its content: a copy of
// kPictureFileFilters would get the object dialog's memory.
std::optional<std::string> RunFilePicker(App& app, std::span<const FileFilter> filters)
{
    // One remembered directory, name and filter per dialog: objects and texture pictures.
    FilePickerMemory& memory =
        filters.data() == kPictureFileFilters ? app.textureDialog : app.objectDialog;
    FilePicker picker;
    OpenFilePicker(picker, memory, filters);
    // Copied before the prompt is set, so the old line can be drawn again at the end.
    const std::string savedStatus = app.statusText;
    SetStatusText(app, "Choose a file (Esc: cancel)");
    std::optional<std::string> result;
    for (bool open = true; open;) {
        DrawFilePicker(ViewBitmap(app.buffers, app.layout), picker, memory, app.layout.fontCell);
        PaintWindow(app);
        WindowEvent event;
        if (!app.platform.PollEvent(event)) {
            os::SleepMillis(8);
            continue;
        }
        switch (event.kind) {
        case EventKind::kResize: HandleResize(app, event.x, event.y); continue;
        case EventKind::kQuit: app.quit = true; break;
        default: break;
        }
        event.y -= kViewTop;  // the picker fills the view
        switch (HandlePickerEvent(picker, memory, event)) {
        case PickerOutcome::kOpen: break;
        case PickerOutcome::kChosen: result = picker.chosen; open = false; break;
        case PickerOutcome::kCancelled: open = false; break;
        }
    }
    DrawStatusText(app, savedStatus);
    Trace(app, "picker: %s", result ? result->c_str() : "(cancelled)");
    return result;
}
