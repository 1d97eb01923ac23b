#include "mesh/loop_triangulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct LoopCase {
    const char* name;
    std::vector<Vertex> loop;                      // vertex i is loop corner i
    std::pair<uint32_t, uint32_t> known = {0, 0};  // an edge the object already has, if any
    bool allKnown = false;                         // every pair is an edge already
};

std::vector<uint32_t> Rotated(uint32_t n, uint32_t start)
{
    std::vector<uint32_t> loop;
    for (uint32_t k = 0; k < n; ++k)
        loop.push_back((start + k) % n);
    return loop;
}

EdgeTest Knowing(const LoopCase& c)
{
    return [c](uint32_t a, uint32_t b) {
        return c.allKnown || (c.known.first != c.known.second &&
                              std::minmax(a, b) == std::minmax(c.known.first, c.known.second));
    };
}

// The faces close the loop like a disk: each side of the loop is the side of exactly one
// face, running as the loop does; every other side is met once each way (a diagonal
// shared by two faces); every face turns counter-clockwise seen from +z, so none folds
// over another; and no side is the known edge.
void ExpectClosesLoop(const std::vector<Face>& faces, const std::vector<uint32_t>& loop,
                      const std::vector<Vertex>& pos, std::pair<uint32_t, uint32_t> known)
{
    const uint32_t n = uint32_t(loop.size());
    ASSERT_EQ(faces.size(), n - 2u);
    std::map<std::pair<uint32_t, uint32_t>, int> sides;
    for (const Face& f : faces) {
        EXPECT_GT(Cross3(pos[f.b] - pos[f.a], pos[f.c] - pos[f.a]).z, 0.0f);
        for (auto side : {std::pair{f.a, f.b}, std::pair{f.b, f.c}, std::pair{f.c, f.a}}) {
            ++sides[side];
            EXPECT_NE(std::minmax(side.first, side.second), std::minmax(known.first, known.second));
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        const std::pair<uint32_t, uint32_t> side{loop[i], loop[(i + 1) % n]};
        EXPECT_EQ(sides[side], 1) << side.first << "->" << side.second;
        EXPECT_EQ(sides.count({side.second, side.first}), 0u);
        sides.erase(side);
    }
    for (const auto& [side, count] : sides) {
        EXPECT_EQ(count, 1);
        EXPECT_EQ(sides.count({side.second, side.first}), 1u) << side.first << "->" << side.second;
    }
}

}  // namespace

// Loops that close: convex, non-convex, with corners on straight runs (no face may end on
// one from across), bent out of its plane, and one whose diagonal 0-2 the object already
// has. Each from every starting corner, since ear choice must not depend on it.
TEST(TriangulateLoop, ClosesSimpleLoopsFromAnyStart)
{
    const LoopCase cases[] = {
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        {"L-shape", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}},
        {"U-shape",
         {{0, 0, 0}, {3, 0, 0}, {3, 2, 0}, {2, 2, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}},
        // The inner corners turn right at first; the last two ears must be clipped at them.
        {"four-pointed star",
         {{2, 0, 0},
          {0.5f, 0.5f, 0},
          {0, 2, 0},
          {-0.5f, 0.5f, 0},
          {-2, 0, 0},
          {-0.5f, -0.5f, 0},
          {0, -2, 0},
          {0.5f, -0.5f, 0}}},
        {"straight runs", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {0, 1, 0}}},
        {"bent", {{0, 0, 0}, {1, 0, 0.5f}, {1, 1, 0}, {0, 1, 0.5f}}},
        {"far from the origin",
         {{1e4f, 1e4f, 1e4f}, {1e4f + 1, 1e4f, 1e4f}, {1e4f + 1, 1e4f + 1, 1e4f}}},
        {"known diagonal", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 2}},
    };
    for (const LoopCase& c : cases) {
        const uint32_t n = uint32_t(c.loop.size());
        for (uint32_t start = 0; start < n; ++start) {
            SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(start));
            const std::vector<uint32_t> loop = Rotated(n, start);
            std::vector<Face> faces;
            ASSERT_TRUE(TriangulateLoop(faces, c.loop.data(), loop, Knowing(c)));
            ExpectClosesLoop(faces, loop, c.loop, c.known);
        }
    }
}

// Loops no set of triangles closes without overlap or a crowded edge: nothing is added
// (the faces already in `out` stay as they were).
TEST(TriangulateLoop, RefusesWhatItCannotCloseCleanly)
{
    const LoopCase cases[] = {
        {"crossing itself", {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}}},
        // Side 2-3 crosses sides 0-1 and 4-0, yet an ear can be clipped at every step: the
        // triangles would overlap where the loop winds twice.
        {"crossing itself, clippable", {{3, 1, 0}, {1, 1, 0}, {0, 3, 0}, {4, 0, 0}, {1, 2, 0}}},
        // Every corner of a five-pointed star turns left and is an ear, yet the star winds
        // twice round its middle: its three triangles would overlap there.
        {"winding twice",
         {{1, 0, 0},
          {-0.809f, 0.588f, 0},
          {0.309f, -0.951f, 0},
          {0.309f, 0.951f, 0},
          {-0.809f, -0.588f, 0}}},
        {"a corner on another side", {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {1, 0, 0}, {0, 2, 0}}},
        {"turning straight back", {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
        {"all in a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        {"every diagonal known", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 0}, true},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> loop = Rotated(uint32_t(c.loop.size()), 0);
        std::vector<Face> faces = {{7, 8, 9}};
        EXPECT_FALSE(TriangulateLoop(faces, c.loop.data(), loop, Knowing(c)));
        EXPECT_EQ(faces, (std::vector<Face>{{7, 8, 9}}));
    }
}
