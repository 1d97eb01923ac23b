#pragma once
// What the program needs of the machine it runs on beyond base/os.h: the window's
// services. Two implementations: the SDL window (platform/sdl_*) and a headless one
// (platform/headless_platform) for tests and the command-line modes. Core code reaches the
// platform only through this interface.
#include <optional>
#include <span>
#include <string>
#include <string_view>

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
};
