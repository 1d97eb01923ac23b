#include "tools/builtin_surfaces.h"

#include <cassert>
#include <cstring>

#include "tools/builtin_surfaces_data.h"

namespace {

struct ObjectRange {
    int firstPoint, pointCount, firstPatch, patchCount;
};

// In the order of the generated tables: spoon, cup, pot, cube.
constexpr ObjectRange kRanges[] = {
    {0, 256, 0, 16},
    {256, 251, 16, 26},
    {507, 306, 42, 32},
    {813, 56, 74, 6},
};
static_assert(std::size(kRanges) == size_t(BuiltinObject::kCount));
static_assert(813 + 56 == kBuiltinPointCount && 74 + 6 == kBuiltinPatchCount);
static_assert(sizeof(Vec3) == sizeof(float[3]));

}  // namespace

BuiltinSurface GetBuiltinSurface(BuiltinObject object)
{
    assert(object < BuiltinObject::kCount);
    const ObjectRange& r = kRanges[size_t(object)];
    // note: Vec3 and float[3] have the same layout (checked above); the table is plain
    // float triples so that it stays a constant expression.
    const Vec3* points = reinterpret_cast<const Vec3*>(kBuiltinPoints[r.firstPoint]);
    return {{points, size_t(r.pointCount)}, {&kBuiltinPatches[r.firstPatch], size_t(r.patchCount)}};
}
