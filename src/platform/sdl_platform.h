#pragma once
// The window on a desktop, through SDL2: one resizable window whose client area receives
// the program's finished bitmaps, its events translated into the program's own, message
// boxes. This header keeps SDL out of its users.
#include <memory>

#include "base/platform.h"

class SdlPlatform final : public Platform {
public:
    // Null when there is no display to open a window on.
    static std::unique_ptr<SdlPlatform> Create();
    ~SdlPlatform() override;

    std::optional<std::string> ChooseFileToOpen(std::span<const FileFilter> filters) override;
    void ShowMessage(std::string_view text) override;
    Size ScreenSize() override;
    bool OpenWindow(std::string_view title, int32_t width, int32_t height) override;
    bool HasWindow() const override { return window_ != nullptr; }
    bool PollEvent(WindowEvent& event) override;
    void Present(std::span<const PaintPiece> pieces) override;

private:
    SdlPlatform() = default;
    struct SDL_Window* window_ = nullptr;
};
