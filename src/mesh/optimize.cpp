#include "mesh/optimize.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "mesh/chunks.h"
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
        if (kind_ == OptimizationKind::kFillHoles)
            InstallHoles();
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
        if (fanCount <= 2)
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
            if (singles == 2)
                AddHoleTriangle(v, single[0], single[1], fanCount);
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

    // The triangle across the border vertex v, wound against the fan face on the border
    // edge (v, b1): that face runs the edge one way, the new one must run it the other way
    // so the two face the same side.
    void AddHoleTriangle(uint32_t v, uint32_t b1, uint32_t b2, uint32_t fanCount)
    {
        if (holes_.size() >= kMaxHoleTriangles)
            return;
        std::array<uint32_t, 3> key{v, b1, b2};
        std::sort(key.begin(), key.end());
        if (!holeKeys_.insert(key).second)
            return;  // the same three corners, found from another of its corners
        bool vThenB1 = false;
        for (uint32_t k = 0; k < fanCount; ++k) {
            if (fan_[k].p == b1 || fan_[k].q == b1) {
                // Seen from v the corners cycle v -> q -> p (SeenFrom keeps the face's cycle).
                const Face& face = mesh_.faces[fan_[k].face];
                vThenB1 = (face.a == v && face.b == b1) || (face.b == v && face.c == b1) ||
                          (face.c == v && face.a == b1);
                break;
            }
        }
        holes_.push_back(vThenB1 ? Face{b1, v, b2} : Face{v, b1, b2});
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
    std::set<std::array<uint32_t, 3>> holeKeys_;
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
