/*
 * Checks which lines ListStatistics produces, with their positions and text, as more results are
 * put into a mesh by hand. The same mesh is listed before and after the optional analyses are
 * added.
 */
#include "mesh/statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/mesh.h"

namespace {

// Joins each line into "x,y text", so that one vector comparison covers position, wording and
// order. Only the first n entries are read.
std::vector<std::string> Texts(const Mesh& mesh)
{
    StatisticsLine lines[kMaxStatisticsLines];
    const size_t n = ListStatistics(lines, mesh);
    std::vector<std::string> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(std::to_string(lines[i].x) + "," + std::to_string(lines[i].y) + " " +
                      lines[i].text);
    return out;
}

TEST(Statistics, LinesFollowTheAnalysesThatExist)
{
    Mesh mesh;
    mesh.edgeCount = 0;
    mesh.faceCount = 12;
    mesh.vertexCount = 8;
    const std::vector<std::string> plain = {
        "5,2 Unique edges:", "5,19 0", "5,36 Faces:", "5,53 12", "5,70 Vertices:", "5,87 8"};
    EXPECT_EQ(Texts(mesh), plain);

    // Chunk labels without a count (not detected yet) show nothing.
    mesh.faceChunk.Reset(12);
    EXPECT_EQ(Texts(mesh), plain);
    mesh.chunkCount = 2;
    // The block's presence brings the line, not a nonzero count: zero collided edges are still
    // listed as 0.
    mesh.collidedEdgeBits.Reset(1);
    mesh.collidedEdgeCount = 0;
    mesh.insideVertexBits.Reset(1);
    mesh.insideVertexCount = 4000000000u;  // unsigned, no sign or grouping
    mesh.currentChunk = 1;
    std::vector<std::string> all = plain;
    for (const char* line : {"5,104 Collided edges:", "5,121 0", "200,0 Separate chunks number:",
                             "200,18 2", "200,34 Inside vertices number:", "200,51 4000000000",
                             "200,68 Current edition particle:", "200,85 1"})
        all.push_back(line);
    EXPECT_EQ(Texts(mesh), all);
}

}  // namespace
