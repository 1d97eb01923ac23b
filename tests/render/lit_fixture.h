#pragma once
// A tiny view for the per-pixel lighting spans: W x 2 pixels, quads that cover it whole at
// a chosen depth and normal, and three equal lights shining along +z (towards the view's
// far side, so a normal of (0, 0, -1) faces them).
#include <algorithm>
#include <vector>

#include "render/pixel_light_spans.h"
#include "render/view_buffers.h"
#include "texture/lights.h"

namespace lit_test {

struct LitView {
    static constexpr int32_t kWidth = 8, kHeight = 2;
    std::vector<uint32_t> color = std::vector<uint32_t>(kWidth * kHeight, 0u);
    std::vector<float> depth = std::vector<float>(4 * kWidth * kHeight, kFarDepth);
    std::vector<uint32_t> texture = std::vector<uint32_t>(512 * 512, 0xFFFFFFFFu);
    std::vector<uint8_t> bumpMap = std::vector<uint8_t>(512 * 512, 0);
    std::vector<uint32_t> seen = std::vector<uint32_t>(kWidth * kHeight, 0xFFFFFFFFu);
    LightShade shade[kLightCount];

    // Every light: direction (0, 0, -1) . n = -n.z, and these colours (all channels alike).
    void SetLights(float diffuse, float ambient, float specular)
    {
        for (LightShade& s : shade) {
            s = LightShade{{0, 0, -1, 0},
                           {diffuse, diffuse, diffuse, 0},
                           {ambient, ambient, ambient, 0},
                           {specular, specular, specular, 0}};
        }
    }
    LitTargets Targets()
    {
        LitTargets t;
        t.span.color = color.data();
        t.span.depth = depth.data();
        t.span.width = kWidth;
        t.span.region = {0, kHeight, 0, kWidth};
        t.span.texture = texture.data();
        t.span.bumpMap = bumpMap.data();
        t.surfaceFace = seen.data();
        t.height = kHeight;
        SetLitLights(t, shade);
        return t;
    }
};

// The two triangles of a quad over the whole view at depth z with normal (0, 0, nz) (or
// the given attribute).
inline std::vector<TriangleInput> Quad(float z, Float4 normal)
{
    const int32_t w = LitView::kWidth, h = LitView::kHeight;
    const ScreenPoint corners[2][3] = {{{0, 0}, {w, 0}, {w, h}}, {{0, 0}, {w, h}, {0, h}}};
    std::vector<TriangleInput> out;
    for (const auto& c : corners) {
        TriangleInput tri;
        for (int k = 0; k < 3; ++k) {
            tri.p[k] = c[k];
            tri.a[k] = normal;
            tri.t[k] = Float4{float(c[k].x), float(c[k].y), z, 0.0f};
        }
        out.push_back(tri);
    }
    return out;
}

inline uint32_t Grey(uint32_t v) { return v | v << 8 | v << 16; }

}  // namespace lit_test
