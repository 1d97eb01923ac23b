#include "mesh/cracks.h"

#include <cmath>
#include <vector>

#include "base/bits.h"
#include "mesh/mesh.h"
#include "mesh/vertex_faces.h"

namespace {

struct Split {
    uint32_t face;
    uint32_t side;  // 0: (a, b), 1: (b, c), 2: (c, a)
    uint32_t vertex;
};

bool HasCorner(Face f, uint32_t v) { return f.a == v || f.b == v || f.c == v; }

// Whether the face runs from a to b along one of its sides.
bool RunsFrom(Face f, uint32_t a, uint32_t b)
{
    return (f.a == a && f.b == b) || (f.b == a && f.c == b) || (f.c == a && f.a == b);
}

// Where the junctions of one pass are looked for, and how their vertex is recognised.
class JunctionSearch {
public:
    // Without a split, any vertex on a side is a junction vertex; after one, only the
    // midpoint of that very side is.
    JunctionSearch(const Mesh& mesh, const VertexFaceIndex& index, const SplitMidpoints* split)
        : p_(mesh.vertices.data()), faces_(mesh.faces.data()), index_(index), split_(split)
    {
        if (!split)
            return;
        // A junction's face has both ends of its open side in common with a face of the
        // midpoint: only sides whose ends touch a face of a midpoint are worth a look.
        const uint32_t vertexCount = mesh.vertexCount;
        near_.Reset(BitArrayBytes(vertexCount), BlockFill::kZero);
        for (uint32_t w = split->firstVertex; w < vertexCount; ++w)
            for (uint32_t k = index.first[w]; k < index.first[w + 1]; ++k) {
                const Face g = faces_[index.faces[k]];
                SetBit(near_.data(), g.a);
                SetBit(near_.data(), g.b);
                SetBit(near_.data(), g.c);
            }
    }

    // Whether v may be an end of a junction's side.
    bool MayHaveJunction(uint32_t v) const { return near_.empty() || TestBit(near_.data(), v); }

    // The junction vertex on the side (a, b) of a face whose third corner is o, or
    // kDeletedIndex.
    uint32_t Find(uint32_t a, uint32_t b, uint32_t o) const
    {
        return split_ ? FindMidpoint(a, b, o) : FindOnSide(a, b, o);
    }

private:
    // The midpoint of (a, b), when a face beside a uses it. Exact: on a fine object a
    // midpoint of another edge may pass the on-side test, and splitting there would leave
    // the seam open.
    uint32_t FindMidpoint(uint32_t a, uint32_t b, uint32_t o) const
    {
        const uint32_t first = split_->firstVertex;
        const size_t count = split_->edges.size();
        for (uint32_t k = index_.first[a]; k < index_.first[a + 1]; ++k) {
            const Face g = faces_[index_.faces[k]];
            for (const uint32_t w : {g.a, g.b, g.c}) {
                if (w < first || w - first >= count || w == o)
                    continue;
                const Edge e = split_->edges[w - first];
                if ((e.a == a && e.b == b) || (e.a == b && e.b == a))
                    return w;
            }
        }
        return kDeletedIndex;
    }

    // A vertex strictly inside the side, joined to a or b along it.
    uint32_t FindOnSide(uint32_t a, uint32_t b, uint32_t o) const
    {
        const float eps = kCrackTolerance;
        const Vec3 ab = p_[b] - p_[a];
        const float length = std::sqrt(Dot3(ab, ab));
        if (!(length > eps))
            return kDeletedIndex;  // no room for a vertex strictly inside
        const Vec3 u = ab * (1.0f / length);
        // From a the side runs along u, from b against it.
        for (const uint32_t v : {a, b}) {
            const Vec3 along = v == a ? u : u * -1.0f;
            for (uint32_t k = index_.first[v]; k < index_.first[v + 1]; ++k) {
                const Face g = faces_[index_.faces[k]];
                for (const uint32_t w : {g.a, g.b, g.c}) {
                    if (w == a || w == b || w == o)
                        continue;
                    const Vec3 vw = p_[w] - p_[v];
                    const float vwLength = std::sqrt(Dot3(vw, vw));
                    if (!(vwLength > 0.0f) || !(Dot3(vw, along) >= (1.0f - eps) * vwLength))
                        continue;  // (v, w) does not run along the side
                    // On the segment: close to the line, and its projection strictly inside.
                    const Vec3 aw = p_[w] - p_[a];
                    const float t = Dot3(aw, u);
                    const Vec3 off = Cross3(aw, u);
                    if (t > 0.0f && t < length && Dot3(off, off) < eps * eps &&
                        !FormsFaceWith(a, b, w))
                        return w;
                }
            }
        }
        return kDeletedIndex;
    }

    // Whether w already forms a face with a and b (a thin face along the side): the side
    // has its vertex there, it is no junction.
    bool FormsFaceWith(uint32_t a, uint32_t b, uint32_t w) const
    {
        for (uint32_t k = index_.first[a]; k < index_.first[a + 1]; ++k) {
            const Face g = faces_[index_.faces[k]];
            if (HasCorner(g, b) && HasCorner(g, w))
                return true;
        }
        return false;
    }

    const Vertex* p_;
    const Face* faces_;
    const VertexFaceIndex& index_;
    const SplitMidpoints* split_;
    Block<uint8_t> near_;  // empty: every side may hold a junction
};

// One pass of either kind.
uint32_t CloseJunctions(Mesh& mesh, Progress& progress, const SplitMidpoints* split)
{
    progress.Show("Remove cracks..");
    const uint32_t vertexCount = mesh.vertexCount;
    const uint32_t faceCount = mesh.faceCount;
    if (faceCount == 0 || (split && split->firstVertex >= vertexCount))
        return 0;
    const Face* faces = mesh.faces.data();
    VertexFaceIndex index;
    BuildVertexFaceIndex(index, mesh);
    const JunctionSearch search(mesh, index, split);

    // Find every split of the pass first: the faces are read as they were before it, and
    // the new array is sized for what it holds. Each side is seen from its first corner a,
    // with a's faces at hand to count the faces running either way along it.
    std::vector<Split> splits;
    Block<uint8_t> splitFaces(BitArrayBytes(faceCount), BlockFill::kZero);
    for (uint32_t a = 0; a < vertexCount; ++a) {
        if (!search.MayHaveJunction(a))
            continue;
        const uint32_t begin = index.first[a], end = index.first[a + 1];
        for (uint32_t k = begin; k < end; ++k) {
            const uint32_t f = index.faces[k];
            const Face face = faces[f];
            const uint32_t side = face.a == a ? 0 : face.b == a ? 1 : 2;
            const uint32_t c[3] = {face.a, face.b, face.c};
            const uint32_t b = c[(side + 1) % 3], o = c[(side + 2) % 3];
            if (b == a || o == a || b == o)
                continue;  // degenerate: nothing to split
            // A surface wound one way matches every face running a to b with one running b
            // to a. Of a surplus running a to b, the first (up - down) in face order are
            // unmatched: the one face on an open side, or one of three where two sheets
            // meet on an edge and one of them was split. A matched side is no crack however
            // many vertices lie on it: splitting there (a thin face of a closed object)
            // would cut the seam.
            uint32_t up = 0, down = 0, upBefore = 0;
            for (uint32_t j = begin; j < end; ++j) {
                const uint32_t g = index.faces[j];
                if (RunsFrom(faces[g], a, b)) {
                    ++up;
                    upBefore += g < f;
                } else if (RunsFrom(faces[g], b, a)) {
                    ++down;
                }
            }
            if (up <= down || upBefore >= up - down || !search.MayHaveJunction(b) ||
                TestBit(splitFaces.data(), f))
                continue;
            const uint32_t w = search.Find(a, b, o);
            if (w != kDeletedIndex) {
                splits.push_back({f, side, w});
                SetBit(splitFaces.data(), f);  // one split per face and pass
            }
        }
    }
    if (splits.empty())
        return 0;

    const uint32_t added = 2 * uint32_t(splits.size());
    Block<Face> out(size_t(faceCount) + added + kFaceHeadroom, BlockFill::kZero);
    CopyElements(out.data(), faces, faceCount);
    Face* next = out.data() + faceCount;
    for (const Split& s : splits) {
        const Face face = faces[s.face];
        const uint32_t c[3] = {face.a, face.b, face.c};
        const uint32_t a = c[s.side], b = c[(s.side + 1) % 3], o = c[(s.side + 2) % 3];
        out[s.face] = kDeletedFace;
        *next++ = {a, s.vertex, o};
        *next++ = {s.vertex, b, o};
    }
    mesh.faces = std::move(out);
    mesh.faceCount = faceCount + added;
    RemoveDeletedFaces(mesh);
    return added;
}

}  // namespace

uint32_t RemoveCracks(Mesh& mesh, Progress& progress)
{
    return CloseJunctions(mesh, progress, nullptr);
}

uint32_t RemoveCracks(Mesh& mesh, Progress& progress, const SplitMidpoints& split)
{
    return CloseJunctions(mesh, progress, &split);
}
