#include "mesh/normals.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mesh/mesh.h"
#include "mesh/rebuild.h"
#include "mesh_fixtures.h"

TEST(Normals, FaceNormalsFollowTheWindingAndVertexNormalsSumFaces)
{
    // Two triangles in the z = 0 plane and one standing up along the x axis.
    MeshData data{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}},
                  {{0, 1, 2}, {1, 3, 2}, {0, 4, 1}}};
    Mesh mesh;
    NullProgress progress;
    Install(mesh, data);
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    for (uint32_t f = 0; f < mesh.faceCount; ++f) {
        const Vec3 n = mesh.faceNormals[f];
        EXPECT_NEAR(Dot3(n, n), 1.0f, 1e-6f);
    }
    // Vertex 3 (after rebuild: the one at (1, 1, 0) scaled) lies only on the flat pair:
    // its normal is the plane's, +z. Vertex 0 touches both planes: the normalised sum.
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        const Vec3 p = mesh.vertices[v];
        const Vec3 n = mesh.vertexNormals[v];
        if (p.x > 0.9f && p.y > 0.9f) {
            EXPECT_NEAR(n.z, 1.0f, 1e-6f);
        }
        if (p.x < -0.9f && p.y < -0.9f && p.z < -0.9f) {
            // Corner 0 is in face 0 (normal +z) and face 2, whose winding 0, 4, 1 gives
            // (P4 - P0) x (P1 - P0) = +y: the sum is (0, 1, 1) / sqrt 2.
            EXPECT_NEAR(n.x, 0.0f, 1e-6f);
            EXPECT_NEAR(n.y, std::sqrt(0.5f), 1e-6f);
            EXPECT_NEAR(n.z, std::sqrt(0.5f), 1e-6f);
        }
    }
}
