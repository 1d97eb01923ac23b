#include "mesh/edges.h"

#include <algorithm>

#include "base/bits.h"
#include "mesh/mesh.h"

// The table is built without sorting all edges at once: the corners are bucketed by the
// smaller end of each edge (a counting sort, linear), each vertex's short list is ordered by
// (group, other end) and merged, and when there are several chunks a stable counting sort
// by group puts the chunks one after the other while keeping (first, second) order inside
// each. The result is the same as sorting each chunk's edges and merging repeats.
namespace {

// A face group: its chunk number, or 0 for every face when there is only one chunk.
inline uint32_t GroupOf(const Mesh& mesh, uint32_t face, bool grouped)
{
    return grouped ? mesh.faceChunk[face] : 0;
}

struct UniqueEdge {
    uint32_t group;
    Edge edge;
    uint32_t border;  // 1 when the edge occurs once in its group
};

}  // namespace

void BuildEdges(Mesh& mesh, Progress& progress)
{
    progress.Show("Calculating edges ..");
    mesh.edges.Release();
    mesh.borderEdgeBits.Release();
    mesh.edgeCount = 0;
    const uint32_t faceCount = mesh.faceCount;
    const uint32_t vertexCount = mesh.vertexCount;
    const uint32_t chunkCount = mesh.chunkCount;
    const bool grouped = chunkCount > 1 && mesh.faceChunk.size() >= faceCount;
    const uint32_t groupCount = grouped ? chunkCount + 1 : 1;
    mesh.chunkEdgeRanges.Reset(size_t(chunkCount) + 8, BlockFill::kZero);

    if (faceCount == 0) {
        mesh.borderEdgeBits.Reset(8, BlockFill::kZero);
        return;
    }

    // 1. Bucket every edge of every face by its smaller end; the entry keeps (group, larger).
    Block<uint32_t> start(size_t(vertexCount) + 1, BlockFill::kZero);
    uint32_t* s = start.data();
    const Face* faces = mesh.faces.data();
    for (uint32_t f = 0; f < faceCount; ++f) {
        const Face face = faces[f];
        ++s[std::min(face.a, face.b)];
        ++s[std::min(face.b, face.c)];
        ++s[std::min(face.a, face.c)];
    }
    uint32_t sum = 0;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        const uint32_t count = s[v];
        s[v] = sum;
        sum += count;
    }
    s[vertexCount] = sum;
    Block<uint64_t> items(sum, BlockFill::kAny);
    {
        Block<uint32_t> cursor(vertexCount, BlockFill::kAny);
        CopyElements(cursor.data(), s, vertexCount);
        uint64_t* out = items.data();
        auto put = [&](uint32_t p, uint32_t q, uint64_t group) {
            const uint32_t lo = std::min(p, q), hi = std::max(p, q);
            out[cursor[lo]++] = (group << 32) | hi;
        };
        for (uint32_t f = 0; f < faceCount; ++f) {
            const Face face = faces[f];
            const uint64_t g = GroupOf(mesh, f, grouped);
            put(face.a, face.b, g);
            put(face.b, face.c, g);
            put(face.a, face.c, g);
        }
    }

    // 2. Order each vertex's list by (group, larger end) and merge repeats.
    Block<UniqueEdge> unique(sum, BlockFill::kAny);
    uint32_t uniqueCount = 0;
    Block<uint32_t> groupSize(size_t(groupCount) + 1, BlockFill::kZero);
    for (uint32_t v = 0; v < vertexCount; ++v) {
        uint64_t* lo = items.data() + s[v];
        uint64_t* hi = items.data() + s[v + 1];
        if (hi - lo > 24) {
            std::sort(lo, hi);
        } else {
            for (uint64_t* i = lo + 1; i < hi; ++i) {
                const uint64_t key = *i;
                uint64_t* j = i;
                while (j > lo && j[-1] > key) {
                    *j = j[-1];
                    --j;
                }
                *j = key;
            }
        }
        for (uint64_t* i = lo; i < hi;) {
            uint64_t* j = i + 1;
            while (j < hi && *j == *i)
                ++j;
            const uint32_t group = uint32_t(*i >> 32);
            unique[uniqueCount++] = {group, {v, uint32_t(*i)}, j - i == 1 ? 1u : 0u};
            ++groupSize[group + 1];
            i = j;
        }
    }
    items.Release();

    // 3. Chunks one after the other (stable, so (first, second) order holds inside each).
    mesh.edges.Reset(size_t(uniqueCount) + 100, BlockFill::kZero);
    mesh.borderEdgeBits.Reset(BitArrayBytes(size_t(uniqueCount) + 100), BlockFill::kZero);
    Edge* edges = mesh.edges.data();
    uint8_t* border = mesh.borderEdgeBits.data();
    uint32_t* g = groupSize.data();
    for (uint32_t k = 0; k < groupCount; ++k)
        g[k + 1] += g[k];
    ChunkEdgeRange* ranges = mesh.chunkEdgeRanges.data();
    for (uint32_t k = 0; k < groupCount && k < chunkCount + 8; ++k)
        ranges[k] = {g[k + 1] - g[k], g[k]};
    for (uint32_t i = 0; i < uniqueCount; ++i) {
        const UniqueEdge& e = unique[i];
        const uint32_t at = g[e.group]++;
        edges[at] = e.edge;
        if (e.border)
            SetBit(border, at);
    }
    mesh.edgeCount = uniqueCount;
}
