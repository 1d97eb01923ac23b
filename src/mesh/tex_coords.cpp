#include "mesh/tex_coords.h"

#include <cmath>
#include <numbers>

#include "base/unit_box.h"
#include "mesh/mesh.h"

namespace {
inline int16_t ToTexel(float value)
{
    // Round to nearest with ties to even (the default rounding mode), then saturate.
    const float r = std::nearbyint(value);
    if (!(r > -32768.0f))
        return r != r ? 0 : -32768;
    if (r > 32767.0f)
        return 32767;
    return int16_t(r);
}
}  // namespace

void MapTextureCoordinates(Mesh& mesh, TextureMapping mapping, float scale)
{
    const uint32_t n = mesh.vertexCount;
    assert(mesh.texCoords.size() >= n && mesh.texelCoords.size() >= n);
    const Vertex* p = mesh.vertices.data();
    TexCoord* uv = mesh.texCoords.data();
    TexelCoord* texel = mesh.texelCoords.data();
    const float half = 0.5f * scale;

    // Spherical: u follows the direction of (x, y) around the z axis (a full turn spans
    // the scale once), v the height against the top of the bounding box.
    float zTop = 1.0f;
    if (mapping == TextureMapping::kSpherical) {
        const BoundingBox box = FindBoundingBox({p, n});
        zTop = box.hi.z > 0.0f ? box.hi.z : 1.0f;
    }
    for (uint32_t i = 0; i < n; ++i) {
        float a, b;
        switch (mapping) {
        case TextureMapping::kXy: a = p[i].x, b = p[i].y; break;
        case TextureMapping::kXz: a = p[i].y, b = p[i].z; break;
        case TextureMapping::kYz: a = p[i].z, b = p[i].y; break;
        default:
            a = std::atan2(p[i].y, p[i].x) * std::numbers::inv_pi_v<float>;
            b = p[i].z / zTop;
            break;
        }
        const float u = a * half + 256.0f;
        const float v = b * half + 256.0f;
        uv[i] = {u, v};
        texel[i] = {ToTexel(u), ToTexel(v)};
    }
}
