#pragma once
// The visibility passes of the mesh repairs: the object drawn depth-only from fixed
// orientations into 1000 x 1000 images, independent of the window. A vertex is rotated,
// scaled by 490 and moved by 500 on every axis, so the unit-box object lies around the
// image centre (a turned corner may reach about 849 pixels from it, off the image).
//
// Positions off the 1000 x 1000 area were not seen in that orientation: nothing is looked
// up outside the image. The passes split their orientations over worker threads, each with
// its own images; the merged result does not depend on the number of workers.
#include <cstdint>
#include <optional>
#include <span>

#include "base/block.h"
#include "base/vecmath.h"
#include "mesh/mesh.h"

inline constexpr int32_t kVisibilitySize = 1000;  // columns and rows of the images
inline constexpr float kVisibilityScale = 490.0f;
inline constexpr float kVisibilityOffset = 500.0f;
inline constexpr float kVisibilityBackground = 6000.1f;  // the empty depth of the depth images

// Three byte angles for RotationMatrix (aZ, aY, aX), in units of pi / 127.
struct Orientation {
    uint8_t z, y, x;
};

// The distinct orientations of "remove inside faces": every angle 0, 32, .., 224 (512).
// (Stepping each angle to 256 as well only repeats angle 0.)
std::span<const Orientation> InsideFaceOrientations();
// The 27 orientations of "crop front": each angle -17, -1 and 15 as a byte.
std::span<const Orientation> CropFrontOrientations();
// The 1452 orientations of the inside-vertex marking: the first angle 64k, 64k + 24,
// 64k + 48 for k = 0 .. 3, the other two 0, 24, .., 240.
std::span<const Orientation> InsideVertexOrientations();

// Asked on the calling thread before the first batch of orientations and after each:
// `done` of `total` are drawn. Answering false stops the pass, which then changes nothing.
class PassMonitor {
public:
    virtual bool Continue(uint32_t done, uint32_t total) = 0;

protected:
    ~PassMonitor() = default;
};
// A monitor that never stops a pass (tests, batch use).
class UnstoppedPass final : public PassMonitor {
public:
    bool Continue(uint32_t, uint32_t) override { return true; }
};

// A vertex in an image: x and y rounded to the nearest pixel (saturated to the int16
// range), z unrounded; a smaller z is nearer.
struct ImagePoint {
    int32_t x, y;
    float z;
};

// The image positions of `count` vertices for one orientation.
void ProjectToImage(ImagePoint* out, const Vec3* vertices, uint32_t count, Orientation o);

// Draws every listed face into the 1000 x 1000 images with the depth walker: where a face
// is nearer or as near as the stored depth, its position in `faces` goes into `index` and
// its depth into `depth`. Faces with a corner at or above vertexCount are skipped.
void DrawFaceIndices(uint32_t* index, float* depth, const ImagePoint* points, uint32_t vertexCount,
                     std::span<const Face> faces);
// Keeps the nearest depth of the listed faces (stored only where strictly nearer).
void DrawNearestDepth(float* depth, const ImagePoint* points, uint32_t vertexCount,
                      std::span<const Face> faces);

// Whether the vertex at p is seen in an image of nearest depths (1000 x 1000, cleared to
// kVisibilityBackground): off the image it is not; on it, it is when its pixel shows the
// background, or when its depth lies within 0.0001 of the depth at its pixel or at one of
// the two pixels to its right in its row (d - 0.0001 < z <= d + 0.0001).
bool IsVertexSeen(const float* depth, ImagePoint p);

// One byte per face: 1 when the face owns a pixel of the face-index image in at least one
// of the orientations. `threads`: a count for ResolveThreadCount. Returns false (and leaves
// `visible` empty) when the monitor stopped the pass.
bool FindVisibleFaces(Block<uint8_t>& visible, const Mesh& mesh,
                      std::span<const Orientation> orientations, int32_t threads,
                      PassMonitor& monitor);

// The inside-vertex marks: `bits` one bit per vertex (set = seen from outside),
// `insideCount` the clear bits among the first vertexCount.
struct InsideVertexMarks {
    Block<uint8_t> bits;
    uint32_t insideCount = 0;
};
// Draws the faces (all of them, or only those of `chunk`, with the face numbered 0 in the
// last chunk) from every orientation (InsideVertexOrientations for the command) and tests
// every vertex with IsVertexSeen. Returns false (marks untouched) when the monitor stopped
// the pass.
bool FindInsideVertices(InsideVertexMarks& marks, const Mesh& mesh, std::optional<uint32_t> chunk,
                        std::span<const Orientation> orientations, int32_t threads,
                        PassMonitor& monitor);

// Turns the faces that are seen from their back in one orientation: a face whose centroid
// shows its own depth when every face is drawn, but no longer once only the faces turned
// towards the viewer (rotated normal z < 0) are drawn, has its first two corners swapped.
// Needs faceNormals of the current faces. Returns the faces turned.
uint32_t FixFaceOrientation(Mesh& mesh, Orientation o);
