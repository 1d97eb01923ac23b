#include "mesh/tessellate.h"

#include <algorithm>

#include "base/bits.h"
#include "mesh/chunks.h"
#include "mesh/vertex_edges.h"

namespace {

struct ScreenXy {
    float x, y;
};

// Screen x and y of an object point: the first two columns of the row-vector transform.
ScreenXy ToScreen(const TessellationChoice& c, Vec3 p)
{
    const Mat3& m = c.scaledViewMatrix;
    return {p.x * m(0, 0) + p.y * m(1, 0) + p.z * m(2, 0) + c.centreX,
            p.x * m(0, 1) + p.y * m(1, 1) + p.z * m(2, 1) + c.centreY};
}

class FaceFilter {
public:
    FaceFilter(const Mesh& mesh, const TessellationChoice& choice) : mesh_(mesh), choice_(choice)
    {
        const float* r = choice.area;
        xLo_ = std::min(r[0], r[2]), xHi_ = std::max(r[0], r[2]);
        yLo_ = std::min(r[1], r[3]), yHi_ = std::max(r[1], r[3]);
        chunked_ = choice.restrictToChunk && mesh.faceChunk.size() >= mesh.faceCount;
    }

    // Every condition but the collided edges, which need the edge indices of the sides.
    bool Chosen(uint32_t f) const
    {
        const Face face = mesh_.faces[f];
        const Vertex* v = mesh_.vertices.data();
        if (choice_.restrictToChunk &&
            (!chunked_ || !FaceOfChunk(mesh_.faceChunk[f], choice_.chunk, mesh_.chunkCount)))
            return false;
        if (!choice_.wholeObject && !(Inside(v[face.a]) && Inside(v[face.b]) && Inside(v[face.c])))
            return false;
        if (choice_.frontFacesOnly) {
            const Vec3 n = Cross3(v[face.b] - v[face.a], v[face.c] - v[face.a]);
            const Mat3& m = choice_.scaledViewMatrix;
            if (!(n.x * m(0, 2) + n.y * m(1, 2) + n.z * m(2, 2) < 0.0f))
                return false;
        }
        if (choice_.insideAndCollided) {
            const uint8_t* inside = mesh_.insideVertexBits.data();
            if (TestBit(inside, face.a) && TestBit(inside, face.b) && TestBit(inside, face.c))
                return false;  // every corner is seen from outside
        }
        return true;
    }

private:
    bool Inside(Vec3 p) const
    {
        const ScreenXy s = ToScreen(choice_, p);
        return s.x >= xLo_ && s.x < xHi_ && s.y >= yLo_ && s.y < yHi_;
    }

    const Mesh& mesh_;
    const TessellationChoice& choice_;
    float xLo_, xHi_, yLo_, yHi_;
    bool chunked_;
};

}  // namespace

TessellationResult TessellateMidpoints(const Mesh& mesh, const TessellationChoice& choice)
{
    TessellationResult out;
    const uint32_t vertexCount = mesh.vertexCount;
    const uint32_t faceCount = mesh.faceCount;
    const uint32_t edgeCount = uint32_t(std::min<size_t>(mesh.edgeCount, mesh.edges.size()));
    if (choice.insideAndCollided && (!InsideMarksFit(mesh) || !CollidedMarksFit(mesh))) {
        out.status = TessellationStatus::kNoAnalysis;
        return out;
    }

    // Count the chosen faces first, so the face array is sized for them rather than for
    // four times the object.
    const FaceFilter filter(mesh, choice);
    Block<uint8_t> chosen(BitArrayBytes(faceCount), BlockFill::kZero);
    uint32_t chosenCount = 0;
    for (uint32_t f = 0; f < faceCount; ++f) {
        if (CornersInRange(mesh.faces[f], vertexCount) && filter.Chosen(f)) {
            SetBit(chosen.data(), f);
            ++chosenCount;
        }
    }

    // Midpoints in object space: entry vertexCount + e for edge e.
    const uint64_t newVertexCount = uint64_t(vertexCount) + edgeCount;
    const uint64_t maxFaceCount = uint64_t(faceCount) + 3 * uint64_t(chosenCount);
    if (newVertexCount > UINT32_MAX - kVertexHeadroom ||
        maxFaceCount > UINT32_MAX - kFaceHeadroom) {
        out.status = TessellationStatus::kTooLarge;  // indices would not fit: no split
        chosenCount = 0;
    }
    const uint32_t midpointCount = chosenCount ? edgeCount : 0;
    out.vertexCount = vertexCount + midpointCount;
    // Every entry below the count is written here (a midpoint of an edge that no longer
    // fits the mesh is zero), so only the headroom is cleared: the whole object would be
    // written twice otherwise.
    out.vertices.Reset(size_t(out.vertexCount) + kVertexHeadroom, BlockFill::kAny);
    Vertex* vertices = out.vertices.data();
    std::fill_n(vertices + out.vertexCount, kVertexHeadroom, Vertex{0, 0, 0});
    CopyElements(vertices, mesh.vertices.data(), vertexCount);
    const Edge* edges = mesh.edges.data();
    for (uint32_t e = 0; e < midpointCount; ++e) {
        const Edge edge = edges[e];
        vertices[vertexCount + e] = edge.a < vertexCount && edge.b < vertexCount
                                        ? (vertices[edge.a] + vertices[edge.b]) * 0.5f
                                        : Vertex{0, 0, 0};
    }

    const size_t faceRoom = size_t(faceCount) + 3 * size_t(chosenCount);
    out.faces.Reset(faceRoom + kFaceHeadroom, BlockFill::kAny);
    Face* faces = out.faces.data();
    CopyElements(faces, mesh.faces.data(), faceCount);
    if (chosenCount == 0) {
        std::fill_n(faces + faceCount, kFaceHeadroom, Face{0, 0, 0});
        out.faceCount = faceCount;
        return out;
    }

    VertexEdgeIndex index;
    BuildVertexEdgeIndex(index, mesh);
    const uint8_t* collided = mesh.collidedEdgeBits.data();
    uint32_t next = faceCount;
    for (uint32_t f = 0; f < faceCount; ++f) {
        if (!TestBit(chosen.data(), f))
            continue;
        const Face face = faces[f];
        const uint32_t eab = FindEdge(index, face.a, face.b);
        const uint32_t ebc = FindEdge(index, face.b, face.c);
        const uint32_t eca = FindEdge(index, face.c, face.a);
        if (eab == kDeletedIndex || ebc == kDeletedIndex || eca == kDeletedIndex) {
            out.status = TessellationStatus::kStaleEdges;
            break;  // this face and all later ones stay unsplit
        }
        if (choice.insideAndCollided &&
            !(TestBit(collided, eab) || TestBit(collided, ebc) || TestBit(collided, eca)))
            continue;
        const uint32_t mab = vertexCount + eab, mbc = vertexCount + ebc, mca = vertexCount + eca;
        faces[f] = {face.a, mab, mca};
        faces[next++] = {mab, mbc, mca};
        faces[next++] = {mab, face.b, mbc};
        faces[next++] = {mca, mbc, face.c};
        ++out.splitCount;
    }
    out.faceCount = next;
    // The quarters filled the array up to `next`; the rest (a split that stopped early,
    // a chosen face without a collided edge) and the headroom are cleared.
    std::fill(faces + next, faces + faceRoom + kFaceHeadroom, Face{0, 0, 0});
    return out;
}
