#include "render/view_state.h"

#include <gtest/gtest.h>

#include "mesh/mesh.h"
#include "render_fixture.h"

namespace {

void ExpectNear(Vec3 a, Vec3 b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

bool Same(Vec3 a, Vec3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

void Transform(ViewState& view, Mesh& mesh, const ViewTools& tools = {})
{
    UpdateViewTransform(view, mesh, tools);
    PlaceInView(view, mesh, tools);
}

}  // namespace

TEST(ViewTransform, PlacesTurnsAndZooms)
{
    Mesh mesh;
    render_test::MakeCube(mesh);
    ViewState view;
    InitViewState(view, 64, 48);
    EXPECT_EQ(view.zoom, 24.0f);
    view.zoom = 1.0f;
    Transform(view, mesh);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i)
        EXPECT_TRUE(Same(mesh.screenVertices[i], mesh.vertices[i] + Vec3{32, 24, 0}));

    // Byte angles: 127 is half a turn, 254 a whole one, so 255 is one unit past a whole
    // turn (the step from 255 to 0 turns back by one unit). Turning about y moves z into x.
    struct Case {
        uint32_t angleY;
        Vec3 corner;  // where (1, 1, 1) goes, without the centre, zoom 10
    };
    const float s = 10.0f * std::sin(float(M_PI) / 127.0f),
                c = 10.0f * std::cos(float(M_PI) / 127.0f);
    const Case cases[] = {{127, {-10, 10, -10}},
                          {254, {10, 10, 10}},
                          {1, {c + s, 10, c - s}},
                          {255, {c + s, 10, c - s}}};
    view.zoom = 10.0f;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.angleY);
        view.angleY = k.angleY;
        Transform(view, mesh);
        for (uint32_t i = 0; i < mesh.vertexCount; ++i)
            if (Same(mesh.vertices[i], Vec3{1, 1, 1}))
                ExpectNear(mesh.screenVertices[i] - Vec3{32, 24, 0}, k.corner, 1e-3f);
        // The normals turn with the rotation alone, not the zoom.
        EXPECT_NEAR(Dot3(mesh.viewFaceNormals[0], mesh.viewFaceNormals[0]), 1.0f, 1e-4f);
    }
}

TEST(ViewTransform, PartEditsAtRestChangeNothing)
{
    Mesh mesh;
    render_test::MakeCube(mesh);
    ViewState view;
    InitViewState(view, 64, 48);
    view.angleY = 20;
    view.angleX = 9;
    Transform(view, mesh);
    const Block<Vec3>& screen = mesh.screenVertices;
    std::vector<Vec3> plain(screen.begin(), screen.begin() + mesh.vertexCount);

    ViewTools tools;
    for (PartToEdit part : {PartToEdit::kWholeObject, PartToEdit::kChunk, PartToEdit::kJoinedObject,
                            PartToEdit::kArea}) {
        SCOPED_TRACE(int(part));
        tools.partToEdit = part;
        view.areaRect[0] = 0, view.areaRect[1] = 0, view.areaRect[2] = 64, view.areaRect[3] = 48;
        mesh.currentChunk = 0;  // chunk 0 is never edited
        Transform(view, mesh, tools);
        for (uint32_t i = 0; i < mesh.vertexCount; ++i)
            ExpectNear(mesh.screenVertices[i], plain[i], 1e-4f);
    }

    // Slider 4 grows the part about the centre of its box; the profile bends it in y.
    tools.partToEdit = PartToEdit::kWholeObject;
    view.editSliders[slider::kScale] =
        int16_t(view.editSliderRest[slider::kScale] + 100);  // scale 1.5, 1.5, 2
    Transform(view, mesh, tools);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        const Vec3 d = plain[i] - Vec3{32, 24, 0};
        ExpectNear(mesh.screenVertices[i] - Vec3{32, 24, 0},
                   Vec3{1.5f * d.x, 1.5f * d.y, 2.0f * d.z}, 1e-3f);
    }
    view.editSliders[slider::kScale] = view.editSliderRest[slider::kScale];
    for (auto& entry : view.editProfile)
        entry[1] = 0.5f;
    Transform(view, mesh, tools);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i)
        ExpectNear(mesh.screenVertices[i], plain[i] + Vec3{0, 1.5f * view.zoom, 0}, 1e-3f);
}

TEST(ViewTransform, SubmitBakesTheViewShapeIntoTheObject)
{
    Mesh mesh;
    render_test::MakeCube(mesh);
    ViewState view;
    InitViewState(view, 64, 48);
    view.angleZ = 30;
    view.angleX = 200;
    ViewTools tools;
    tools.editElement = EditElement::kVertex;
    view.selectedElement = 3;  // vertex 2, dragged 5 pixels right and 2 up
    view.drag = {10, 10, 15, 8, 0};
    Transform(view, mesh, tools);
    std::vector<Vec3> shown(mesh.screenVertices.begin(),
                            mesh.screenVertices.begin() + mesh.vertexCount);

    view.submitRequested = true;
    EXPECT_FALSE(SubmitViewEdits(view, mesh, tools, false));
    EXPECT_EQ(view.selectedElement, -1);
    EXPECT_FALSE(view.submitRequested);
    // The next frame, without the drag, shows the same shape.
    Transform(view, mesh, tools);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i)
        ExpectNear(mesh.screenVertices[i], shown[i], 1e-3f);

    // "submit deformation" also puts the sliders back at rest and says so.
    view.editSliders[0] = 7;
    EXPECT_TRUE(SubmitViewEdits(view, mesh, tools, true));
    EXPECT_EQ(view.editSliders[0], view.editSliderRest[0]);
}

TEST(ViewTransform, StalePickIsIgnored)
{
    // A pick left over from a bigger object must not move anything (or write past the
    // arrays): the element numbers are checked against the current counts.
    Mesh mesh;
    render_test::MakeCube(mesh);
    ViewState view;
    InitViewState(view, 64, 48);
    view.drag.endX = 50;
    ViewTools tools;
    Transform(view, mesh, tools);
    std::vector<Vec3> plain(mesh.screenVertices.begin(),
                            mesh.screenVertices.begin() + mesh.vertexCount);
    const struct {
        EditElement kind;
        int32_t element;
    } cases[] = {{EditElement::kVertex, 9},
                 {EditElement::kVertex, 0},
                 {EditElement::kFace, 12},
                 {EditElement::kEdge, 19},
                 {EditElement::kEdge, 0}};
    for (const auto& c : cases) {
        tools.editElement = c.kind;
        view.selectedElement = c.element;
        Transform(view, mesh, tools);
        for (uint32_t i = 0; i < mesh.vertexCount; ++i)
            ASSERT_TRUE(Same(mesh.screenVertices[i], plain[i]));
    }
}

TEST(ViewTransform, AutoRotationStepsAndWraps)
{
    ViewState view;
    InitViewState(view, 64, 48);
    view.angleX = 255;
    StepAutoRotation(view, RotaryAxle::kX, true, false, 0, 0);
    EXPECT_EQ(view.angleX, 0u);  // the byte wraps
    StepAutoRotation(view, RotaryAxle::kY, false, false, 0, 0);
    EXPECT_EQ(view.angleY, 0u);  // stopped, or editing: no step
    StepAutoRotation(view, RotaryAxle::kY, true, false, 0, 0);
    EXPECT_EQ(view.angleY, 1u);
    StepAutoRotation(view, RotaryAxle::kY, true, true, 9, 7);  // a spline object: custom angles
    EXPECT_EQ(view.angleZ, 9u);
    EXPECT_EQ(view.angleY, 7u);
}

// Faces added behind the normal arrays' headroom without a rebuild (the counts outgrew the
// derived arrays): the transform must not write past them (run under AddressSanitizer).
TEST(ViewTransform, LeavesArraysShorterThanTheCountsAlone)
{
    Mesh mesh;
    const Vertex vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Face faces[] = {{0, 1, 2}};
    InstallMeshArrays(mesh, vertices, faces);
    mesh.faceCount = uint32_t(mesh.faceNormals.size()) + 100;  // as if faces were appended
    mesh.faces.Reset(mesh.faceCount);
    mesh.screenVertices[0] = {7, 7, 7};
    ViewState view;
    InitViewState(view, 64, 48);
    UpdateViewTransform(view, mesh, {});
    EXPECT_EQ(mesh.screenVertices[0].x, 7.0f);  // nothing was transformed
    EXPECT_FALSE(ComputeSeenVertices(view, mesh, {}));
}
