#pragma once
// Fragments of the additive lit modes (glass, weighted transparency), queued across rows and
// faces and lit in full groups. Most rows of an object's faces are a few pixels long: lit
// row by row, in groups of four, a third of the lanes went empty. These modes add every
// fragment's light to its pixel with saturation and test no depth of their own drawing, so
// the order of the adds does not change a byte, and each lane computes as one pixel would:
// a frame is the same however its fragments are grouped.
//
// A mode gives the batch its group lighters: one for up to four fragments, and one for up to
// eight for processors with AVX2 (used where LitTargets::wideLanes is set). A lighter adds
// each fragment's light to its pixel itself, one pixel at a time: two fragments of a group
// may fall on the same pixel.
#include <cstdint>

#include "render/pixel_light_spans.h"

// `count` fragments (1 to the lighter's width) of a group: each one's normal a, its
// t = (u, v, z) and its pixel, counted from row LitTargets::layerFirstRow (pixel (x, y) is
// (y - layerFirstRow) width + x). The arrays always hold the lighter's width of entries;
// those past `count` repeat the last fragment and must not be added.
struct FragmentGroup {
    const Float4* a;
    const Float4* t;
    const uint32_t* pixel;
    int32_t count;
};
using GroupLighter = void (*)(const LitTargets& targets, const FragmentGroup& group);

class LitBatch {
public:
    // `eight` may be null: four lanes then, as without AVX2. The targets must outlive the
    // batch; what is queued is lit when the batch is full and when it is destroyed.
    LitBatch(const LitTargets& targets, GroupLighter four, GroupLighter eight);
    LitBatch(const LitBatch&) = delete;
    LitBatch& operator=(const LitBatch&) = delete;
    ~LitBatch() { LightQueued(true); }
    // The face's fragments in the targets' region, with the values LitRow gives each
    // column (the lit spans' own).
    void Add(const TriangleInput& triangle);

private:
    static constexpr int32_t kCapacity = 256;
    // Lights the whole groups queued, and the rest too when `all`.
    void LightQueued(bool all);

    const LitTargets& tg_;
    GroupLighter light_;
    int32_t width_;  // 4 or 8
    int32_t count_ = 0;
    // The queued fragments; seven spare for a last group.
    Float4 a_[kCapacity + 7], t_[kCapacity + 7];
    uint32_t pixel_[kCapacity + 7];
};

// Adds `add[k]` to the pixel of fragment k of the group, per byte with saturation, one
// pixel at a time; `color` is the colour buffer from row layerFirstRow.
void AddToPixels(uint32_t* color, const FragmentGroup& group, const uint32_t* add);
