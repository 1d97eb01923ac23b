#pragma once
// Fitting an object into the unit box: centre it on the origin and scale it so that its
// largest half-extent becomes 1.
#include <cstddef>

#include "base/tag_code.h"
#include "base/vecmath.h"

struct UnitBoxFit {
    Vec3 maxCorner;  // the component-wise maximum before the move
    Vec3 centre;     // (max + min) / 2
    float factor;    // the scale applied (1 when the mode does not scale)
};

// mode tags::kMax: only find the maximum corner. tags::kCentreOnly: move by minus the box
// centre. Any other mode: move, then scale every coordinate by 1 / (largest half-extent).
// A box of zero extent is moved but not scaled (factor 1). count 0 changes nothing.
UnitBoxFit FitToUnitBox(TagCode mode, size_t count, Vec3* vertices);
