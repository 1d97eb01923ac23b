#pragma once
// The view: how the object is turned, zoomed and placed in the 3D view every frame, and the
// edits made in view space (the drag of a picked element, the part edit of the edit panel)
// with the step that writes them back into the object.
//
// The projection is orthographic: a point's screen x and y are its rotated and zoomed x and
// y plus the view centre, its depth the rotated and zoomed z (a smaller z is nearer). A face
// faces the viewer when the z of its view-space normal is negative.
#include <array>
#include <cstddef>
#include <cstdint>

#include "base/block.h"
#include "base/vecmath.h"

class WorkerCrew;
struct Mesh;

inline constexpr int32_t kEditSliderCount = 17;
inline constexpr int32_t kEditProfileCount = 71;

// The slots of editSliders, as the control-area handles write them (x, then y).
// clang-format off
namespace slider {
enum : uint8_t {
    kOffsetX = 0, kOffsetY = 1,  // handle 1: the part edit's offset in x and y
    kOffsetZ = 2,                // handle 2 (y only): its offset in z
    kUnused = 3,                 // written by no handle: keeps its rest value
    kScale = 4,                  // handle 3 (y only): uniform scale
    kTurnY = 5, kTurnX = 6,      // handle 4: the part's rotation angles
    kScaleX = 7, kScaleY = 8,    // handle 5: scale in x and in y
    kProfile = 9,                // handles 6 to 9: the profile curve's four control points
                                 // in slots 9 to 16, x then y each
};
}  // namespace slider
// clang-format on

// The handles' rest positions: for the panel of natural height, and for the tall panel of
// large views.
using EditSliders = std::array<int16_t, kEditSliderCount>;
inline constexpr EditSliders kEditSliderRestNatural = {200, 200, 200, 0,   200, 390, 20,  212, 200,
                                                       20,  200, 188, 200, 224, 200, 376, 200};
inline constexpr EditSliders kEditSliderRestTall = {300, 200, 200, 16,  200, 592, 20,  312, 200,
                                                    24,  200, 288, 200, 324, 200, 580, 200};

// The state of "choose part to edit".
enum class PartToEdit : uint8_t {
    kOff,
    kJoinedObject,
    kChunk,
    kWholeObject,
    kArea,
    kSketchedRigid,    // "sketched vector area" / "dependent with rigid" / "part"
    kSketchedNoRigid,  // "sketched vector area" / "dependent without rigid" / "part"
};

// The two parts drawn as a sketch (a canvas of the view's pixels) rather than chosen.
inline bool IsSketchedPart(PartToEdit part)
{
    return part == PartToEdit::kSketchedRigid || part == PartToEdit::kSketchedNoRigid;
}

// The state of "edit mesh": what SelectedElement numbers.
enum class EditElement : uint8_t { kOff, kVertex, kFace, kEdge };

// The drag of a picked element: where it started and where the pointer is now, in view
// pixels, and the depth step of the wheel in tenths of a unit.
struct ElementDrag {
    int16_t startX = 0, startY = 0;
    int16_t endX = 0, endY = 0;
    int16_t depthTenths = 0;
};

struct ViewState {
    // Byte angles in units of pi/127; only the low byte of each slot is used.
    uint32_t angleY = 0, angleZ = 0, angleX = 0;
    float zoom = 1.0f;                 // pixels per object unit
    int32_t centreX = 0, centreY = 0;  // half the view width and height
    Mat3 viewMatrix{};                 // rotation only, rebuilt every frame
    Mat3 scaledViewMatrix{};           // viewMatrix * zoom

    // The element picked in "edit mesh": a vertex number + 1, a face index or an edge
    // number + 1; -1 none. Its drag, in view pixels.
    int32_t selectedElement = -1;
    ElementDrag drag;
    bool submitRequested = false;  // set by "submit deformation" and by releasing a drag

    int16_t editSliders[kEditSliderCount] = {};
    int16_t editSliderRest[kEditSliderCount] = {};
    float editProfile[kEditProfileCount][3] = {};
    int32_t areaRect[4] = {};  // x0, y0, x1, y1 of the "area" rectangle, view pixels

    // Scratch of the "area" part edit, kept between frames so a frame does not allocate.
    Block<Vec3> partPositions;
    Block<uint32_t> partIndices;
    Block<uint8_t> vertexMarks;  // one byte per vertex for the "chunk" offset
};

// The initial values for a view of width x height pixels: angles 0, zoom = height / 2, the
// centre, the sliders at the natural rest values (the App sets the tall ones when its
// layout asks for them).
void InitViewState(ViewState& view, int32_t width, int32_t height);
// After a resize: only the centre follows; the zoom is kept.
void SetViewCentre(ViewState& view, int32_t width, int32_t height);

// The slider delta D(k) = editSliders[k] - editSliderRest[k] as a 16-bit difference.
int16_t SliderDelta(const ViewState& view, int32_t k);

// The state of "rotary axle": the axis the object turns about by itself, or the custom
// angles of the mouse.
enum class RotaryAxle : uint8_t { kY, kZ, kX, kCustom };

// The frame driver's step after each rendered frame. Without a spline object and with a
// chosen axis, that angle grows by 1 when `advance` ("run / stop" is "run" and "edit mesh"
// is "off"); with the custom axle or a spline object angleZ and angleY are taken from the
// custom angles instead. Every slot is then masked to its low byte.
void StepAutoRotation(ViewState& view, RotaryAxle axle, bool advance, bool splinesObjects,
                      uint8_t customAngleZ, uint8_t customAngleY);

// The Bezier patch tool as the view transform sees it (tools/ implements it).
class BezierViewTool {
public:
    // Builds the Bezier object for this frame. Except in its "triangle" state it writes
    // mesh.screenVertices itself, already centred.
    virtual void Build(Mesh& mesh, const ViewState& view) = 0;

protected:
    ~BezierViewTool() = default;
};

// The deformation lattice as the view transform sees it (tools/ implements it).
class DeformationViewTool {
public:
    // Deforms points in place by the lattice, given the zoom and the centre of the points.
    virtual void Deform(Vec3* points, size_t count, float zoom, Vec3 centre) = 0;
    // Adds an offset to the lattice's control points as they are shown.
    virtual void PlaceLattice(Vec3 offset) = 0;
    // Puts the lattice back at rest after its deformation was written into the object.
    virtual void ResetLattice() = 0;

protected:
    ~DeformationViewTool() = default;
};

// The states of the commands and the tools the view transform consults. A tool that is
// not there (null) leaves its state without effect.
struct ViewTools {
    PartToEdit partToEdit = PartToEdit::kOff;
    EditElement editElement = EditElement::kOff;
    bool splinesObjects = false;     // "splines objects" is not "off"
    bool deformationChosen = false;  // "choose deformation" is not "off"
    bool bezierSelected = false;     // "select Bezier object" is not "off"
    bool bezierTriangle = false;     // ... and is "triangle"

    BezierViewTool* bezier = nullptr;
    DeformationViewTool* deformation = nullptr;
};

// Rebuilds the matrices and the view-space normals, and fills mesh.screenVertices without
// the centre; applies the joined part's rotation, the deformation preview and the part edit.
// The mesh's view arrays must hold vertexCount and faceCount entries. With a crew, the
// large arrays are turned in two halves at once.
void UpdateViewTransform(ViewState& view, Mesh& mesh, const ViewTools& tools,
                         WorkerCrew* crew = nullptr);

// Applies the drag of the picked element and adds the view centre and the edit offsets to
// mesh.screenVertices. A picked element beyond the current mesh (stale after an edit) is
// ignored.
void PlaceInView(ViewState& view, Mesh& mesh, const ViewTools& tools);

// The object as a frame would show it now, without drawing: UpdateViewTransform, then
// PlaceInView. For the commands that work on the seen object (the 3DS save) at a moment
// when no frame may have been drawn since the last change (the renderer is skipped while
// "draw wave" is on). Returns false, changing nothing, when the view arrays do not hold
// vertexCount and faceCount entries.
bool ComputeSeenVertices(ViewState& view, Mesh& mesh, const ViewTools& tools);

// Writes the current screen-space shape back into mesh.vertices through the inverse of the
// scaled view matrix, clears the pick, the drag and the submit request. With
// `submitDeformation` the sliders and the lattice go back to rest as well and the function
// returns true: the caller switches "submit deformation" off and redraws the statistics, the
// control area and the menu. The normals and other derived arrays are left as they were.
bool SubmitViewEdits(ViewState& view, Mesh& mesh, const ViewTools& tools, bool submitDeformation);
