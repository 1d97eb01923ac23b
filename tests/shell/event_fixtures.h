#pragma once
// What the shell tests send the App: pointer events at client positions. The test data's
// paths come from ../formats/format_fixtures.h (DataPath).
#include <cstdint>

#include "../formats/format_fixtures.h"
#include "base/window_event.h"

inline WindowEvent Mouse(EventKind kind, int32_t x, int32_t y)
{
    WindowEvent e;
    e.kind = kind;
    e.x = x;
    e.y = y;
    return e;
}
