#include "mesh/cracks.h"

#include <algorithm>
#include <cmath>

#include "mesh/mesh.h"
#include "mesh/vertex_edges.h"
#include "mesh/vertex_faces.h"

namespace {

// The first face below `oldCount`, not yet split, with both a and b as corners. Faces of a
// are listed in ascending order, so this is the first in face order.
uint32_t FindFaceOnEdge(const VertexFaceIndex& index, const Face* faces, uint32_t oldCount,
                        uint32_t a, uint32_t b)
{
    for (uint32_t k = index.first[a]; k < index.first[a + 1]; ++k) {
        const uint32_t f = index.faces[k];
        if (f >= oldCount)
            break;
        const Face face = faces[f];
        if (face.a == kDeletedIndex)
            continue;  // split already in this pass
        if (face.a == b || face.b == b || face.c == b)
            return f;
    }
    return kDeletedIndex;
}

Vec3 FaceNormal(const Vertex* p, Face f) { return Cross3(p[f.b] - p[f.a], p[f.c] - p[f.a]); }

}  // namespace

uint32_t RemoveCracks(Mesh& mesh, Progress& progress)
{
    progress.Show("Remove cracks..");
    const uint32_t vertexCount = mesh.vertexCount;
    const uint32_t faceCount = mesh.faceCount;
    const uint32_t edgeCount = uint32_t(std::min<size_t>(mesh.edgeCount, mesh.edges.size()));
    if (faceCount == 0 || edgeCount == 0)
        return 0;
    const Vertex* p = mesh.vertices.data();
    const Edge* edges = mesh.edges.data();
    VertexEdgeIndex edgeIndex;
    BuildVertexEdgeIndex(edgeIndex, mesh);
    VertexFaceIndex faceIndex;
    BuildVertexFaceIndex(faceIndex, mesh);

    // Each split deletes an old face and adds two: at most 2 x faceCount are added.
    const size_t room = 3 * size_t(faceCount);
    Block<Face> faces(room + kFaceHeadroom, BlockFill::kZero);
    CopyElements(faces.data(), mesh.faces.data(), faceCount);
    uint32_t next = faceCount;
    const float eps = kCrackTolerance;
    for (uint32_t e = 0; e < edgeCount; ++e) {
        const uint32_t a = edges[e].a, b = edges[e].b;
        if (a >= vertexCount || b >= vertexCount || a == b)
            continue;
        const Vec3 ab = p[a] - p[b];
        const float length = std::sqrt(Dot3(ab, ab));
        if (!(length > eps))
            continue;                         // no room for a vertex strictly inside
        const Vec3 u = ab * (1.0f / length);  // from b towards a
        for (const uint32_t v : {a, b}) {
            for (uint32_t k = edgeIndex.first[v]; k < edgeIndex.first[v + 1]; ++k) {
                const uint32_t w = edgeIndex.ends[k].other;
                if (w == a || w == b)
                    continue;
                const Vec3 vw = p[w] - p[v];
                const float vwLength = std::sqrt(Dot3(vw, vw));
                if (!(vwLength > 0.0f) || !(Dot3(vw, u) >= (1.0f - eps) * vwLength))
                    continue;  // (v, w) does not run from b towards a
                // On the segment: close to the line, and its projection strictly inside.
                const Vec3 bw = p[w] - p[b];
                const float along = Dot3(bw, u);
                const Vec3 off = Cross3(bw, u);
                if (!(along > 0.0f && along < length && Dot3(off, off) < eps * eps))
                    continue;
                const uint32_t f = FindFaceOnEdge(faceIndex, faces.data(), faceCount, a, b);
                if (f == kDeletedIndex)
                    continue;
                const Face old = faces[f];
                const uint32_t o = old.a != a && old.a != b   ? old.a
                                   : old.b != a && old.b != b ? old.b
                                                              : old.c;
                // Keep the corner cycle of the old face: a before b in it, or b before a.
                const bool aThenB = (old.a == a && old.b == b) || (old.b == a && old.c == b) ||
                                    (old.c == a && old.a == b);
                Face first = aThenB ? Face{o, a, w} : Face{o, b, w};
                Face second = aThenB ? Face{o, w, b} : Face{o, w, a};
                // Halves of a face bent by a vertex slightly off the line: turn a half
                // whose normal opposes the old one back to the old orientation.
                const Vec3 n = FaceNormal(p, old);
                for (Face* half : {&first, &second})
                    if (Dot3(FaceNormal(p, *half), n) < 0.0f)
                        std::swap(half->b, half->c);
                faces[f] = kDeletedFace;
                faces[next++] = first;
                faces[next++] = second;
            }
        }
    }
    const uint32_t added = next - faceCount;
    if (added == 0)
        return 0;
    mesh.faces = std::move(faces);
    mesh.faceCount = next;
    RemoveDeletedFaces(mesh);
    return added;
}
