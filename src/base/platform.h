#pragma once
// What the program needs of the machine it runs on beyond base/os.h: the window's
// services. Two implementations: the SDL window (platform/sdl_*) and a headless one
// (platform/headless_platform) for tests and the command-line modes. Core code reaches the
// platform only through this interface.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/window_event.h"

// One entry of an open dialog's filter list: a label and its name patterns ("*.3ds;*.asc").
struct FileFilter {
    std::string_view label;
    std::string_view patterns;
};

class Platform {
public:
    virtual ~Platform() = default;

    // The open-file dialog: the chosen path, or nothing when the user cancelled.
    virtual std::optional<std::string> ChooseFileToOpen(std::span<const FileFilter> filters) = 0;

    // A message for the user that must not be missed (a message box in the window).
    virtual void ShowMessage(std::string_view text) = 0;

    // The window. A platform without one answers false from OpenWindow and has no events;
    // the defaults are those of no window.
    struct Size {
        int32_t width, height;
    };
    // The size of the screen the window opens on.
    virtual Size ScreenSize() { return {1920, 1080}; }
    // Opens the window with a client area of width x height pixels.
    virtual bool OpenWindow(std::string_view /*title*/, int32_t /*width*/, int32_t /*height*/)
    {
        return false;
    }
    virtual bool HasWindow() const { return false; }
    // Takes the next waiting event; false when none is waiting.
    virtual bool PollEvent(WindowEvent& /*event*/) { return false; }
    // Shows the pieces in the client area now, in order.
    virtual void Present(std::span<const PaintPiece> /*pieces*/) {}
};
