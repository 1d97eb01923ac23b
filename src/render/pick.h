#pragma once
// What a pixel of the pick buffer marks: the kind of element in the top four bits and its
// number in the other 28. Every overlay that draws a marker writes such a value and every
// command that reads a click asks for the kind it works on, so a chunk number is never
// taken for a face, a vertex or a control point. This is the one place the encoding lives.
#include <cstdint>

enum class PickKind : uint8_t {
    kChunk = 0,         // a chunk number of "show chunks"
    kFace = 1,          // a face index
    kVertex = 2,        // a vertex index
    kEdge = 3,          // an index into the edge table
    kAreaHandle = 4,    // a corner handle of the tessellation area: 1 (x1, y1) or 2 (x0, y0)
    kControlPoint = 5,  // a control point of the Bezier object or of a curve
    kLatticePoint = 6,  // a point of the deformation lattice
    kNone = 15,         // nothing is marked (the value kNoPick)
};

inline constexpr uint32_t kPickIndexBits = 28;
inline constexpr uint32_t kPickIndexMask = (1u << kPickIndexBits) - 1;
// The largest number an element can carry; the readers refuse larger objects long before.
inline constexpr uint32_t kMaxPickIndex = kPickIndexMask - 1;

// The pick value of pixels that mark nothing.
inline constexpr uint32_t kNoPick = 0xFFFFFFFFu;

constexpr uint32_t MakePick(PickKind kind, uint32_t index)
{
    return (uint32_t(kind) << kPickIndexBits) | (index & kPickIndexMask);
}

constexpr PickKind PickKindOf(uint32_t value) { return PickKind(value >> kPickIndexBits); }

// The element number of a pick of `kind`; false when the value marks another kind (or
// nothing), so that a command never reads a number meant for another.
constexpr bool PickOf(uint32_t value, PickKind kind, uint32_t& index)
{
    if (value == kNoPick || PickKindOf(value) != kind)
        return false;
    index = value & kPickIndexMask;
    return true;
}

static_assert(PickKindOf(kNoPick) == PickKind::kNone);
static_assert(MakePick(PickKind::kLatticePoint, 55) != kNoPick);
