#include "mesh/chunks.h"

#include <algorithm>

#include "base/bits.h"
#include "mesh/mesh.h"
#include "mesh/vertex_cleanup.h"

ChunkDetection DetectChunks(Mesh& mesh, ChunkWork work, Progress& progress)
{
    RemoveDeletedFaces(mesh);
    RemoveUnusedVertices(mesh, progress);
    return DetectChunksOfCleanMesh(mesh, work, progress);
}

ChunkDetection DetectChunksOfCleanMesh(Mesh& mesh, ChunkWork work, Progress& progress)
{
    ChunkDetection result;
    progress.Show("Chunks detecting - first stage..");
    BuildVertexFaceIndex(result.index, mesh);
    progress.Show("Chunks detecting - second stage..");
    if (work == ChunkWork::kIndexOnly)
        return result;

    const uint32_t faceCount = mesh.faceCount;
    const Face* faces = mesh.faces.data();
    const uint32_t* first = result.index.first.data();
    const uint32_t* vertexFaces = result.index.faces.data();
    // Labels start as kUnassigned, which doubles as the "not reached yet" mark.
    constexpr uint32_t kUnassigned = 0xFFFFFFFFu;
    result.faceChunk.Reset(size_t(faceCount) + 10, BlockFill::kOnes);
    uint32_t* label = result.faceChunk.data();
    // A vertex whose faces were all looked at once has nothing more to give: later visits
    // through other faces would find every one of them reached already.
    Block<uint8_t> vertexDone(mesh.vertexCount, BlockFill::kZero);
    uint8_t* done = vertexDone.data();
    // Each face enters the queue once when it is reached, plus once per chunk as its seed.
    Block<uint32_t> queue(size_t(faceCount) * 2 + 1, BlockFill::kAny);
    uint32_t* q = queue.data();

    uint32_t chunk = 0;
    uint32_t remaining = faceCount;
    size_t head = 0, tail = 0;
    for (uint32_t s = 0; s < faceCount && remaining > 0; ++s) {
        if (label[s] != kUnassigned)
            continue;
        ++chunk;
        q[tail++] = s;  // not marked: it is reached again through its own corners
        while (head < tail) {
            const Face face = faces[q[head++]];
            for (uint32_t v : {face.a, face.b, face.c}) {
                if (done[v])
                    continue;
                done[v] = 1;
                for (uint32_t e = first[v], end = first[v + 1]; e < end; ++e) {
                    const uint32_t f = vertexFaces[e];
                    if (label[f] != kUnassigned)
                        continue;
                    if (--remaining == 0) {
                        label[f] = 0;  // the last face reached keeps number 0
                        goto filled;
                    }
                    label[f] = chunk;
                    q[tail++] = f;
                }
            }
        }
    }
filled:
    for (size_t f = faceCount; f < result.faceChunk.size(); ++f)
        label[f] = 0;
    result.chunkCount = chunk;
    if (work == ChunkWork::kLabel) {
        result.index.first.Release();
        result.index.faces.Release();
    }
    return result;
}

void SortFacesByChunk(Mesh& mesh)
{
    // note: a single chunk is sorted too. Its one face numbered 0 moves to the front, and
    // the table is rebuilt: a table left from an earlier object would describe that object.
    RemoveDeletedFaces(mesh);
    const uint32_t faceCount = mesh.faceCount;
    const uint32_t chunkCount = mesh.chunkCount;
    mesh.chunkTable.Reset(size_t(chunkCount) + 12, BlockFill::kZero);
    mesh.chunkEdgeRanges.Reset(size_t(chunkCount) + 12, BlockFill::kZero);
    mesh.largestChunkFaces = faceCount;
    if (faceCount == 0 || mesh.faceChunk.size() < faceCount)
        return;

    // A counting sort by chunk number: linear, and it keeps the face order within a chunk.
    const uint32_t* label = mesh.faceChunk.data();
    Block<uint32_t> start(size_t(chunkCount) + 2, BlockFill::kZero);
    uint32_t* s = start.data();
    for (uint32_t f = 0; f < faceCount; ++f) {
        assert(label[f] <= chunkCount);
        ++s[label[f] + 1];
    }
    ChunkRecord* table = mesh.chunkTable.data();
    uint32_t run = 0;
    for (uint32_t k = 0; k <= chunkCount; ++k) {
        if (s[k + 1] > 0)
            table[run++] = {s[k + 1], 0, 0, s[k]};  // runs in ascending number, as walked
        s[k + 1] += s[k];
    }

    Block<Face> faces(mesh.faces.size(), BlockFill::kAny);
    Block<Vec3> normals(mesh.faceNormals.size(), BlockFill::kAny);
    Block<uint32_t> labels(mesh.faceChunk.size(), BlockFill::kZero);
    const bool haveNormals = mesh.faceNormals.size() >= faceCount;
    for (uint32_t f = 0; f < faceCount; ++f) {
        const uint32_t to = s[label[f]]++;
        faces[to] = mesh.faces[f];
        if (haveNormals)
            normals[to] = mesh.faceNormals[f];
        labels[to] = label[f];
    }
    mesh.faces = std::move(faces);
    if (haveNormals)
        mesh.faceNormals = std::move(normals);
    mesh.faceChunk = std::move(labels);

    // The largest chunk sizes the work of the chunk operations; one chunk is the object.
    uint32_t largest = chunkCount > 1 ? 0 : faceCount;
    for (uint32_t k = 0; chunkCount > 1 && k <= chunkCount; ++k)
        largest = std::max(largest, mesh.chunkTable[k].faceCount);
    mesh.largestChunkFaces = largest;
}

void OptimizeChunks(Mesh& mesh, Progress& progress)
{
    if (mesh.chunkCount <= 1)
        return;
    progress.Show("Optimize chunks..");
    const uint32_t faceCount = mesh.faceCount;
    const uint32_t chunkCount = mesh.chunkCount;
    const uint32_t vertexCount = mesh.vertexCount;
    if (mesh.faceChunk.size() < faceCount)
        return;
    mesh.chunkTable.Reset(size_t(chunkCount) + 12, BlockFill::kZero);
    ChunkRecord* table = mesh.chunkTable.data();

    // The runs of equal chunk numbers, in order (at most chunkCount + 1 of them).
    const uint32_t* label = mesh.faceChunk.data();
    uint32_t runCount = 0;
    uint32_t largest = 0;  // the longest run sizes the scratch of one run's vertices
    for (uint32_t f = 0; f < faceCount;) {
        uint32_t end = f + 1;
        while (end < faceCount && label[end] == label[f])
            ++end;
        if (runCount > chunkCount)
            break;  // more runs than chunk numbers: the faces were not sorted by chunk
        table[runCount++] = {end - f, 0, 0, f};
        largest = std::max(largest, end - f);
        f = end;
    }

    // Stop at the first run that cannot be a chunk's. Faces the runs do not cover (the
    // faces were not sorted by chunk) would keep old numbers: leave everything as it was.
    uint64_t covered = 0;
    for (uint32_t k = 0; k < runCount; ++k) {
        if (table[k].faceCount == 0 || table[k].faceCount > faceCount) {
            runCount = k;
            break;
        }
        covered += table[k].faceCount;
    }
    if (covered != faceCount)
        return;

    const size_t capacity = size_t(vertexCount) + kVertexHeadroom;
    Block<Vertex> vertices(capacity, BlockFill::kZero);
    Block<Vec3> normals(capacity, BlockFill::kZero);
    Block<uint32_t> stamp(vertexCount, BlockFill::kOnes);  // run that numbered v, or none
    Block<uint32_t> newIndex(vertexCount, BlockFill::kAny);
    Block<uint32_t> distinct(size_t(largest) * 3 + 1, BlockFill::kAny);
    const bool haveNormals = mesh.vertexNormals.size() >= vertexCount;
    Face* faces = mesh.faces.data();
    uint32_t next = 0;
    auto place = [&](uint32_t v) {
        newIndex[v] = next;
        vertices[next] = mesh.vertices[v];
        if (haveNormals)
            normals[next] = mesh.vertexNormals[v];
        ++next;
    };
    // Gathers the run's vertices not numbered yet, in ascending order, and numbers them.
    auto numberRun = [&](uint32_t k) {
        const ChunkRecord& r = table[k];
        uint32_t count = 0;
        for (uint32_t f = r.firstFace; f < r.firstFace + r.faceCount; ++f) {
            for (uint32_t v : {faces[f].a, faces[f].b, faces[f].c}) {
                if (stamp[v] == kDeletedIndex) {
                    stamp[v] = k;
                    distinct[count++] = v;
                }
            }
        }
        std::sort(distinct.data(), distinct.data() + count);  // old relative order kept
        for (uint32_t i = 0; i < count; ++i)
            place(distinct[i]);
        return count;
    };
    auto renumberFaces = [&](const ChunkRecord& r) {
        for (uint32_t f = r.firstFace; f < r.firstFace + r.faceCount; ++f)
            faces[f] = {newIndex[faces[f].a], newIndex[faces[f].b], newIndex[faces[f].c]};
    };

    // Chunks 1 .. chunkCount first, each its own range.
    for (uint32_t k = 1; k < runCount; ++k) {
        table[k].firstVertex = next;
        table[k].vertexCount = numberRun(k);
        renumberFaces(table[k]);
    }
    // note: the chunk-0 face belongs to the last chunk and shares its vertices. Giving it
    // copies of its corners would cut it loose from its neighbours: a crack in the surface,
    // and one more chunk at every later detection. So it is numbered last, reusing the
    // last chunk's numbers; a corner no other face uses extends the last chunk's range.
    if (runCount > 0) {
        const uint32_t start = next;
        uint32_t owner = kDeletedIndex;
        const ChunkRecord& r0 = table[0];
        for (uint32_t f = r0.firstFace; f < r0.firstFace + r0.faceCount; ++f)
            for (uint32_t v : {faces[f].a, faces[f].b, faces[f].c})
                if (stamp[v] != kDeletedIndex && owner == kDeletedIndex)
                    owner = stamp[v];
        const uint32_t added = numberRun(0);
        renumberFaces(table[0]);
        if (owner != kDeletedIndex && owner + 1 == runCount) {
            table[owner].vertexCount += added;
            table[0].firstVertex = table[owner].firstVertex;
            table[0].vertexCount = table[owner].vertexCount;
        } else {
            table[0].firstVertex = start;
            table[0].vertexCount = added;
        }
    }
    assert(next == vertexCount);
    mesh.vertices = std::move(vertices);
    if (haveNormals)
        mesh.vertexNormals = std::move(normals);
    mesh.vertexCount = next;
}

void FlipChunk(Mesh& mesh, uint32_t chunk)
{
    if (mesh.faceChunk.size() < mesh.faceCount)
        return;
    // The picked-chunk rule: the face labelled 0 goes with the last chunk, so a whole part
    // turns and no side of it is left unpaired.
    for (uint32_t f = 0; f < mesh.faceCount; ++f)
        if (FaceOfChunk(mesh.faceChunk[f], chunk, mesh.chunkCount))
            std::swap(mesh.faces[f].a, mesh.faces[f].b);
}

void DeleteChunk(Mesh& mesh, uint32_t chunk)
{
    if (mesh.faceChunk.size() < mesh.faceCount)
        return;
    for (uint32_t f = 0; f < mesh.faceCount; ++f)
        if (FaceOfChunk(mesh.faceChunk[f], chunk, mesh.chunkCount))
            mesh.faces[f] = {0, 0, 0};
}

void MirrorChunk(Mesh& mesh, uint32_t chunk, const Mat3& viewMatrix)
{
    const uint32_t vertexCount = mesh.vertexCount;
    const uint32_t faceCount = mesh.faceCount;
    if (chunk > mesh.chunkCount || mesh.faceChunk.size() < faceCount)
        return;
    auto inChunk = [&](uint32_t f) {
        return FaceOfChunk(mesh.faceChunk[f], chunk, mesh.chunkCount);
    };

    // The chunk's faces and its distinct corners, ascending.
    uint32_t chunkFaces = 0;
    for (uint32_t f = 0; f < faceCount; ++f)
        chunkFaces += inChunk(f);
    if (chunkFaces == 0)
        return;
    Block<uint32_t> copyOf(vertexCount, BlockFill::kOnes);
    uint32_t distinctCount = 0;
    for (uint32_t f = 0; f < faceCount; ++f) {
        if (!inChunk(f))
            continue;
        const uint32_t corners[3] = {mesh.faces[f].a, mesh.faces[f].b, mesh.faces[f].c};
        for (uint32_t v : corners)
            if (copyOf[v] == kDeletedIndex)
                copyOf[v] = 0, ++distinctCount;
    }
    uint32_t next = vertexCount;
    for (uint32_t v = 0; v < vertexCount; ++v)
        if (copyOf[v] != kDeletedIndex)
            copyOf[v] = next++;

    // The vertices stay as they are; each copy is its vertex turned into the view, x
    // negated there and turned back. Working in object space keeps the object exact: a
    // trip through the zoomed screen positions would round it by the zoom.
    const uint32_t newVertexCount = vertexCount + distinctCount;
    const uint32_t newFaceCount = faceCount + chunkFaces;
    Block<Vertex> vertices(size_t(newVertexCount) + kVertexHeadroom, BlockFill::kZero);
    CopyElements(vertices.data(), mesh.vertices.data(), vertexCount);
    const Mat3 inverse = InvertMatrix3(viewMatrix);
    for (uint32_t v = 0; v < vertexCount; ++v) {
        if (copyOf[v] == kDeletedIndex)
            continue;
        Vec3 seen = TransformVector(viewMatrix, vertices[v]);
        seen.x = -seen.x;
        vertices[copyOf[v]] = TransformVector(inverse, seen);
    }
    Block<Face> faces(size_t(newFaceCount) + kFaceHeadroom, BlockFill::kZero);
    CopyElements(faces.data(), mesh.faces.data(), faceCount);
    uint32_t at = faceCount;
    for (uint32_t f = 0; f < faceCount; ++f) {
        if (!inChunk(f))
            continue;
        const Face src = mesh.faces[f];
        // Same corner order: the mirror reverses the winding, so the copy faces away.
        faces[at++] = {copyOf[src.a], copyOf[src.b], copyOf[src.c]};
    }
    mesh.vertices = std::move(vertices);
    mesh.faces = std::move(faces);
    mesh.vertexCount = newVertexCount;
    mesh.faceCount = newFaceCount;
}
