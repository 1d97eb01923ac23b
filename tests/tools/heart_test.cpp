#include "tools/heart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "base/random.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"

TEST(MakeHeartObject, HasItsCountsAfterTheRebuildAndDiffersEachTime)
{
    SplineCurve curve;
    Random random;
    NullProgress progress;
    Mesh first;
    MakeHeartObject(first, curve, random, progress);
    EXPECT_EQ(first.vertexCount, kHeartSweepVertices + kHeartEmblemVertices);
    EXPECT_EQ(first.faceCount, kHeartSweepFaces + kHeartEmblemFaces);
    // The emblem fits the unit box on its own before the rebuild scales the whole object.
    for (uint32_t i = kHeartSweepVertices; i < first.vertexCount; ++i) {
        const Vertex v = first.vertices[i];
        EXPECT_LE(std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}), 1.0f + 1e-6f);
    }
    EXPECT_NE(curve.controlPoints[1].x, 0.0f);  // the editor's points now follow the heart
    RebuildMeshData(first, DerivedArrays::kFresh, progress);
    EXPECT_EQ(first.vertexCount, 21504u - 8u + 52u);  // the sweep's last ring is unused
    EXPECT_EQ(first.faceCount, 43070u);

    Mesh second;
    MakeHeartObject(second, curve, random, progress);
    RebuildMeshData(second, DerivedArrays::kFresh, progress);
    EXPECT_EQ(second.vertexCount, first.vertexCount);
    EXPECT_EQ(second.faceCount, first.faceCount);
    size_t differing = 0;
    for (uint32_t i = 0; i < first.vertexCount; ++i)
        differing += first.vertices[i].x != second.vertices[i].x;
    EXPECT_GT(differing, first.vertexCount / 2);
}
