#pragma once
// The 22 shading modes of the 3D view ("displaying model"): their names, shown on the
// status line, and how the frame renderer draws each. Adding a mode's drawing is filling
// in its row here and its span routine, not decoding bits.
#include <array>
#include <cstdint>
#include <string_view>

enum class ShadingMode : uint8_t {
    kSpotLight,
    kFlat,
    kGouraud,
    kEnvironment,
    kBump,
    kTexture,
    kGouraudTexture,
    kDoubleTexture,
    kBumpTexture,
    kGouraudLine,
    kFlatSecond,  // a second "Flat Shading": draws exactly as kFlat
    kTexturedLineEnvironment,
    kTexturedLine,
    kSimpleLine,
    kNodes,
    kPhong,
    kPhongTexture,
    kGlass,
    kGlassTexture,
    kWeightedTransparency,
    kDepthPeeling,
    kFur,
    kCount,
};
inline constexpr int32_t kShadingModeCount = int32_t(ShadingMode::kCount);

// How a mode's faces reach the pixels.
enum class ModePath : uint8_t {
    kDirect,         // lines and nodes: one direct call on the calling thread, whole view
    kLightMapBands,  // the classic worker on two bands, vertex colours from the vertex pass
    kTriangleBands,  // the triangle worker on two bands, environment coordinates per vertex
    kQuadrants,      // the triangle worker on four quadrants, view normals per vertex
};

// The colour the vertex pass computes per vertex (band modes).
enum class VertexColour : uint8_t {
    kNone,       // positions only
    kLightMap,   // the sphere light map texel of the view normal
    kSpotLight,  // the spot light formula of light 0
};

struct ShadingModeInfo {
    std::string_view name;  // the status line text, exactly as shown
    ModePath path;
    VertexColour vertexColour;
    bool interpolated;  // light-map bands: colours interpolated (else one per face)
    bool textured;      // light-map bands: the texture multiplies the colours
};

inline constexpr std::array<ShadingModeInfo, kShadingModeCount> kShadingModes = {{
    {"Spot light", ModePath::kLightMapBands, VertexColour::kSpotLight, true, false},
    {"Flat Shading", ModePath::kLightMapBands, VertexColour::kLightMap, false, false},
    {"Gouraud Shading", ModePath::kLightMapBands, VertexColour::kLightMap, true, false},
    {"Spherical Environment Mapping", ModePath::kTriangleBands, VertexColour::kNone, false, false},
    {"Bump Mapping", ModePath::kTriangleBands, VertexColour::kNone, false, false},
    {"Texture Maping", ModePath::kTriangleBands, VertexColour::kNone, false, false},
    {"Gouraud Shading and Texture Mapping", ModePath::kLightMapBands, VertexColour::kLightMap, true,
     true},
    {"Double Texture Mapping", ModePath::kTriangleBands, VertexColour::kNone, false, false},
    {"Bump and Texture Mapping Pararell", ModePath::kTriangleBands, VertexColour::kNone, false,
     false},
    {"Gouraud Shaded Line", ModePath::kDirect, VertexColour::kNone, false, false},
    {"Flat Shading", ModePath::kLightMapBands, VertexColour::kLightMap, false, false},
    {"Textured Line - Env. Mapping", ModePath::kDirect, VertexColour::kNone, false, false},
    {"Textured Line", ModePath::kDirect, VertexColour::kNone, false, false},
    {"Simple line without z coord. interp.", ModePath::kDirect, VertexColour::kNone, false, false},
    {"Nodes of object", ModePath::kDirect, VertexColour::kNone, false, false},
    {"Real Phongs Shading", ModePath::kQuadrants, VertexColour::kNone, false, false},
    {"Tex. with bilinear filtering + Phong", ModePath::kQuadrants, VertexColour::kNone, false,
     false},
    {"Glass like rendering", ModePath::kQuadrants, VertexColour::kNone, false, false},
    {"Glass + texture mapping rendering", ModePath::kQuadrants, VertexColour::kNone, false, false},
    {"Weighted transparency", ModePath::kQuadrants, VertexColour::kNone, false, false},
    {"Depth peeling transparency", ModePath::kQuadrants, VertexColour::kNone, false, false},
    {"Fur rendering", ModePath::kQuadrants, VertexColour::kNone, false, false},
}};

inline const ShadingModeInfo& ModeInfo(ShadingMode mode) { return kShadingModes[size_t(mode)]; }

// A mode number from outside (a command state, the command line) as a mode; numbers past
// the last mode give the last.
inline ShadingMode ShadingModeFromNumber(int32_t number)
{
    return ShadingMode(number < 0                    ? 0
                       : number >= kShadingModeCount ? kShadingModeCount - 1
                                                     : number);
}
