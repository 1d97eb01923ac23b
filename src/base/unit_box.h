#pragma once
// Fitting an object into the unit box: centre it on the origin and scale it so that its
// largest half-extent becomes 1.
#include <cstddef>
#include <span>

#include "base/vecmath.h"

// The component-wise minimum and maximum of a set of points; both zero for no points.
struct BoundingBox {
    Vec3 lo{0, 0, 0};
    Vec3 hi{0, 0, 0};
};
BoundingBox FindBoundingBox(std::span<const Vec3> points);

enum class UnitBoxMode : uint8_t {
    kMoveAndScale,  // centre on the origin, then scale the largest half-extent to 1
    kMoveOnly,      // centre on the origin, keep the size
};

struct UnitBoxFit {
    Vec3 maxCorner;  // the component-wise maximum before the move
    Vec3 centre;     // (max + min) / 2
    float factor;    // the scale applied (1 when the mode does not scale)
};

// Moves (and scales) the points in place. A box of zero extent is moved but not scaled
// (factor 1); no points change nothing. The centre and the extent are computed in double:
// coordinates near the float limit (2e38 and 3e38) have a sum beyond it, and a box that
// wide needs a scale below the smallest normal float, so its points are scaled in double
// too. Finite points always give finite results.
UnitBoxFit FitToUnitBox(std::span<Vec3> points, UnitBoxMode mode = UnitBoxMode::kMoveAndScale);
