#pragma once
// One frame of the 3D view: clear or fade the colour buffer, clear the depth buffer, turn
// and place the object, rasterise it in the current shading mode on worker threads, then
// run the overlays of the tools.
//
// Which path draws a mode is read from the mode table (render/shading_modes.h): line and
// node modes draw by one direct call; the light-map modes (flat, Gouraud, spot light) split
// the view into two full-width bands; the environment-coordinate modes (environment, bump,
// texture, double texture) also use two bands; the per-pixel lighting modes use four
// quadrants. Workers write only inside their own region and read everything else, so no
// locks are needed.
#include <cstdint>
#include <string_view>

#include "base/vecmath.h"
#include "mesh/octal_tree.h"
#include "render/raster.h"
#include "render/shading_modes.h"
#include "render/shadows.h"
#include "render/view_state.h"

struct Mesh;
struct TextureMaps;
struct Lights;
struct ViewBuffers;

// Worker parameter bits (the low bits are the worker index).
inline constexpr uint32_t kLinePathBit = 0x80000000u;     // ClassicWorker: the line path
inline constexpr uint32_t kEnvironmentBit = 0x40000000u;  // TriangleWorker: environment coords

// Everything one frame reads and writes, handed to the workers and to the frame hooks.
struct FrameContext;

// How a frame reaches code above the renderer. The renderer's own passes and overlays
// (lines, shadows, light images, chunk, edge and vertex markers, the tessellation area)
// are render/ units that RenderScene calls directly. The code of higher layers (the
// modelling tools, the shell's sketch) implements this interface and is handed in through
// RenderSettings::hooks; each method is called once per frame, on the calling thread, at
// its place in the frame sequence. A null `hooks` runs none of them.
class FrameHooks {
public:
    // Animation steps of the generated objects ("make spheres animation", "shatter
    // effect", "morph"), after the object is placed and before it is rasterised. They move
    // the object and draw nothing: the colour and depth buffers may not be cleared yet (the
    // rasterising workers clear their own regions).
    virtual void Animate(FrameContext&) {}
    // "draw normal vectors", after rasterising.
    virtual void DrawNormals(FrameContext&) {}
    // Control points and grids of the deformation lattice and the Bezier patches; they
    // fill the pick buffer first and write their point numbers into it.
    virtual void DrawEditOverlays(FrameContext&) {}
    // Last, also for an empty object: the sketch, the spline curve and its points.
    virtual void DrawLateOverlays(FrameContext&) {}

protected:
    ~FrameHooks() = default;
};

// The command states a frame reads; the App fills it from its command table.
struct RenderSettings {
    ShadingMode shadingMode = ShadingMode::kSpotLight;  // "displaying model"
    bool backfaceCulling = false;                       // "backface culling" (initially off)
    bool motionBlur = false;                            // "motion blur"
    bool smallTextureMode = false;                      // "small texture mode"
    bool displayShadow = false;                         // "display shadow"
    bool showRpShadows = false;                         // "show RP shadows"
    bool mandelbrotContent = false;                     // "texture content" is "Mandelbrot"
    bool submitDeformation = false;                     // "submit deformation"
    bool drawValenceEdges = false;   // "draw valence edges": the border edges in green
    bool markCollidedEdges = false;  // ... and the collided edges ("mark intersected edges",
                                     // or the chunk operation "delete front faces in
                                     // selected chunk")
    bool showChunks = false;         // "show chunks": markers that pick their chunk
    ShadowPlane shadowPlane = kDefaultShadowPlane;  // "display shadow" falls on it
    // "show RP shadows": the shadow maps the frame builds (the App's); null: none.
    LightDepthImages* lightDepthImages = nullptr;
    bool tessellationAreaOn = false;         // "set tesselate area": the area and its handles
    float tessellationArea[4] = {};          // x0, y0, x1, y1 in view pixels
    const OctalCounts* octalTree = nullptr;  // "show octal tree": the counts shown; null off
    // "display RP bumps": 0 off, 1 to 3 the strength of the bumps.
    int32_t rpBumps = 0;
    // 0: the mode's own split over threads (the per-pixel lighting modes: four quadrants
    // with four processors or more, else two bands). 1: one region, the whole view, on the
    // calling thread. 2 or 4: the per-pixel lighting modes in two bands or four quadrants
    // (the others split as with 0). The same pixels in every case: regions never change what
    // a pixel becomes.
    int32_t workerCount = 0;
    ViewTools tools;
    FrameHooks* hooks = nullptr;
};

struct FrameContext {
    ViewBuffers& buffers;
    Mesh& mesh;
    ViewState& view;
    const TextureMaps& maps;
    const Lights& lights;
    const RenderSettings& settings;
};

struct FrameResult {
    bool submitted = false;             // the view edits were written into the object
    bool deformationSubmitted = false;  // ... with "submit deformation": switch it off and
                                        // redraw the statistics, control area and menu
    // Depth peeling: the view's fragments do not fit 32-bit pool positions, so nothing was
    // drawn.
    bool layersRefused = false;
};

// Draws one frame. The buffers must be sized for the view; the mesh's view arrays must hold
// its counts. The statistics panel and other text overlays are drawn by the caller after it.
FrameResult RenderScene(ViewBuffers& buffers, Mesh& mesh, ViewState& view, const TextureMaps& maps,
                        const Lights& lights, const RenderSettings& settings);

// The worker routines, for ParallelRun with a FrameJob as context (frame_renderer.cpp).
void TriangleWorker(void* job, uint32_t parameter);
void ClassicWorker(void* job, uint32_t parameter);

// The tint of a face of chunk number c (its low 16 bits): c plus four fixed pseudo-random
// bytes read at offset c, rotated left by 4 bits, the two low bytes exchanged.
uint32_t ChunkTint(uint32_t faceChunk);

// The motion-blur fade of the colour buffer, in place, in address order on groups of four
// pixels: row 0 cleared; each group from row 1 on becomes the average of the averages of
// its vertical and of its horizontal neighbour groups, minus 1 per byte (saturating; the
// row above and the group to the left already hold new values); the row after the last
// faded one is cleared and the last two rows keep their contents. width is a multiple of 4.
void MotionBlurFade(uint32_t* color, int32_t width, int32_t height);

// Which faces a depth pass draws, and how.
enum class DepthPrepassKind : uint8_t {
    kAllFaces,  // every face at its position (the frame's passes, the inside-vertex analysis)
    kScaled,    // every face, each vertex first scaled and offset (the light depth images)
    kOneChunk,  // only the faces of options.chunk
};
struct DepthPrepassOptions {
    Vec3 scale{1.0f, 1.0f, 1.0f};   // kScaled
    Vec3 offset{0.0f, 0.0f, 0.0f};  // kScaled
    uint32_t chunk = 0;             // kOneChunk
};
// Walks the faces in index order, without culling, with positions from `positions`, and
// draws each with RasterizeDepthTriangle, passing the face index as the span's value (so
// FlatSpan writes the number of the nearest face).
void DepthPrepass(const Mesh& mesh, DepthPrepassKind kind, const Vec3* positions,
                  DepthSpanRoutine span, const void* spanData,
                  const DepthPrepassOptions& options = {});
