#include "platform/sdl_platform.h"

#include <SDL.h>

#include "base/block.h"
#include "base/window_event.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// SDL keys onto the codes of the shortcut table and the text fields; 0 for keys the
// program does not use.
uint32_t TranslateKey(SDL_Keycode k)
{
    if (k >= SDLK_a && k <= SDLK_z)
        return uint32_t('A' + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return uint32_t('0' + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return key::kF1 + uint32_t(k - SDLK_F1);
    switch (k) {
    case SDLK_SPACE: return key::kSpace;
    case SDLK_TAB: return key::kTab;
    case SDLK_ESCAPE: return key::kEscape;
    case SDLK_PAUSE: return key::kPause;
    case SDLK_UP: return key::kUp;
    case SDLK_DOWN: return key::kDown;
    case SDLK_LEFT: return key::kLeft;
    case SDLK_RIGHT: return key::kRight;
    case SDLK_KP_PLUS: return key::kNumpadPlus;
    case SDLK_KP_MINUS: return key::kNumpadMinus;
    case SDLK_BACKSPACE: return key::kBackspace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return key::kEnter;
    case SDLK_PAGEUP: return key::kPageUp;
    case SDLK_PAGEDOWN: return key::kPageDown;
    case SDLK_HOME: return key::kHome;
    case SDLK_END: return key::kEnd;
    case SDLK_DELETE: return key::kDelete;
    default: return 0;
    }
}

// SDL's modifier state onto the mods:: bits. Left and right keys count alike; Caps Lock,
// Num Lock and KMOD_MODE (AltGr on some keymaps) are no part of a chord.
uint8_t TranslateMods(Uint16 m)
{
    uint8_t bits = 0;
    if (m & KMOD_SHIFT)
        bits |= mods::kShift;
    if (m & KMOD_CTRL)
        bits |= mods::kCtrl;
    if (m & KMOD_ALT)
        bits |= mods::kAlt;
    return bits;
}

void ShowFatalText(const char* text)
{
    std::fprintf(stderr, "%s\n", text);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Veskaro", text, nullptr);
}

}  // namespace

std::unique_ptr<SdlPlatform> SdlPlatform::Create()
{
    // The window only receives finished pixels: the plain window-system framebuffer is all
    // it needs. note: without this hint SDL may back the window surface with a GPU
    // renderer, whose start-up (a software OpenGL where there is no GPU) costs more than
    // half a second before the first frame.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return nullptr;
    // note: without a display SDL falls back to a driver that shows nothing ("offscreen"),
    // and the program would run unseen; that counts as no display unless asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    const bool invisible =
        driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (invisible && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
        SDL_Quit();
        return nullptr;
    }
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    SetFatalTextHandler(ShowFatalText);
    return std::unique_ptr<SdlPlatform>(new SdlPlatform());
}

SdlPlatform::~SdlPlatform()
{
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_Quit();
}

std::optional<std::string> SdlPlatform::ChooseFileToOpen(std::span<const FileFilter>)
{
    // The App replaces this dialog by its own picker (shell/open_dialog); without it
    // there is nothing to choose with.
    return std::nullopt;
}

void SdlPlatform::ShowMessage(std::string_view text)
{
    const std::string message(text);
    std::fprintf(stderr, "%s\n", message.c_str());
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Veskaro", message.c_str(), window_);
}

Platform::Size SdlPlatform::ScreenSize()
{
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
        return {1024, 768};
    return {mode.w, mode.h};
}

bool SdlPlatform::OpenWindow(std::string_view title, int32_t width, int32_t height)
{
    const std::string caption(title);
    window_ = SDL_CreateWindow(caption.c_str(), 0, 0, width, height,
                               SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    return window_ != nullptr;
}

bool SdlPlatform::PollEvent(WindowEvent& e)
{
    SDL_Event s;
    while (SDL_PollEvent(&s)) {
        e = WindowEvent{};
        switch (s.type) {
        case SDL_QUIT: e.kind = EventKind::kQuit; return true;
        case SDL_KEYDOWN:
            e.kind = EventKind::kKeyDown;
            e.key = TranslateKey(s.key.keysym.sym);
            if (e.key == 0)
                continue;
            e.mods = TranslateMods(s.key.keysym.mod);
            return true;
        case SDL_TEXTINPUT:
            e.kind = EventKind::kText;
            e.text = s.text.text;
            return true;
        case SDL_MOUSEMOTION:
            e.kind = EventKind::kMouseMove;
            e.x = s.motion.x;
            e.y = s.motion.y;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const bool down = s.type == SDL_MOUSEBUTTONDOWN;
            if (s.button.button == SDL_BUTTON_LEFT)
                e.kind = down ? EventKind::kLeftDown : EventKind::kLeftUp;
            else if (s.button.button == SDL_BUTTON_RIGHT)
                e.kind = down ? EventKind::kRightDown : EventKind::kRightUp;
            else
                continue;
            e.x = s.button.x;
            e.y = s.button.y;
            e.mods = TranslateMods(SDL_GetModState());  // a button event carries no state
            return true;
        }
        case SDL_MOUSEWHEEL:
            e.kind = EventKind::kWheel;
            e.wheel = s.wheel.y * 120;
            // note: the pointer in client coordinates, not screen coordinates, so the
            // panel test holds wherever the window stands.
            SDL_GetMouseState(&e.x, &e.y);
            return true;
        case SDL_WINDOWEVENT:
            if (s.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                e.kind = EventKind::kResize;
                e.x = s.window.data1;
                e.y = s.window.data2;
                return true;
            }
            if (s.window.event == SDL_WINDOWEVENT_EXPOSED) {
                e.kind = EventKind::kExposed;
                return true;
            }
            continue;
        case SDL_DROPFILE:
            e.kind = EventKind::kDropFile;
            e.mods = TranslateMods(SDL_GetModState());
            if (s.drop.file) {
                e.text = s.drop.file;
                SDL_free(s.drop.file);
            }
            return true;
        default: continue;
        }
    }
    return false;
}

void SdlPlatform::Present(std::span<const PaintPiece> pieces)
{
    if (!window_)
        return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface)
        return;
    const bool direct = surface->format->BytesPerPixel == 4 &&
                        (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                         surface->format->format == SDL_PIXELFORMAT_ARGB8888);
    SDL_Rect rects[8];
    int rectCount = 0;
    if (SDL_MUSTLOCK(surface))
        SDL_LockSurface(surface);
    for (const PaintPiece& p : pieces) {
        // Clipped to the client area; only these rectangles are sent to the screen.
        const int32_t x0 = std::max(0, p.x), y0 = std::max(0, p.y);
        const int32_t x1 = std::min(surface->w, p.x + p.width);
        const int32_t y1 = std::min(surface->h, p.y + p.height);
        if (x1 <= x0 || y1 <= y0 || rectCount == int(std::size(rects)))
            continue;
        rects[rectCount++] = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
        if (direct) {
            // Same byte order (blue, green, red, unused): rows are copied one to one.
            for (int32_t y = y0; y < y1; ++y) {
                auto* dst = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                        size_t(y) * size_t(surface->pitch)) +
                            x0;
                const uint32_t* src =
                    p.pixels + size_t(y - p.y) * size_t(p.width) + size_t(x0 - p.x);
                std::memcpy(dst, src, size_t(x1 - x0) * 4);
            }
        }
    }
    if (SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
    if (!direct) {
        for (const PaintPiece& p : pieces) {
            SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<uint32_t*>(p.pixels), p.width, p.height, 32, p.width * 4,
                SDL_PIXELFORMAT_RGB888);
            if (!source)
                continue;
            SDL_Rect to{p.x, p.y, p.width, p.height};
            SDL_BlitSurface(source, nullptr, surface, &to);
            SDL_FreeSurface(source);
        }
    }
    if (rectCount > 0)
        SDL_UpdateWindowSurfaceRects(window_, rects, rectCount);
}
