#include "formats/tds.h"

#include <cstring>
#include <tuple>
#include <utility>

#include "formats/byte_reader.h"
#include "mesh/vertex_faces.h"

namespace {

constexpr uint16_t kMainChunk = 0x4D4D;
constexpr uint16_t kEditorChunk = 0x3D3D;
constexpr uint16_t kObjectBlock = 0x4000;
constexpr uint16_t kTriangleMesh = 0x4100;
constexpr uint16_t kVertexList = 0x4110;
constexpr uint16_t kFaceList = 0x4120;
constexpr size_t kHeaderBytes = 6;

struct Chunk {
    size_t start = 0;  // offset of the header
    size_t end = 0;    // one past the last byte, inside the parent
    size_t DataStart() const { return start + kHeaderBytes; }
};

enum class Search : uint8_t { kFound, kAbsent, kMalformed };

// Looks for the chunk `id` among the sibling chunks from `from` to `parentEnd`. A header
// whose length is shorter than a header or reaches past the parent is malformed: nothing
// behind it can be located.
Search FindChunk(std::span<const uint8_t> file, size_t from, size_t parentEnd, uint16_t id,
                 Chunk& out)
{
    size_t pos = from;
    while (pos < parentEnd && parentEnd - pos >= kHeaderBytes) {
        ByteReader in(file);
        in.Seek(pos);
        const uint16_t chunkId = in.U16();
        const uint32_t length = in.U32();
        if (length < kHeaderBytes || length > parentEnd - pos)
            return Search::kMalformed;
        if (chunkId == id) {
            out = {pos, pos + length};
            return Search::kFound;
        }
        pos += length;
    }
    return Search::kAbsent;
}

// Where the walk puts what it finds; the count pass has no destination.
struct Destination {
    Vertex* vertices = nullptr;
    Face* faces = nullptr;
    uint32_t vertexRoom = 0, faceRoom = 0;
};

// The one walk both passes share, so they can never disagree about what the file holds.
ReadStatus Walk(std::span<const uint8_t> file, MeshCounts& totals, const Destination* dest)
{
    ByteReader header(file);
    const uint16_t mainId = header.U16();
    const uint32_t mainLength = header.U32();
    if (!header.Ok() || mainId != kMainChunk)
        return ReadStatus::Fail("Not a 3DS file.");
    if (mainLength != file.size())
        return ReadStatus::Fail("3DS main chunk does not match the file size.");
    const size_t mainEnd = file.size();

    uint64_t vertexTotal = 0, faceTotal = 0;
    Chunk editor;
    if (FindChunk(file, kHeaderBytes, mainEnd, kEditorChunk, editor) == Search::kFound) {
        Chunk object;
        size_t next = editor.DataStart();
        while (FindChunk(file, next, editor.end, kObjectBlock, object) == Search::kFound) {
            next = object.end;
            // The zero-terminated object name precedes the object's sub-chunks.
            const uint8_t* nameStart = file.data() + object.DataStart();
            const void* zero = std::memchr(nameStart, 0, object.end - object.DataStart());
            if (!zero)
                break;
            const size_t children = size_t(static_cast<const uint8_t*>(zero) - file.data()) + 1;
            // An object block may hold a camera or a light instead of a mesh: it adds nothing.
            Chunk mesh, vertexList, faceList;
            const Search meshFound = FindChunk(file, children, object.end, kTriangleMesh, mesh);
            if (meshFound == Search::kMalformed)
                break;
            if (meshFound == Search::kAbsent)
                continue;
            const Search vertexFound =
                FindChunk(file, mesh.DataStart(), mesh.end, kVertexList, vertexList);
            if (vertexFound == Search::kMalformed)
                break;
            if (vertexFound == Search::kAbsent)
                continue;
            ByteReader in(file.first(vertexList.end));
            in.Seek(vertexList.DataStart());
            const uint32_t n = in.U16();
            if (!in.Ok() || !in.Has(n, 12))
                break;
            const size_t vertexData = in.Position();

            uint32_t m = 0;
            size_t faceData = 0;
            const Search faceFound =
                FindChunk(file, mesh.DataStart(), mesh.end, kFaceList, faceList);
            if (faceFound == Search::kMalformed)
                break;
            if (faceFound == Search::kFound) {
                ByteReader faceIn(file.first(faceList.end));
                faceIn.Seek(faceList.DataStart());
                m = faceIn.U16();
                if (!faceIn.Ok() || !faceIn.Has(m, 8))
                    break;
                faceData = faceIn.Position();
            }
            // Indices are local to the object: one at or above its vertex count points into
            // another object or outside every array.
            for (uint32_t i = 0; i < m; ++i) {
                const uint8_t* f = file.data() + faceData + 8 * size_t(i);
                const uint32_t a = uint32_t(f[0] | f[1] << 8), b = uint32_t(f[2] | f[3] << 8),
                               c = uint32_t(f[4] | f[5] << 8);
                if (a >= n || b >= n || c >= n)
                    return ReadStatus::Fail("Face index out of range.");
                if (dest) {
                    const uint32_t base = uint32_t(vertexTotal);
                    dest->faces[faceTotal + i] = {a + base, b + base, c + base};
                }
            }
            if (dest) {
                Vertex* v = dest->vertices + vertexTotal;
                const uint8_t* src = file.data() + vertexData;
                for (uint32_t i = 0; i < n; ++i, src += 12) {
                    float xyz[3];
                    std::memcpy(xyz, src, 12);
                    v[i] = {xyz[0], xyz[1], xyz[2]};
                }
            }
            vertexTotal += n;
            faceTotal += m;
            if (dest && (vertexTotal > dest->vertexRoom || faceTotal > dest->faceRoom))
                return ReadStatus::Fail("3DS file changed between passes.");
        }
    }
    // Each object adds at most 65,535 of each, and every object needs its own bytes, so the
    // totals stay far below the limit for any file that fits in memory; checked all the same.
    if (vertexTotal > kMaxFileElements || faceTotal > kMaxFileElements)
        return ReadStatus::Fail("3DS object too large.");
    totals.vertexCount = uint32_t(vertexTotal);
    totals.faceCount = uint32_t(faceTotal);
    return {};
}

}  // namespace

ReadStatus Count3ds(MeshCounts& counts, std::span<const uint8_t> file)
{
    return Walk(file, counts, nullptr);
}

ReadStatus Read3ds(std::span<Vertex> vertices, std::span<Face> faces, std::span<const uint8_t> file,
                   const MeshCounts& counts)
{
    const Destination dest{vertices.data(), faces.data(), counts.vertexCount, counts.faceCount};
    MeshCounts found;
    const ReadStatus status = Walk(file, found, &dest);
    if (!status.Ok())
        return status;
    if (found.vertexCount != counts.vertexCount || found.faceCount != counts.faceCount)
        return ReadStatus::Fail("3DS file changed between passes.");
    return CheckMeshPart(vertices.first(counts.vertexCount), faces.first(counts.faceCount));
}

namespace {

uint8_t* PutChunkHeader(uint8_t* p, uint16_t id, uint32_t length)
{
    return PutU32(PutU16(p, id), length);
}

// One object block: empty name, triangle mesh, vertex list, face list. Returns the end.
uint8_t* PutObject(uint8_t* p, const Vec3* positions, uint32_t vertexCount, const Face* faces,
                   uint32_t faceCount, const uint32_t* localIndex)
{
    const uint32_t vertexChunk = 8 + 12 * vertexCount;
    const uint32_t faceChunk = 8 + 8 * faceCount;
    const uint32_t meshChunk = 6 + vertexChunk + faceChunk;
    p = PutChunkHeader(p, kObjectBlock, 6 + 1 + meshChunk);
    *p++ = 0;  // the empty object name
    p = PutChunkHeader(p, kTriangleMesh, meshChunk);
    p = PutChunkHeader(p, kVertexList, vertexChunk);
    p = PutU16(p, uint16_t(vertexCount));
    CopyElements(reinterpret_cast<Vec3*>(p), positions, vertexCount);
    p += 12 * size_t(vertexCount);
    p = PutChunkHeader(p, kFaceList, faceChunk);
    p = PutU16(p, uint16_t(faceCount));
    for (uint32_t i = 0; i < faceCount; ++i) {
        const Face f = faces[i];
        const uint32_t a = localIndex ? localIndex[f.a] : f.a;
        const uint32_t b = localIndex ? localIndex[f.b] : f.b;
        const uint32_t c = localIndex ? localIndex[f.c] : f.c;
        p = PutU16(p, uint16_t(a));
        p = PutU16(p, uint16_t(b));
        p = PutU16(p, uint16_t(c));
        p = PutU16(p, 0);  // face flags
    }
    return p;
}

// The faces in the order the blocks take them: part by part (parts joined through shared
// vertices), each breadth first from its lowest face index. partEnds[k] is the end of part
// k in `faces`; partVertexCounts[k] the number of vertices it uses.
struct FaceOrder {
    Block<uint32_t> faces;
    Block<uint32_t> partEnds;
    Block<uint32_t> partVertexCounts;
    size_t partCount = 0;
};

FaceOrder OrderFacesByPart(size_t vertexCount, std::span<const Face> faces)
{
    const size_t faceCount = faces.size();
    VertexFaceIndex index;
    BuildVertexFaceIndex(index, faces, uint32_t(vertexCount));
    const uint32_t* first = index.first.data();
    const uint32_t* vertexFaces = index.faces.data();

    FaceOrder order;
    order.faces.Reset(faceCount, BlockFill::kAny);
    order.partEnds.Reset(faceCount, BlockFill::kAny);
    order.partVertexCounts.Reset(faceCount, BlockFill::kAny);
    Block<uint8_t> faceTaken(faceCount, BlockFill::kZero);
    Block<uint8_t> vertexSeen(vertexCount, BlockFill::kZero);
    size_t tail = 0;
    for (size_t seed = 0; seed < faceCount; ++seed) {
        if (faceTaken[seed])
            continue;
        uint32_t partVertices = 0;
        faceTaken[seed] = 1;
        order.faces[tail++] = uint32_t(seed);
        // The order array doubles as the breadth-first queue.
        for (size_t head = tail - 1; head < tail; ++head) {
            const Face f = faces[order.faces[head]];
            for (uint32_t v : {f.a, f.b, f.c}) {
                if (vertexSeen[v])
                    continue;  // its faces were queued when it was first seen
                vertexSeen[v] = 1;
                ++partVertices;
                for (uint32_t k = first[v]; k < first[v + 1]; ++k) {
                    const uint32_t g = vertexFaces[k];
                    if (!faceTaken[g]) {
                        faceTaken[g] = 1;
                        order.faces[tail++] = g;
                    }
                }
            }
        }
        order.partEnds[order.partCount] = uint32_t(tail);
        order.partVertexCounts[order.partCount] = partVertices;
        ++order.partCount;
    }
    return order;
}

// Writes runs of the face order as object blocks, each with its own vertices numbered in
// the order its faces first use them.
class BlockWriter {
public:
    BlockWriter(std::span<const Vec3> positions, std::span<const Face> faces,
                const Block<uint32_t>& order)
        : positions_(positions), faces_(faces), order_(order),
          localIndex_(positions.size(), BlockFill::kOnes),
          blockVertices_(kTdsMaxObjectElements + 3, BlockFill::kAny),
          blockPositions_(kTdsMaxObjectElements + 3, BlockFill::kAny),
          blockFaces_(kTdsMaxObjectElements, BlockFill::kAny)
    {}

    // One object block of the faces order[begin .. end), which must fit the 16-bit counts.
    uint8_t* Put(uint8_t* p, size_t begin, size_t end)
    {
        uint32_t used = 0;
        for (size_t i = begin; i < end; ++i)
            blockFaces_[i - begin] = Localise(faces_[order_[i]], used);
        p = PutObject(p, blockPositions_.data(), used, blockFaces_.data(), uint32_t(end - begin),
                      nullptr);
        Forget(used);
        return p;
    }

    // Writes full blocks of order[begin .. end) while more than one block's worth is left,
    // and returns where the remainder starts and how many vertices it uses.
    std::pair<size_t, uint32_t> CutPart(uint8_t*& p, size_t begin, size_t end)
    {
        for (;;) {
            uint32_t used = 0;
            size_t last = begin;
            for (; last < end && last - begin < kTdsMaxObjectElements; ++last) {
                const Face f = faces_[order_[last]];
                const uint32_t fresh =
                    uint32_t(localIndex_[f.a] == kDeletedIndex) +
                    uint32_t(localIndex_[f.b] == kDeletedIndex && f.b != f.a) +
                    uint32_t(localIndex_[f.c] == kDeletedIndex && f.c != f.a && f.c != f.b);
                if (used + fresh > kTdsMaxObjectElements)
                    break;
                blockFaces_[last - begin] = Localise(f, used);
            }
            if (last == end) {
                Forget(used);  // the remainder stays open; Put numbers it again
                return {begin, used};
            }
            p = PutObject(p, blockPositions_.data(), used, blockFaces_.data(),
                          uint32_t(last - begin), nullptr);
            Forget(used);
            begin = last;
        }
    }

private:
    Face Localise(Face f, uint32_t& used)
    {
        for (uint32_t* v : {&f.a, &f.b, &f.c}) {
            if (localIndex_[*v] == kDeletedIndex) {
                localIndex_[*v] = used;
                blockVertices_[used] = *v;
                blockPositions_[used] = positions_[*v];
                ++used;
            }
            *v = localIndex_[*v];
        }
        return f;
    }
    void Forget(uint32_t used)
    {
        for (uint32_t i = 0; i < used; ++i)
            localIndex_[blockVertices_[i]] = kDeletedIndex;
    }

    std::span<const Vec3> positions_;
    std::span<const Face> faces_;
    const Block<uint32_t>& order_;
    Block<uint32_t> localIndex_;
    Block<uint32_t> blockVertices_;
    Block<Vec3> blockPositions_;
    Block<Face> blockFaces_;
};

}  // namespace

size_t Format3ds(Block<uint8_t>& out, std::span<const Vec3> positions, std::span<const Face> faces)
{
    const size_t vertexCount = positions.size();
    const size_t faceCount = faces.size();
    if (vertexCount <= kTdsMaxObjectElements && faceCount <= kTdsMaxObjectElements) {
        const size_t size = 41 + 12 * vertexCount + 8 * faceCount;
        out.Reset(size, BlockFill::kAny);
        uint8_t* p = PutChunkHeader(out.data(), kMainChunk, uint32_t(size));
        p = PutChunkHeader(p, kEditorChunk, uint32_t(size - 6));
        p = PutObject(p, positions.data(), uint32_t(vertexCount), faces.data(), uint32_t(faceCount),
                      nullptr);
        return size_t(p - out.data());
    }

    // Too large for one object. Blocks are cut along the connected parts of the object, so
    // that a part that fits a block comes back whole: the faces are ordered part by part,
    // each part breadth first from its lowest face, and whole parts are packed into blocks.
    // A part larger than a block is cut in that breadth-first order, which keeps every
    // block one compact region and the seams between blocks short. Each block holds only
    // the vertices its faces use.
    const FaceOrder order = OrderFacesByPart(vertexCount, faces);
    const uint64_t blockBound = 2 * (faceCount / (kTdsMaxObjectElements / 3)) + 4;
    const uint64_t bound =
        12 + 41 * blockBound + 36 * uint64_t(faceCount) + 8 * uint64_t(faceCount);
    if (bound > UINT32_MAX)
        return 0;
    out.Reset(size_t(bound), BlockFill::kAny);
    uint8_t* const start = out.data();
    uint8_t* p = start + 12;  // main and editor headers are written last, when sizes are known

    BlockWriter writer(positions, faces, order.faces);
    size_t blockBegin = 0;  // the open block is order.faces[blockBegin .. at)
    uint32_t blockVertices = 0;
    size_t at = 0;
    for (size_t part = 0; part < order.partCount; ++part) {
        const size_t partEnd = order.partEnds[part];
        const uint32_t partFaces = uint32_t(partEnd - at);
        const uint32_t partVertices = order.partVertexCounts[part];
        const bool fitsOpenBlock = (at - blockBegin) + partFaces <= kTdsMaxObjectElements &&
                                   blockVertices + partVertices <= kTdsMaxObjectElements;
        if (!fitsOpenBlock && at > blockBegin) {
            p = writer.Put(p, blockBegin, at);
            blockBegin = at;
            blockVertices = 0;
        }
        if (partFaces <= kTdsMaxObjectElements && partVertices <= kTdsMaxObjectElements) {
            blockVertices += partVertices;  // parts share no vertices
            at = partEnd;
            continue;
        }
        // A part larger than any block: full blocks in breadth-first order; its last,
        // partial block stays open for the parts that follow.
        std::tie(blockBegin, blockVertices) = writer.CutPart(p, at, partEnd);
        at = partEnd;
    }
    if (at > blockBegin)
        p = writer.Put(p, blockBegin, at);
    const size_t size = size_t(p - start);
    PutChunkHeader(PutChunkHeader(start, kMainChunk, uint32_t(size)), kEditorChunk,
                   uint32_t(size - 6));
    return size;
}
