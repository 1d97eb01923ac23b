#include "tools/heart.h"

#include <cmath>
#include <utility>

#include "base/random.h"
#include "base/unit_box.h"
#include "mesh/mesh.h"
#include "mesh/normals.h"

namespace {

constexpr uint32_t kHeartCapacity = 49000;
constexpr uint32_t kNoiseTableSize = 63750;  // refilled whole, so the generator advances alike
constexpr uint32_t kControlPoints = 200;
constexpr uint32_t kSampleSegments = 200;
constexpr uint32_t kSamplesPerSegment = 20;
constexpr uint32_t kPathPoints = 2688;
constexpr uint32_t kRingCount = 8;
constexpr float kTubeRadius = 0.013f;
constexpr float kBumpHeight = 0.07f;

struct EmblemPoint {
    uint8_t x, y, z;
};
// The heart outline (z 10 and 20), a centre point below each, and the cross (z 11 and 19).
// clang-format off: one outline per line
constexpr EmblemPoint kEmblemPoints[kHeartEmblemVertices] = {
    {63, 87, 10},   {87, 87, 10},   {106, 106, 10}, {125, 87, 10},  {150, 87, 10},  {162, 100, 10},
    {160, 125, 10}, {150, 150, 10}, {106, 175, 10}, {62, 150, 10},  {50, 125, 10},  {50, 100, 10},
    {87, 125, 0},   {125, 125, 0},  {87, 67, 11},   {100, 67, 11},  {100, 56, 11},  {112, 56, 11},
    {112, 67, 11},  {125, 67, 11},  {125, 75, 11},  {112, 75, 11},  {112, 100, 11}, {100, 100, 11},
    {100, 75, 11},  {87, 75, 11},   {63, 87, 20},   {87, 87, 20},   {106, 106, 20}, {125, 87, 20},
    {150, 87, 20},  {162, 100, 20}, {160, 125, 20}, {150, 150, 20}, {106, 175, 20}, {62, 150, 20},
    {50, 125, 20},  {50, 100, 20},  {87, 125, 30},  {125, 125, 30}, {87, 67, 19},   {100, 67, 19},
    {100, 56, 19},  {112, 56, 19},  {112, 67, 19},  {125, 67, 19},  {125, 75, 19},  {112, 75, 19},
    {112, 100, 19}, {100, 100, 19}, {100, 75, 19},  {87, 75, 19},
};
// clang-format on

constexpr uint8_t kEmblemFaces[kHeartEmblemFaces][3] = {
    {1, 0, 12},   {2, 1, 12},   {9, 8, 12},   {10, 9, 12},  {11, 10, 12}, {0, 11, 12},
    {12, 13, 2},  {13, 12, 8},  {3, 2, 13},   {4, 3, 13},   {5, 4, 13},   {6, 5, 13},
    {7, 6, 13},   {8, 7, 13},   {22, 21, 23}, {24, 23, 21}, {25, 24, 14}, {14, 24, 15},
    {24, 18, 15}, {18, 24, 21}, {21, 20, 18}, {19, 18, 20}, {16, 15, 18}, {17, 16, 18},
    {26, 27, 38}, {27, 28, 38}, {34, 35, 38}, {35, 36, 38}, {36, 37, 38}, {37, 26, 38},
    {38, 39, 34}, {28, 29, 39}, {29, 30, 39}, {30, 31, 39}, {31, 32, 39}, {32, 33, 39},
    {33, 34, 39}, {39, 38, 28}, {47, 48, 49}, {49, 50, 47}, {50, 51, 40}, {50, 40, 41},
    {50, 41, 44}, {41, 42, 44}, {42, 43, 44}, {44, 47, 50}, {46, 47, 44}, {44, 45, 46},
    {0, 1, 26},   {1, 27, 26},  {1, 2, 27},   {28, 27, 2},  {2, 3, 28},   {29, 28, 3},
    {3, 4, 29},   {30, 29, 4},  {4, 5, 30},   {31, 30, 5},  {5, 6, 31},   {32, 31, 6},
    {6, 7, 32},   {33, 32, 7},  {7, 8, 33},   {34, 33, 8},  {8, 9, 34},   {35, 34, 9},
    {9, 10, 35},  {36, 35, 10}, {10, 11, 36}, {37, 36, 11}, {11, 0, 37},  {26, 37, 0},
    {14, 15, 40}, {41, 40, 15}, {15, 16, 41}, {42, 41, 16}, {16, 17, 42}, {43, 42, 17},
    {17, 18, 43}, {44, 43, 18}, {18, 19, 44}, {45, 44, 19}, {19, 20, 45}, {46, 45, 20},
    {20, 21, 46}, {47, 46, 21}, {21, 22, 47}, {48, 47, 22}, {23, 24, 49}, {50, 49, 24},
    {24, 25, 50}, {51, 50, 25}, {25, 14, 51}, {14, 40, 51},
};

}  // namespace

void MakeHeartObject(Mesh& mesh, SplineCurve& curve, Random& random, Progress& progress,
                     SweepShape shape, Vec3 wallAxis)
{
    // Noise: three values per control point from the first 600 of the table.
    int16_t noise[3 * kControlPoints];
    for (uint32_t i = 0; i < kNoiseTableSize; ++i) {
        const int16_t value = int16_t(RandomRange(random, -210, 210));
        if (i < 3 * kControlPoints)
            noise[i] = value;
    }

    // 200 points round the unit circle, a twelfth of a half turn apart (8 1/3 turns), each
    // nudged by up to 0.21 on every axis.
    Vec3* control = curve.controlPoints.data();
    const float step = 3.1415927f / 12.0f;
    for (uint32_t k = 0; k < kControlPoints; ++k) {
        const float angle = float(k) * step;
        control[k + 1] =
            Vec3{std::cos(angle), std::sin(angle), 0.0f} +
            Vec3{float(noise[3 * k]), float(noise[3 * k + 1]), float(noise[3 * k + 2])} *
                (1.0f / 1000.0f);
    }
    const size_t sampleCount =
        SampleCurve(curve.samples.data(), curve.samples.size(), CurveType::kBspline, control,
                    curve.controlPoints.size(), kSampleSegments, kSamplesPerSegment);
    assert(sampleCount >= kPathPoints + 2);  // the pipe reads two points past the path
    (void)sampleCount;

    DiscardAnalyses(mesh);
    ReleaseMeshArrays(mesh, MeshArraySet::kAll);
    mesh.vertexCount = kHeartCapacity;
    mesh.faceCount = kHeartCapacity;
    AllocateMeshArrays(mesh, MeshArraySet::kAll);

    const SweepCounts swept =
        SweepSpline(mesh.vertices.data(), mesh.faces.data(), shape, wallAxis, kRingCount,
                    curve.samples.data(), kPathPoints, kTubeRadius);
    mesh.vertexCount = swept.vertexCount;
    mesh.faceCount = swept.faceCount;
    Vertex* v = mesh.vertices.data();

    // The circle lay in the x-y plane; stand it up, fit it, then squeeze it into the heart:
    // wider, lifted, and thinner towards the sides.
    for (uint32_t i = 0; i < mesh.vertexCount; ++i)
        std::swap(v[i].y, v[i].z);
    FitToUnitBox({v, mesh.vertexCount});
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        const float x = v[i].x;
        v[i] = {1.33f * x, v[i].y + 0.12f, v[i].z * 0.6f * std::cos(x)};
    }
    // The swap of axes mirrored the tube: turn its faces back outwards.
    for (uint32_t i = 0; i < mesh.faceCount; ++i)
        std::swap(mesh.faces[i].a, mesh.faces[i].b);

    const uint32_t base = mesh.vertexCount;
    for (uint32_t i = 0; i < kHeartEmblemVertices; ++i)
        v[base + i] = {float(kEmblemPoints[i].x), float(kEmblemPoints[i].y),
                       float(kEmblemPoints[i].z)};
    mesh.vertexCount += kHeartEmblemVertices;
    FitToUnitBox({v + base, kHeartEmblemVertices});

    // Bumps along the tube only: the emblem has no faces yet, so its normals are zero.
    ComputeFaceNormals(mesh, progress);
    ComputeVertexNormals(mesh);
    const Vec3* normals = mesh.vertexNormals.data();
    for (uint32_t i = 0; i < mesh.vertexCount; i += uint32_t(RandomRange(random, 30, 64)))
        v[i] = v[i] + normals[i] * kBumpHeight;

    for (uint32_t i = 0; i < kHeartEmblemFaces; ++i)
        mesh.faces[mesh.faceCount + i] = {base + kEmblemFaces[i][0], base + kEmblemFaces[i][1],
                                          base + kEmblemFaces[i][2]};
    mesh.faceCount += kHeartEmblemFaces;
}
