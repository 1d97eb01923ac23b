#include "mesh/inside_faces.h"

#include <algorithm>

#include "base/bits.h"
#include "mesh/chunks.h"
#include "mesh/mesh.h"
#include "mesh/vertex_faces.h"

namespace {

// Compacts the faces when some were marked and says how many went.
uint32_t Compact(Mesh& mesh, uint32_t before)
{
    RemoveDeletedFaces(mesh);
    return before - mesh.faceCount;
}

constexpr uint32_t kNoEdge = 0xFFFFFFFFu;

// The edge (p, q) in the slice `range` of the edge table, which is sorted by (first,
// second) inside each chunk's slice.
uint32_t FindEdgeInSlice(const Mesh& mesh, ChunkEdgeRange range, uint32_t p, uint32_t q)
{
    if (range.firstEdge > mesh.edgeCount || range.edgeCount > mesh.edgeCount - range.firstEdge)
        return kNoEdge;
    const Edge key{std::min(p, q), std::max(p, q)};
    const Edge* first = mesh.edges.data() + range.firstEdge;
    const Edge* last = first + range.edgeCount;
    const Edge* at = std::lower_bound(first, last, key, [](const Edge& l, const Edge& r) {
        return l.a != r.a ? l.a < r.a : l.b < r.b;
    });
    return at != last && *at == key ? uint32_t(at - mesh.edges.data()) : kNoEdge;
}

// The first entry of the edge table that joins p and q, as a scan of the whole table in
// order would find it. An edge of face f can only be in the slice of f's chunk or in slice
// 0 (the face numbered 0 shares edges with the last chunk), and slice 0 comes first.
uint32_t FindFaceEdge(const Mesh& mesh, uint32_t face, uint32_t p, uint32_t q)
{
    const bool grouped = mesh.chunkCount > 1 && mesh.faceChunk.size() >= mesh.faceCount &&
                         mesh.chunkEdgeRanges.size() > mesh.chunkCount;
    if (!grouped)
        return FindEdgeInSlice(mesh, {mesh.edgeCount, 0}, p, q);
    const uint32_t found = FindEdgeInSlice(mesh, mesh.chunkEdgeRanges[0], p, q);
    const uint32_t chunk = mesh.faceChunk[face];
    if (found != kNoEdge || chunk == 0 || chunk > mesh.chunkCount)
        return found;
    return FindEdgeInSlice(mesh, mesh.chunkEdgeRanges[chunk], p, q);
}

bool Collided(const Mesh& mesh, uint32_t edge)
{
    return edge != kNoEdge && TestBit(mesh.collidedEdgeBits.data(), edge);
}

}  // namespace

uint32_t KeepFlaggedFaces(Mesh& mesh, const uint8_t* keep)
{
    const uint32_t n = mesh.faceCount;
    if (std::none_of(keep, keep + n, [](uint8_t k) { return k != 0; }))
        return 0;
    Face* faces = mesh.faces.data();
    for (uint32_t f = 0; f < n; ++f)
        if (keep[f] == 0)
            faces[f] = kDeletedFace;
    return Compact(mesh, n);
}

uint32_t CropFaces(Mesh& mesh, const float area[4])
{
    const uint32_t n = mesh.faceCount;
    if (mesh.screenVertices.size() < mesh.vertexCount)
        return 0;
    const float x0 = std::min(area[0], area[2]), x1 = std::max(area[0], area[2]);
    const float y0 = std::min(area[1], area[3]), y1 = std::max(area[1], area[3]);
    const Vec3* s = mesh.screenVertices.data();
    // NaN positions fail every comparison and so lie outside.
    const auto inside = [&](uint32_t v) {
        return s[v].x >= x0 && s[v].x < x1 && s[v].y >= y0 && s[v].y < y1;
    };
    Face* faces = mesh.faces.data();
    bool dropped = false;
    for (uint32_t f = 0; f < n; ++f) {
        const Face face = faces[f];
        if (CornersInRange(face, mesh.vertexCount) && inside(face.a) && inside(face.b) &&
            inside(face.c))
            continue;
        faces[f] = kDeletedFace;
        dropped = true;
    }
    return dropped ? Compact(mesh, n) : 0;
}

uint32_t RemoveInsideTriangles(Mesh& mesh)
{
    if (!InsideMarksFit(mesh) || !CollidedMarksFit(mesh))
        return 0;
    const uint32_t n = mesh.faceCount;
    VertexFaceIndex index;
    BuildVertexFaceIndex(index, mesh);
    const uint8_t* seen = mesh.insideVertexBits.data();
    Face* faces = mesh.faces.data();
    for (uint32_t v = 0; v < mesh.vertexCount; ++v) {
        if (TestBit(seen, v))
            continue;
        for (uint32_t i = index.first[v]; i < index.first[v + 1]; ++i) {
            const uint32_t f = index.faces[i];
            const Face face = faces[f];
            if (!CornersInRange(face, mesh.vertexCount) || (face.a == face.b && face.b == face.c))
                continue;  // deleted already, through another inside corner
            if (Collided(mesh, FindFaceEdge(mesh, f, face.a, face.b)) ||
                Collided(mesh, FindFaceEdge(mesh, f, face.b, face.c)) ||
                Collided(mesh, FindFaceEdge(mesh, f, face.c, face.a)))
                continue;
            faces[f] = {v, v, v};
        }
    }
    return Compact(mesh, n);
}

uint32_t RemoveInnerTriangles(Mesh& mesh)
{
    if (!InsideMarksFit(mesh))
        return 0;
    const uint32_t n = mesh.faceCount;
    const uint8_t* seen = mesh.insideVertexBits.data();
    Face* faces = mesh.faces.data();
    bool dropped = false;
    for (uint32_t f = 0; f < n; ++f) {
        const Face face = faces[f];
        if (!CornersInRange(face, mesh.vertexCount))
            continue;
        if (!TestBit(seen, face.a) && !TestBit(seen, face.b) && !TestBit(seen, face.c)) {
            faces[f] = kDeletedFace;
            dropped = true;
        }
    }
    return dropped ? Compact(mesh, n) : 0;
}

uint32_t DeleteOuterFacesOfChunk(Mesh& mesh, uint32_t chunk)
{
    if (!InsideMarksFit(mesh) || mesh.faceChunk.size() < mesh.faceCount)
        return 0;
    const uint32_t n = mesh.faceCount;
    const uint8_t* seen = mesh.insideVertexBits.data();
    Face* faces = mesh.faces.data();
    bool dropped = false;
    for (uint32_t f = 0; f < n; ++f) {
        const Face face = faces[f];
        if (!CornersInRange(face, mesh.vertexCount) ||
            !FaceOfChunk(mesh.faceChunk[f], chunk, mesh.chunkCount))
            continue;
        if (TestBit(seen, face.a) && TestBit(seen, face.b) && TestBit(seen, face.c)) {
            faces[f] = kDeletedFace;
            dropped = true;
        }
    }
    return dropped ? Compact(mesh, n) : 0;
}
