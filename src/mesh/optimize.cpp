#include "mesh/optimize.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh/chunks.h"
#include "mesh/loop_triangulation.h"
#include "mesh/mesh.h"
#include "mesh/vertex_faces.h"

namespace {

constexpr float kGoodRatioLow = 0.67f, kGoodRatioHigh = 1.5f;
constexpr float kStepFraction = 0.05f;
constexpr int kMaxSteps = 8;

float Distance(Vec3 a, Vec3 b)
{
    const Vec3 d = a - b;
    return std::sqrt(Dot3(d, d));
}

// What fill holes needs to know of a vertex to walk a hole's rim through it.
struct RimCorner {
    uint32_t single[2];    // the two smallest neighbours listed once (on border edges)
    uint32_t singleCount;  // how many neighbours are listed once
    bool opensHole;        // more than two faces and exactly two border neighbours: a hole
                           // through this corner is one fill holes takes
};

// Whether the face runs its side a -> b (the other way round when it has the edge but
// not this side).
bool RunsSide(const Face& f, uint32_t a, uint32_t b)
{
    return (f.a == a && f.b == b) || (f.b == a && f.c == b) || (f.c == a && f.a == b);
}

// A fan face as v sees it: q the corner before p in the face's corner order.
struct FanFace {
    uint32_t face, p, q;
};

FanFace SeenFrom(const Face& face, uint32_t f, uint32_t v)
{
    if (face.a == v)
        return {f, face.c, face.b};
    if (face.b == v)
        return {f, face.c, face.a};
    return {f, face.b, face.a};
}

// The face measure 0.5 |p - v| cos(gamma / 2), gamma the face's angle at p, with cos from
// the half-perimeter formula; the smallest over the fan is what "deform geometry" raises.
// Returned squared (the order is the same) so that only |p - v| and |q - v| need roots;
// |p - q| does not depend on v and comes in `pq`.
float FanMeasureSquared(const Vertex* pos, Vec3 v, const FanFace* fan, const float* pq,
                        uint32_t fanCount)
{
    float smallest = INFINITY;
    for (uint32_t k = 0; k < fanCount; ++k) {
        const float pv = Distance(pos[fan[k].p], v), qv = Distance(pos[fan[k].q], v);
        const float s = 0.5f * (pv + qv + pq[k]);
        // h^2 = 0.25 pv^2 s (s - qv) / (pq pv) = 0.25 pv s (s - qv) / pq
        const float h2 = pq[k] > 0.0f ? std::max(0.25f * pv * s * (s - qv) / pq[k], 0.0f) : 0.0f;
        smallest = std::min(smallest, h2);
    }
    return smallest;
}

class Optimizer {
public:
    Optimizer(Mesh& mesh, OptimizationKind kind, bool restrict, uint32_t chunk)
        : mesh_(mesh), kind_(kind), chunk_(chunk)
    {
        restrict_ = restrict;
        if (restrict && mesh.faceChunk.size() < mesh.faceCount)
            noFaces_ = true;  // no labels: no face is of the chunk
        BuildVertexFaceIndex(index_, mesh);
        if (kind == OptimizationKind::kFillHoles) {
            rim_.assign(mesh.vertexCount, RimCorner{{0, 0}, 0, false});
            walked_.assign(mesh.vertexCount, 0);
        }
        uint32_t widest = 0;
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
            widest = std::max(widest, index_.first[v + 1] - index_.first[v]);
        fan_.resize(widest);
        sides_.resize(widest);
        neighbours_.resize(2 * size_t(widest));
    }

    OptimizeResult Run()
    {
        if (!noFaces_)
            for (uint32_t v = 0; v < mesh_.vertexCount; ++v)
                Visit(v);
        if (kind_ == OptimizationKind::kFillHoles) {
            if (!noFaces_)
                CloseHoles();
            InstallHoles();
        }
        if (kind_ == OptimizationKind::kRemoveClenched)
            DeleteClenched();
        return result_;
    }

private:
    bool InChunk(uint32_t f) const
    {
        return !restrict_ || FaceOfChunk(mesh_.faceChunk[f], chunk_, mesh_.chunkCount);
    }

    void Visit(uint32_t v)
    {
        const Face* faces = mesh_.faces.data();
        uint32_t fanCount = 0;
        for (uint32_t k = index_.first[v]; k < index_.first[v + 1]; ++k) {
            const uint32_t f = index_.faces[k];
            if (InChunk(f))
                fan_[fanCount++] = SeenFrom(faces[f], f, v);
        }
        // Vertices with at most two faces are left alone; fill holes still needs their border
        // neighbours, to walk a rim past them.
        const bool wide = fanCount > 2;
        if (fanCount == 0 || (!wide && kind_ != OptimizationKind::kFillHoles))
            return;
        uint32_t* list = neighbours_.data();
        for (uint32_t k = 0; k < fanCount; ++k)
            list[2 * k] = fan_[k].p, list[2 * k + 1] = fan_[k].q;
        const uint32_t listCount = 2 * fanCount;
        std::sort(list, list + listCount);

        uint32_t singles = 0, single[2] = {};
        for (uint32_t k = 0; k < listCount;) {
            uint32_t run = 1;
            while (k + run < listCount && list[k + run] == list[k])
                ++run;
            if (run == 1) {
                if (singles < 2)
                    single[singles] = list[k];
                ++singles;
            }
            if (run >= 3 && kind_ == OptimizationKind::kRemoveClenched &&
                clenched_.size() < kMaxClenchedPairs)
                clenched_.push_back({list[k], v});
            k += run;
        }
        switch (kind_) {
        case OptimizationKind::kRemoveClenched: return;
        case OptimizationKind::kFillHoles:
            rim_[v] = {{single[0], single[1]}, singles, wide && singles == 2};
            return;
        case OptimizationKind::kDecreaseShortestEdge:
            if (singles == 0)
                MoveToNearest(v, list, listCount);
            return;
        case OptimizationKind::kDeformGeometry:
            if (singles == 0)
                Deform(v, fanCount);
            return;
        }
    }

    // The faces of the walked chunk on the edge a-b; `runsAB` tells whether the first of them
    // runs its side a -> b.
    uint32_t FacesOnEdge(uint32_t a, uint32_t b, bool& runsAB) const
    {
        const Face* faces = mesh_.faces.data();
        uint32_t count = 0;
        for (uint32_t k = index_.first[a]; k < index_.first[a + 1]; ++k) {
            const uint32_t f = index_.faces[k];
            const Face face = faces[f];
            if (!InChunk(f) || !(face.a == b || face.b == b || face.c == b))
                continue;
            if (count++ == 0)
                runsAB = RunsSide(face, a, b);
        }
        return count;
    }

    // Whether any face of the object, of any chunk, has the edge a-b.
    bool HasEdge(uint32_t a, uint32_t b) const
    {
        const Face* faces = mesh_.faces.data();
        for (uint32_t k = index_.first[a]; k < index_.first[a + 1]; ++k) {
            const Face face = faces[index_.faces[k]];
            if (face.a == b || face.b == b || face.c == b)
                return true;
        }
        return false;
    }

    // Each hole is taken once, from the smallest corner that opens it: a triangular one
    // takes its one triangle, a larger one is closed by walking its rim and clipping ears.
    void CloseHoles()
    {
        for (uint32_t v = 0; v < mesh_.vertexCount; ++v) {
            if (!rim_[v].opensHole || walked_[v])
                continue;
            const uint32_t b1 = rim_[v].single[0], b2 = rim_[v].single[1];
            bool runs = false;
            if (FacesOnEdge(b1, b2, runs) == 1)
                AddHoleTriangle(v, b1, b2);
            else
                CloseRim(v);
        }
    }

    // The border edges v-b1, v-b2 and b1-b2 close a hole of three sides. It takes one
    // triangle, wound against the face on the edge (v, b1): that face runs the edge one way,
    // the new one must run it the other way so the two face the same side. b1 or b2 may be
    // a corner where two holes meet; each hole still closes without crowding an edge.
    void AddHoleTriangle(uint32_t v, uint32_t b1, uint32_t b2)
    {
        walked_[v] = walked_[b1] = walked_[b2] = 1;
        if (holes_.size() >= kMaxHoleTriangles)
            return;
        bool vThenB1 = false;
        FacesOnEdge(v, b1, vThenB1);
        holes_.push_back(vThenB1 ? Face{b1, v, b2} : Face{v, b1, b2});
    }

    // Walks the rim from v through corners with exactly two border neighbours, back to v,
    // and closes it with n - 2 triangles for its n sides. A rim that reaches a corner with
    // more border neighbours (it would pass that corner twice), a projection that is no
    // simple polygon, or ears that all need an edge the object already has: the hole stays
    // open rather than take faces that overlap or put an edge on three faces.
    void CloseRim(uint32_t v)
    {
        loop_.clear();
        loop_.push_back(v);
        walked_[v] = 1;
        uint32_t previous = v, current = rim_[v].single[0];
        while (current != v) {
            const RimCorner& corner = rim_[current];
            if (corner.singleCount != 2 || walked_[current])
                return;
            walked_[current] = 1;
            loop_.push_back(current);
            const uint32_t next = corner.single[0] == previous   ? corner.single[1]
                                  : corner.single[1] == previous ? corner.single[0]
                                                                 : kDeletedIndex;
            if (next == kDeletedIndex)
                return;  // the border edge is seen from one end only (a degenerate face)
            previous = current;
            current = next;
        }
        const uint32_t n = uint32_t(loop_.size());
        if (holes_.size() + (n - 2) > kMaxHoleTriangles)
            return;  // left whole for a later run rather than half closed
        // The new faces must run each side against the face already on it. Faces wound
        // inconsistently round the rim cannot all be met: the majority wins, a tie goes to
        // the face on the first side, as for a triangular hole.
        uint32_t along = 0;
        bool firstAlong = false;
        for (uint32_t i = 0; i < n; ++i) {
            bool runs = false;
            if (FacesOnEdge(loop_[i], loop_[(i + 1) % n], runs) != 1)
                return;
            along += runs;
            if (i == 0)
                firstAlong = runs;
        }
        if (2 * along > n || (2 * along == n && firstAlong))
            std::reverse(loop_.begin(), loop_.end());
        TriangulateLoop(holes_, mesh_.vertices.data(), loop_,
                        [this](uint32_t a, uint32_t b) { return HasEdge(a, b); });
    }

    void MoveToNearest(uint32_t v, const uint32_t* list, uint32_t listCount)
    {
        Vertex* pos = mesh_.vertices.data();
        uint32_t nearest = list[0];
        float best = INFINITY;
        for (uint32_t k = 0; k < listCount; ++k) {
            const float d = Distance(pos[list[k]], pos[v]);
            if (d < best)
                best = d, nearest = list[k];
        }
        pos[v] = (pos[v] + pos[nearest]) * 0.5f;
        ++result_.movedVertices;
    }

    void Deform(uint32_t v, uint32_t fanCount)
    {
        Vertex* pos = mesh_.vertices.data();
        float* pq = sides_.data();
        for (uint32_t k = 0; k < fanCount; ++k)
            pq[k] = Distance(pos[fan_[k].p], pos[fan_[k].q]);
        bool moved = false;
        for (uint32_t k = 0; k < fanCount; ++k) {
            const float pv = Distance(pos[fan_[k].p], pos[v]);
            const float qv = Distance(pos[fan_[k].q], pos[v]);
            const float ratio = qv > 0.0f ? pv / qv : INFINITY;
            if (ratio >= kGoodRatioLow && ratio < kGoodRatioHigh)
                continue;
            const uint32_t w = pv > qv ? fan_[k].p : fan_[k].q;
            const float length = std::max(pv, qv);
            if (!(length > 0.0f) || !std::isfinite(length))
                continue;
            const Vec3 step = (pos[w] - pos[v]) * (kStepFraction);
            // The measure of the position v holds is carried from step to step: only the
            // candidate position is measured (half the square roots).
            float measure = FanMeasureSquared(pos, pos[v], fan_.data(), pq, fanCount);
            for (int s = 0; s < kMaxSteps; ++s) {
                const Vec3 after = pos[v] + step;
                if (!(Distance(after, pos[w]) < length))
                    break;  // the step would not bring v nearer to w
                const float grown = FanMeasureSquared(pos, after, fan_.data(), pq, fanCount);
                if (!(grown > measure))
                    break;  // v stays where it was before this step
                pos[v] = after;
                measure = grown;
                moved = true;
            }
        }
        result_.movedVertices += moved;
    }

    uint32_t CountFacesOnEdge(uint32_t a, uint32_t c) const
    {
        const Face* faces = mesh_.faces.data();
        uint32_t count = 0;
        for (uint32_t k = index_.first[a]; k < index_.first[a + 1]; ++k) {
            const Face f = faces[index_.faces[k]];
            count += f.a != kDeletedIndex && (f.a == c || f.b == c || f.c == c);
        }
        return count;
    }

    void DeleteClenched()
    {
        Face* faces = mesh_.faces.data();
        for (const auto& [a, v] : clenched_) {
            for (uint32_t k = index_.first[v]; k < index_.first[v + 1]; ++k) {
                const uint32_t f = index_.faces[k];
                const Face face = faces[f];
                if (face.a == kDeletedIndex || !InChunk(f) ||
                    !(face.a == a || face.b == a || face.c == a))
                    continue;
                const uint32_t c = face.a != a && face.a != v   ? face.a
                                   : face.b != a && face.b != v ? face.b
                                                                : face.c;
                const uint32_t ac = CountFacesOnEdge(a, c), vc = CountFacesOnEdge(v, c);
                if (ac == 1 || vc == 1 || ac >= 4 || (ac == 3 && vc >= 3)) {
                    faces[f] = kDeletedFace;
                    ++result_.deletedFaces;
                    break;
                }
            }
        }
    }

    void InstallHoles()
    {
        if (holes_.empty())
            return;
        const uint32_t holeCount = uint32_t(holes_.size());
        Block<Face> faces(size_t(mesh_.faceCount) + holeCount + kFaceHeadroom, BlockFill::kZero);
        CopyElements(faces.data(), holes_.data(), holeCount);
        CopyElements(faces.data() + holeCount, mesh_.faces.data(), mesh_.faceCount);
        mesh_.faces = std::move(faces);
        mesh_.faceCount += holeCount;
        // The labels and normals described the old order: drop them for the rebuild.
        mesh_.faceChunk.Release();
        result_.addedFaces = holeCount;
    }

    Mesh& mesh_;
    OptimizationKind kind_;
    uint32_t chunk_;
    bool restrict_ = false;
    bool noFaces_ = false;
    VertexFaceIndex index_;
    std::vector<FanFace> fan_;
    std::vector<float> sides_;  // |p - q| of each fan face (deform geometry)
    std::vector<uint32_t> neighbours_;
    std::vector<Face> holes_;
    std::vector<RimCorner> rim_;   // per vertex (fill holes)
    std::vector<uint8_t> walked_;  // per vertex: already on a rim taken or given up
    std::vector<uint32_t> loop_;   // the rim being closed
    std::vector<std::pair<uint32_t, uint32_t>> clenched_;
    OptimizeResult result_;
};

}  // namespace

OptimizeResult OptimizeMesh(Mesh& mesh, OptimizationKind kind, bool restrictToChunk, uint32_t chunk)
{
    if (mesh.faceCount == 0 || mesh.vertexCount == 0)
        return {};
    return Optimizer(mesh, kind, restrictToChunk, chunk).Run();
}
