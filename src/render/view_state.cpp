/*
 * Turns the mesh into positioned view points in two stages, and can write the result back.
 * UpdateViewTransform rebuilds the matrices from the angles and zoom, rotates the normals, and
 * fills mesh.screenVertices around the origin with any deformation and part edit applied.
 * PlaceInView then moves those points by the drag, the view centre and the slider offsets.
 * mesh.vertices stays the source for each rebuild, so edits remain a preview until SubmitViewEdits
 * runs the points back through the inverse matrix. That step relies on view.scaledViewMatrix still
 * being the one that produced the points.
 */
#include "render/view_state.h"

#include <algorithm>
#include <cmath>

#include "base/parallel.h"
#include "base/unit_box.h"
#include "mesh/mesh.h"

namespace {

// TransformArray, in two halves on the crew for the arrays long enough to pay for a run
// of it (8,192 vectors take about 30 microseconds to turn; the frame's crew spins between
// its runs, so a run costs a few).
void TurnArray(WorkerCrew* crew, const Mat3& m, const Vec3* src, Vec3* dst, size_t n)
{
    if (!crew || n < 8192) {
        TransformArray(m, src, dst, n);
        return;
    }
    // The job is a local passed by address, so it has to outlive both parts: this relies on Run
    // returning only once they are done.
    struct Halves {
        const Mat3* m;
        const Vec3* src;
        Vec3* dst;
        size_t n;
    } job{&m, src, dst, n};
    crew->Run(
        [](void* c, uint32_t part) {
            const Halves& h = *static_cast<const Halves*>(c);
            // Part 1 takes the odd element: 8,193 vectors split into 0 to 4095 and 4096 to 8192,
            // with no gap or overlap.
            const size_t first = (part & 1) ? h.n / 2 : 0, last = (part & 1) ? h.n : h.n / 2;
            TransformArray(*h.m, h.src + first, h.dst + first, last - first);
        },
        &job, 0, 2);
}

// The rotation of the joined part and of the edited part, from handle 4.
Mat3 PartRotation(const ViewState& view)
{
    // The first angle stays 0, so the part turns about two axes only. The casts wrap a negative
    // delta into a byte: -10 becomes 246.
    return RotationMatrix(0, uint8_t(SliderDelta(view, slider::kTurnY)),
                          uint8_t(SliderDelta(view, slider::kTurnX)));
}

// Steps 1 to 4 of the part edit on a list of uncentred screen positions: about the centre
// of their box, deform, turn, bend by the profile and scale by the sliders.
void EditPart(const ViewState& view, const ViewTools& tools, Vec3* p, size_t count)
{
    if (count == 0)
        return;
    const BoundingBox box = FindBoundingBox({p, count});
    // The midpoint of the box, not the mean of the points: a side from 10 to 30 gives 20 however
    // the vertices are spread.
    const Vec3 c = box.hi - (box.hi - box.lo) * 0.5f;
    for (size_t i = 0; i < count; ++i)
        p[i] = p[i] - c;
    // Runs while the points are still relative to c and before the part's own turn, so the lattice
    // acts on the unturned part; c tells the tool where the part lies.
    if (tools.deformationChosen && tools.deformation)
        tools.deformation->Deform(p, count, view.zoom, c);
    TransformArray(PartRotation(view), p, p, count);

    // The uniform delta adds to the x and y deltas but counts double in z: uniform 20 with x 10
    // gives 1.15 in x, 1.1 in y and 1.2 in z. A sum of -200 flattens x or y to nothing, and below
    // that it mirrors.
    const float uniform = SliderDelta(view, slider::kScale);
    const float scaleX = 1.0f + (uniform + SliderDelta(view, slider::kScaleX)) / 200.0f;
    const float scaleY = 1.0f + (uniform + SliderDelta(view, slider::kScaleY)) / 200.0f;
    const float scaleZ = 1.0f + 2.0f * uniform / 200.0f;
    // The profile is looked up in object units, so the bend keeps its place and proportion at
    // every zoom; the zoom is multiplied back in at the end.
    const float inverseZoom = 1.0f / view.zoom;
    for (size_t i = 0; i < count; ++i) {
        Vec3 q = p[i] * inverseZoom;
        // note: only the second float of a profile entry bends the part; what the first
        // would add to x is left undefined by the edit panel, so nothing is added.
        const float at = std::nearbyint(std::min(40.0f * q.x + 40.0f, 70.0f));
        // x of -1 gives entry 0, x of 0 gives 40, and 0.75 or more gives 70, the last of the 71
        // entries. Anything further left also uses entry 0, so the index stays inside the table.
        const int32_t index = at >= 0.0f ? int32_t(at) : 0;  // also catches NaN
        q.y += 3.0f * view.editProfile[index][1];
        p[i] =
            Vec3{q.x * view.zoom * scaleX, q.y * view.zoom * scaleY, q.z * view.zoom * scaleZ} + c;
    }
}

// Gathers the vertices inside the rectangle into a packed list, edits that list as one part, and
// scatters it back through the remembered indices.
void EditAreaPart(ViewState& view, Mesh& mesh, const ViewTools& tools)
{
    // The rectangle is in view pixels while the points have no centre added yet, so the centre
    // comes off here. Its corners may be in either order: with centre 320, x values 400 and 300
    // give the range -20 to 80.
    const float x0 = float(std::min(view.areaRect[0], view.areaRect[2]) - view.centreX);
    const float x1 = float(std::max(view.areaRect[0], view.areaRect[2]) - view.centreX);
    const float y0 = float(std::min(view.areaRect[1], view.areaRect[3]) - view.centreY);
    const float y1 = float(std::max(view.areaRect[1], view.areaRect[3]) - view.centreY);
    // Only grows. The contents need no clearing, because just the first count entries are read and
    // the loop below writes those first.
    if (view.partPositions.size() < size_t(mesh.vertexCount) + 20) {
        view.partPositions.Reset(size_t(mesh.vertexCount) + 20, BlockFill::kAny);
        view.partIndices.Reset(size_t(mesh.vertexCount) + 20, BlockFill::kAny);
    }
    Vec3* screen = mesh.screenVertices.data();
    size_t count = 0;
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        const Vec3 s = screen[i];
        // Low edges are included and high edges are not, so a rectangle of no width or height
        // picks nothing. Depth is not tested: vertices on the far side are picked too.
        if (s.x >= x0 && s.x < x1 && s.y >= y0 && s.y < y1) {
            view.partPositions[count] = s;
            view.partIndices[count] = i;
            ++count;
        }
    }
    EditPart(view, tools, view.partPositions.data(), count);
    for (size_t k = 0; k < count; ++k)
        screen[view.partIndices[k]] = view.partPositions[k];
}

// The contiguous vertex range of the current chunk, or an empty range when there is none to
// edit (no chunk picked, chunk 0, a single chunk, or a table that no longer fits the mesh).
void CurrentChunkRange(const Mesh& mesh, uint32_t& first, uint32_t& count)
{
    // Cleared first, so every early return leaves the empty range that EditPart ignores.
    first = count = 0;
    if (mesh.currentChunk <= 0 || mesh.chunkCount == 1 ||
        uint32_t(mesh.currentChunk) > mesh.chunkCount ||
        size_t(mesh.currentChunk) >= mesh.chunkTable.size())
        return;
    const ChunkRecord& chunk = mesh.chunkTable[size_t(mesh.currentChunk)];
    // The second test subtracts instead of adding first and count, since that sum could wrap in 32
    // bits; the first test keeps the subtraction from going below zero.
    if (chunk.firstVertex > mesh.vertexCount ||
        chunk.vertexCount > mesh.vertexCount - chunk.firstVertex)
        return;
    first = chunk.firstVertex;
    count = chunk.vertexCount;
}

}  // namespace

void InitViewState(ViewState& view, int32_t width, int32_t height)
{
    view.angleY = view.angleZ = view.angleX = 0;
    // Halved as an integer: a height of 481 gives a zoom of 240, not 240.5.
    view.zoom = float(uint16_t(height) >> 1);
    SetViewCentre(view, width, height);
    view.selectedElement = -1;
    view.drag = {};
    // Rest and current values start equal, so every SliderDelta is 0 and the part edit neither
    // turns, scales nor offsets.
    std::copy(kEditSliderRestNatural.begin(), kEditSliderRestNatural.end(), view.editSliderRest);
    std::copy(kEditSliderRestNatural.begin(), kEditSliderRestNatural.end(), view.editSliders);
}

void SetViewCentre(ViewState& view, int32_t width, int32_t height)
{
    view.centreX = width / 2;
    view.centreY = height / 2;
}

int16_t SliderDelta(const ViewState& view, int32_t k)
{
    // The unsigned subtraction wraps and the cast restores the sign: 180 against 200 gives 65516,
    // which reads as -20.
    return int16_t(uint16_t(view.editSliders[k]) - uint16_t(view.editSliderRest[k]));
}

void StepAutoRotation(ViewState& view, RotaryAxle axle, bool advance, bool splinesObjects,
                      uint8_t customAngleZ, uint8_t customAngleY)
{
    if (splinesObjects || axle == RotaryAxle::kCustom) {
        view.angleZ = customAngleZ;
        view.angleY = customAngleY;
    } else if (advance) {
        // kCustom was handled above, so the last choice can only be kX.
        uint32_t& angle = axle == RotaryAxle::kY   ? view.angleY
                          : axle == RotaryAxle::kZ ? view.angleZ
                                                   : view.angleX;
        angle += 1;
    }
    // Wraps a full count back to the start: 255 + 1 becomes 0.
    view.angleY &= 0xFF;
    view.angleZ &= 0xFF;
    view.angleX &= 0xFF;
}

void UpdateViewTransform(ViewState& view, Mesh& mesh, const ViewTools& tools, WorkerCrew* crew)
{
    view.viewMatrix =
        RotationMatrix(uint8_t(view.angleZ), uint8_t(view.angleY), uint8_t(view.angleX));
    // Kept apart from viewMatrix so that normals are turned without being lengthened by the zoom.
    view.scaledViewMatrix = view.viewMatrix;
    ScaleMatrix3(view.scaledViewMatrix, view.zoom);

    const uint32_t vertexCount = mesh.vertexCount, faceCount = mesh.faceCount;
    // Arrays sized for another object (an operation that added faces or vertices without
    // the rebuild) would be read and written past their ends: leave the view as it is.
    if (mesh.vertices.size() < vertexCount || mesh.vertexNormals.size() < vertexCount ||
        mesh.viewVertexNormals.size() < vertexCount || mesh.screenVertices.size() < vertexCount ||
        mesh.faceNormals.size() < faceCount || mesh.viewFaceNormals.size() < faceCount)
        return;
    TurnArray(crew, view.viewMatrix, mesh.vertexNormals.data(), mesh.viewVertexNormals.data(),
              vertexCount);
    TurnArray(crew, view.viewMatrix, mesh.faceNormals.data(), mesh.viewFaceNormals.data(),
              faceCount);

    // The joined part occupies the end of both arrays: with 100 faces of which 30 are joined, it
    // starts at 70. The min keeps these pointers from landing before the array when a joined count
    // is too large.
    if (mesh.joinedVertexCount != 0) {
        const Mat3 r = PartRotation(view);
        const uint32_t faces = std::min(mesh.joinedFaceCount, faceCount);
        const uint32_t verts = std::min(mesh.joinedVertexCount, vertexCount);
        Vec3* fn = mesh.viewFaceNormals.data() + (faceCount - faces);
        Vec3* vn = mesh.viewVertexNormals.data() + (vertexCount - verts);
        TransformArray(r, fn, fn, faces);
        TransformArray(r, vn, vn, verts);
    }

    // In the early-return case the deformation and part edit below are skipped as well;
    // PlaceInView repeats this test so as not to centre those points again.
    if (tools.bezierSelected && tools.bezier) {
        tools.bezier->Build(mesh, view);
        if (!tools.bezierTriangle)
            return;  // the tool placed its own screen vertices
    }

    Vec3* screen = mesh.screenVertices.data();
    // Spline objects are zoomed but not turned here, although the normals above were.
    if (tools.splinesObjects) {
        for (uint32_t i = 0; i < mesh.vertexCount; ++i)
            screen[i] = mesh.vertices[i] * view.zoom;
    } else {
        TurnArray(crew, view.scaledViewMatrix, mesh.vertices.data(), screen, mesh.vertexCount);
    }

    // With no part chosen the lattice deforms the whole object about the origin. Otherwise
    // EditPart calls it for the part alone, so it is not applied twice.
    if (tools.partToEdit == PartToEdit::kOff) {
        if (tools.deformationChosen && tools.deformation)
            tools.deformation->Deform(screen, mesh.vertexCount, view.zoom, Vec3{0, 0, 0});
        return;
    }
    switch (tools.partToEdit) {
    case PartToEdit::kJoinedObject: {
        const uint32_t count = std::min(mesh.joinedVertexCount, mesh.vertexCount);
        EditPart(view, tools, screen + (mesh.vertexCount - count), count);
        break;
    }
    case PartToEdit::kChunk: {
        uint32_t first, count;
        CurrentChunkRange(mesh, first, count);
        EditPart(view, tools, screen + first, count);
        break;
    }
    case PartToEdit::kWholeObject: EditPart(view, tools, screen, mesh.vertexCount); break;
    case PartToEdit::kArea: EditAreaPart(view, mesh, tools); break;
    case PartToEdit::kSketchedRigid:
    case PartToEdit::kSketchedNoRigid:
        // FIXME: the sketch tool lists the vertices of a finished sketch (and, with rigid
        // parts, the reference triangles); until it exists no sketch is ever finished.
        break;
    case PartToEdit::kOff: break;
    }
}

bool ComputeSeenVertices(ViewState& view, Mesh& mesh, const ViewTools& tools)
{
    // Checked up front because UpdateViewTransform returns without a signal when arrays are short,
    // and PlaceInView would then shift the old points a second time.
    if (mesh.screenVertices.size() < mesh.vertexCount ||
        mesh.viewVertexNormals.size() < mesh.vertexCount ||
        mesh.vertexNormals.size() < mesh.vertexCount ||
        mesh.viewFaceNormals.size() < mesh.faceCount || mesh.faceNormals.size() < mesh.faceCount)
        return false;
    UpdateViewTransform(view, mesh, tools);
    PlaceInView(view, mesh, tools);
    return true;
}

// Adds to the points in place, so it must run once after each UpdateViewTransform; a second call
// would add the drag and the centre again.
void PlaceInView(ViewState& view, Mesh& mesh, const ViewTools& tools)
{
    Vec3* screen = mesh.screenVertices.data();
    if (view.selectedElement != -1) {
        const ElementDrag& drag = view.drag;
        const Vec3 d{float(drag.endX - drag.startX), float(drag.endY - drag.startY),
                     float(drag.depthTenths) / 10.0f};
        const int64_t element = view.selectedElement;
        switch (tools.editElement) {
        // Vertices and edges are numbered from 1 and faces from 0, hence the different bounds. The
        // 64-bit compare keeps a negative number from passing as a huge unsigned one.
        case EditElement::kVertex:
            if (element >= 1 && element <= int64_t(mesh.vertexCount))
                screen[element - 1] = screen[element - 1] + d;
            break;
        case EditElement::kFace:
            if (element >= 0 && element < int64_t(mesh.faceCount)) {
                const Face f = mesh.faces[size_t(element)];
                for (uint32_t v : {f.a, f.b, f.c})
                    if (v < mesh.vertexCount)
                        screen[v] = screen[v] + d;
            }
            break;
        case EditElement::kEdge:
            if (element >= 1 && element <= int64_t(mesh.edgeCount)) {
                const Edge e = mesh.edges[size_t(element - 1)];
                for (uint32_t v : {e.a, e.b})
                    if (v < mesh.vertexCount)
                        screen[v] = screen[v] + d;
            }
            break;
        case EditElement::kOff: break;
        }
    }

    if (tools.bezierSelected && tools.bezier && !tools.bezierTriangle)
        return;
    const Vec3 centre{float(view.centreX), float(view.centreY), 0.0f};
    const uint32_t joined = std::min(mesh.joinedVertexCount, mesh.vertexCount);
    // Points before this index belong to the object itself; the joined ones after it get the
    // centre together with their offset further down.
    const uint32_t own = mesh.vertexCount - joined;
    for (uint32_t i = 0; i < own; ++i)
        screen[i] = screen[i] + centre;
    if (tools.deformationChosen && tools.deformation)
        tools.deformation->PlaceLattice(centre);

    // Two pixels per slider step: a delta of 15 moves the part by 30. The offset goes to the
    // joined part if there is one, whatever partToEdit says, or else to the chosen chunk;
    // whole-object and area edits get none.
    const Vec3 offset{2.0f * SliderDelta(view, slider::kOffsetX),
                      2.0f * SliderDelta(view, slider::kOffsetY),
                      2.0f * SliderDelta(view, slider::kOffsetZ)};
    if (joined != 0) {
        for (uint32_t i = own; i < mesh.vertexCount; ++i)
            screen[i] = screen[i] + centre + offset;
    } else if (tools.partToEdit == PartToEdit::kChunk && mesh.currentChunk != -1 &&
               mesh.faceChunk.size() >= mesh.faceCount) {
        // A vertex shared by several faces of the chunk moves once.
        if (view.vertexMarks.size() < mesh.vertexCount)
            view.vertexMarks.Reset(mesh.vertexCount);
        uint8_t* marks = view.vertexMarks.data();
        // The block is reused between frames, so marks left from the last one would keep vertices
        // from moving.
        std::fill(marks, marks + mesh.vertexCount, uint8_t(0));
        const uint32_t chunk = uint32_t(mesh.currentChunk);
        for (uint32_t f = 0; f < mesh.faceCount; ++f) {
            if (mesh.faceChunk[f] != chunk)
                continue;
            const Face face = mesh.faces[f];
            for (uint32_t v : {face.a, face.b, face.c}) {
                if (v < mesh.vertexCount && !marks[v]) {
                    marks[v] = 1;
                    screen[v] = screen[v] + offset;
                }
            }
        }
    }
}

bool SubmitViewEdits(ViewState& view, Mesh& mesh, const ViewTools& tools, bool submitDeformation)
{
    // Undoes rotation and zoom in one step. The centre was added after them, so it is subtracted
    // before the inverse is applied.
    const Mat3 inverse = InvertMatrix3(view.scaledViewMatrix);
    const Vec3 centre{float(view.centreX), float(view.centreY), 0.0f};
    for (uint32_t i = 0; i < mesh.vertexCount; ++i)
        mesh.vertices[i] = TransformVector(inverse, mesh.screenVertices[i] - centre);
    // The drag is now part of mesh.vertices; left in place, it would be added again on the next
    // frame.
    view.selectedElement = -1;
    view.drag = {};
    view.submitRequested = false;
    if (!submitDeformation)
        return false;
    // Brings every delta back to 0, so the edit just written into the object is not applied on top
    // of itself.
    std::copy(std::begin(view.editSliderRest), std::end(view.editSliderRest), view.editSliders);
    if (tools.deformation)
        tools.deformation->ResetLattice();
    return true;
}
