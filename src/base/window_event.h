#pragma once
// The window's events as the application sees them, whatever window system produced them,
// and the pieces of a paint. Positions are in client pixels, (0, 0) at the top-left corner.
#include <cstdint>
#include <string>

enum class EventKind : uint8_t {
    kNone,
    kQuit,     // the window was closed
    kKeyDown,  // key: a key code of the shortcut table (letters 'A'..'Z', F1 0x70, ...)
    kText,     // text: typed characters (UTF-8), for text fields
    kMouseMove,
    kLeftDown,
    kLeftUp,
    kRightDown,
    kRightUp,
    kWheel,     // wheel: 120 per notch, positive away from the user
    kResize,    // x, y: the new client width and height
    kDropFile,  // text: the path of a file dropped on the window
    kExposed,   // the window must be painted again
};

struct WindowEvent {
    EventKind kind = EventKind::kNone;
    int32_t x = 0, y = 0;  // pointer position (or the new size for kResize)
    uint32_t key = 0;
    int32_t wheel = 0;
    std::string text;
    uint8_t mods = 0;  // the mods:: bits held down: set for key, button and drop events
};

// The modifier keys held with an event, one bit each; left and right are not told apart.
namespace mods {
enum : uint8_t { kShift = 1u << 0, kCtrl = 1u << 1, kAlt = 1u << 2 };
}  // namespace mods

// The key codes of the program, one table for every layer: the shortcut keys of the
// commands (letters and digits are their ASCII codes, 'A' to 'Z' and '0' to '9') and the
// keys of the text fields and lists. The window layer maps its keys onto these.
namespace key {
// clang-format off
enum : uint32_t {
    kBackspace = 0x08, kTab = 0x09, kEnter = 0x0D, kPause = 0x13, kImeOn = 0x16,
    kEscape = 0x1B, kImeAccept = 0x1E, kSpace = 0x20, kPageUp = 0x21, kPageDown = 0x22,
    kEnd = 0x23, kHome = 0x24, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28,
    kDelete = 0x2E, kNumpadPlus = 0x6B, kNumpadMinus = 0x6D,
    kF1 = 0x70, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10, kF11, kF12,
};
// clang-format on
}  // namespace key

// One bitmap to show: `height` rows of `width` 32-bit pixels (bytes blue, green, red,
// unused), placed with its top-left corner at (x, y) of the client area, one to one.
struct PaintPiece {
    const uint32_t* pixels;
    int32_t width, height;
    int32_t x, y;
};
