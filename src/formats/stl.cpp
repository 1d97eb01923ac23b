#include "formats/stl.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <string_view>

#include "formats/byte_reader.h"

namespace {

constexpr size_t kHeaderBytes = 84;  // free text, then the face count
constexpr size_t kFacetBytes = 50;
constexpr uint32_t kEmptySlot = 0xFFFFFFFFu;
constexpr size_t kPrefetchAhead = 16;

// The bits a corner is welded by: the coordinate bits with -0 turned into +0, so that the
// two zeros, which are one position, make one vertex.
struct CornerBits {
    uint32_t x, y, z;
};

inline uint32_t Canonical(uint32_t bits) { return bits == 0x80000000u ? 0 : bits; }

inline bool SameCorner(CornerBits a, CornerBits b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline uint32_t NotFinite(CornerBits c)
{
    return uint32_t((c.x & 0x7F800000u) == 0x7F800000u) |
           uint32_t((c.y & 0x7F800000u) == 0x7F800000u) |
           uint32_t((c.z & 0x7F800000u) == 0x7F800000u);
}

inline size_t Slot(CornerBits c, int shift)
{
    uint64_t h = uint64_t(c.x) * 0x9E3779B97F4A7C15ull ^ uint64_t(c.y) * 0xC2B2AE3D27D4EB4Full ^
                 uint64_t(c.z) * 0x165667B19E3779F9ull;
    h ^= h >> 29;
    return size_t((h * 0xD6E8FEB86659FD93ull) >> shift);
}

// Corner i of a binary file: facet i / 3, after the facet's normal.
struct BinaryCorners {
    const uint8_t* facets;
    CornerBits operator()(size_t i) const
    {
        CornerBits c;
        std::memcpy(&c, facets + (i / 3) * kFacetBytes + 12 + (i % 3) * 12, 12);
        return {Canonical(c.x), Canonical(c.y), Canonical(c.z)};
    }
};

// Corners already gathered (from a text file), canonical.
struct GatheredCorners {
    const CornerBits* corners;
    CornerBits operator()(size_t i) const { return corners[i]; }
};

// Welds the corners into vertices in one pass over an open-addressed hash table of corner
// numbers (linear probing, at most two thirds full); a sort of the corners would need the
// same pass afterwards to number them. Both passes weld: the count pass must know the
// vertex count before anything is allocated by it. With `vertices` null only the vertices
// are counted; otherwise vertex n is written to vertices[n] (at most vertexCapacity of
// them) and the vertex of corner i to cornerVertex[i]. Returns the vertex count, or fails
// on a coordinate that is not finite or on more vertices than the capacity. Corner numbers
// stay below 3 x kMaxFileElements, so none equals kEmptySlot.
template <class CornerAt>
ReadStatus WeldCorners(uint32_t& vertexCount, CornerAt cornerAt, size_t cornerCount,
                       Vertex* vertices, uint32_t* cornerVertex, size_t vertexCapacity)
{
    int bits = 4;
    while ((size_t(1) << bits) < cornerCount + cornerCount / 2)
        ++bits;
    const size_t mask = (size_t(1) << bits) - 1;
    const int shift = 64 - bits;
    // In the count pass a slot holds the first corner of its position; in the read pass the
    // same, and the corner's vertex number is then found in cornerVertex.
    Block<uint32_t> table(mask + 1, BlockFill::kOnes);
    uint32_t notFinite = 0;
    uint32_t count = 0;
    for (size_t i = 0; i < cornerCount; ++i) {
        // The table is far larger than the caches: asking for a later corner's slot now
        // overlaps its miss with the work on this one. At 1,000,000 faces each pass went
        // from 110 to 47 ms, the whole load with the rebuild from 277 to 146 ms.
        if (i + kPrefetchAhead < cornerCount)
            __builtin_prefetch(&table[Slot(cornerAt(i + kPrefetchAhead), shift)]);
        const CornerBits c = cornerAt(i);
        notFinite |= NotFinite(c);
        size_t s = Slot(c, shift);
        uint32_t vertex = kEmptySlot;
        for (;; s = (s + 1) & mask) {
            const uint32_t first = table[s];
            if (first == kEmptySlot) {
                table[s] = uint32_t(i);
                break;
            }
            if (SameCorner(cornerAt(first), c)) {
                vertex = vertices ? cornerVertex[first] : 0;
                break;
            }
        }
        if (vertex == kEmptySlot) {
            if (vertices) {
                if (count >= vertexCapacity)
                    return ReadStatus::Fail("STL file changed while it was read.");
                vertices[count] = {std::bit_cast<float>(c.x), std::bit_cast<float>(c.y),
                                   std::bit_cast<float>(c.z)};
                vertex = count;
            }
            ++count;
        }
        if (vertices)
            cornerVertex[i] = vertex;
    }
    if (notFinite)
        return ReadStatus::Fail("Bad coordinate in file.");
    if (count > kMaxFileElements)
        return ReadStatus::Fail("STL file has too many vertices.");
    vertexCount = count;
    return {};
}

// The text form, read token by token: line breaks only matter after "solid" and
// "endsolid", whose names run to the end of the line.
class TextStl {
public:
    explicit TextStl(std::span<const uint8_t> file)
        : text_(reinterpret_cast<const char*>(file.data()), file.size())
    {}

    // Walks the whole file. With `corners` null only the facets are counted; otherwise the
    // corners of up to facetCapacity facets are written there. Fails on anything but the
    // layout above, on a bad number and on a file that ends before "endsolid".
    ReadStatus Walk(uint32_t& facetCount, CornerBits* corners, size_t facetCapacity)
    {
        pos_ = 0;
        uint32_t facets = 0;
        if (!Keyword("solid"))
            return ReadStatus::Fail("Not an STL file.");
        SkipLine();
        for (;;) {
            const std::string_view word = Token();
            if (word.empty())
                return ReadStatus::Fail("STL file ends early.");
            if (Equal(word, "endsolid")) {
                SkipLine();
                // Some tools write several solids into one file; they make one object.
                const size_t at = pos_;
                if (Keyword("solid")) {
                    SkipLine();
                    continue;
                }
                pos_ = at;
                break;
            }
            if (!Equal(word, "facet") || !Keyword("normal"))
                return ReadStatus::Fail("Bad STL text.");
            float ignored[3];
            if (!Numbers(ignored))
                return ReadStatus::Fail("Bad number in STL file.");
            if (!Keyword("outer") || !Keyword("loop"))
                return ReadStatus::Fail("Bad STL text.");
            for (int k = 0; k < 3; ++k) {
                float xyz[3];
                if (!Keyword("vertex"))
                    return ReadStatus::Fail("STL facet is not a triangle.");
                if (!Numbers(xyz))
                    return ReadStatus::Fail("Bad number in STL file.");
                if (corners) {
                    if (facets >= facetCapacity)
                        return ReadStatus::Fail("STL file changed while it was read.");
                    corners[size_t(facets) * 3 + k] = {Canonical(std::bit_cast<uint32_t>(xyz[0])),
                                                       Canonical(std::bit_cast<uint32_t>(xyz[1])),
                                                       Canonical(std::bit_cast<uint32_t>(xyz[2]))};
                }
            }
            if (!Keyword("endloop"))
                return ReadStatus::Fail("STL facet is not a triangle.");
            if (!Keyword("endfacet"))
                return ReadStatus::Fail("Bad STL text.");
            if (facets >= kMaxFileElements)
                return ReadStatus::Fail("STL file has too many faces.");
            ++facets;
        }
        facetCount = facets;
        return {};
    }

private:
    static bool Blank(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    }
    // Key words in either case: some tools write them in capitals.
    static bool Equal(std::string_view word, std::string_view key)
    {
        if (word.size() != key.size())
            return false;
        for (size_t i = 0; i < word.size(); ++i)
            if ((word[i] | 0x20) != key[i])
                return false;
        return true;
    }
    std::string_view Token()
    {
        while (pos_ < text_.size() && Blank(text_[pos_]))
            ++pos_;
        const size_t start = pos_;
        while (pos_ < text_.size() && !Blank(text_[pos_]))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }
    bool Keyword(std::string_view key) { return Equal(Token(), key); }
    void SkipLine()
    {
        while (pos_ < text_.size() && text_[pos_] != '\n')
            ++pos_;
    }
    // Three numbers in the usual decimal or exponent forms; a leading "+" is allowed.
    bool Numbers(float (&out)[3])
    {
        for (float& v : out) {
            std::string_view word = Token();
            if (!word.empty() && word[0] == '+')
                word.remove_prefix(1);
            const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), v);
            if (word.empty() || error != std::errc() || end != word.data() + word.size())
                return false;
        }
        return true;
    }

    std::string_view text_;
    size_t pos_ = 0;
};

// The text file's corners, gathered into `corners` (3 per facet).
ReadStatus GatherTextCorners(Block<CornerBits>& corners, uint32_t& facetCount,
                             std::span<const uint8_t> file)
{
    TextStl text(file);
    const ReadStatus counted = text.Walk(facetCount, nullptr, 0);
    if (!counted.Ok())
        return counted;
    corners.Reset(size_t(facetCount) * 3, BlockFill::kAny);
    return text.Walk(facetCount, corners.data(), facetCount);
}

}  // namespace

bool IsBinaryStl(std::span<const uint8_t> file)
{
    if (file.size() < kHeaderBytes)
        return false;
    ByteReader in(file);
    in.Skip(80);
    const uint64_t facetCount = in.U32();
    return kHeaderBytes + facetCount * kFacetBytes == file.size();
}

bool IsTextStl(std::span<const uint8_t> file)
{
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    const size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || text.size() - start < 6)
        return false;
    for (size_t i = 0; i < 5; ++i)
        if ((text[start + i] | 0x20) != "solid"[i])
            return false;
    const char after = text[start + 5];
    return after == ' ' || after == '\t' || after == '\r' || after == '\n';
}

ReadStatus CountStl(MeshCounts& counts, std::span<const uint8_t> file)
{
    uint32_t vertexCount = 0;
    if (IsBinaryStl(file)) {
        // The size equals 84 + 50 x the count, so every facet the count names is there.
        const uint32_t facetCount = uint32_t((file.size() - kHeaderBytes) / kFacetBytes);
        if (facetCount > kMaxFileElements)
            return ReadStatus::Fail("STL file has too many faces.");
        const ReadStatus welded =
            WeldCorners(vertexCount, BinaryCorners{file.data() + kHeaderBytes},
                        size_t(facetCount) * 3, nullptr, nullptr, 0);
        if (!welded.Ok())
            return welded;
        counts.faceCount = facetCount;
    } else if (IsTextStl(file)) {
        Block<CornerBits> corners;
        uint32_t facetCount = 0;
        const ReadStatus gathered = GatherTextCorners(corners, facetCount, file);
        if (!gathered.Ok())
            return gathered;
        const ReadStatus welded = WeldCorners(vertexCount, GatheredCorners{corners.data()},
                                              size_t(facetCount) * 3, nullptr, nullptr, 0);
        if (!welded.Ok())
            return welded;
        counts.faceCount = facetCount;
    } else {
        return ReadStatus::Fail(file.size() < kHeaderBytes
                                    ? "STL file is too short."
                                    : "STL file size does not match its face count.");
    }
    counts.vertexCount = vertexCount;
    return {};
}

ReadStatus ReadStl(std::span<Vertex> vertices, std::span<Face> faces, std::span<const uint8_t> file,
                   const MeshCounts& counts)
{
    static_assert(sizeof(Face) == 12, "a face is its three corners' vertex numbers");
    if (faces.size() < counts.faceCount || vertices.size() < counts.vertexCount)
        return ReadStatus::Fail("STL file changed while it was read.");
    uint32_t* cornerVertex = reinterpret_cast<uint32_t*>(faces.data());
    uint32_t vertexCount = 0;
    ReadStatus welded;
    if (IsBinaryStl(file)) {
        if ((file.size() - kHeaderBytes) / kFacetBytes != counts.faceCount)
            return ReadStatus::Fail("STL file changed while it was read.");
        welded = WeldCorners(vertexCount, BinaryCorners{file.data() + kHeaderBytes},
                             size_t(counts.faceCount) * 3, vertices.data(), cornerVertex,
                             counts.vertexCount);
    } else {
        Block<CornerBits> corners;
        uint32_t facetCount = 0;
        const ReadStatus gathered = GatherTextCorners(corners, facetCount, file);
        if (!gathered.Ok())
            return gathered;
        if (facetCount != counts.faceCount)
            return ReadStatus::Fail("STL file changed while it was read.");
        welded = WeldCorners(vertexCount, GatheredCorners{corners.data()}, size_t(facetCount) * 3,
                             vertices.data(), cornerVertex, counts.vertexCount);
    }
    if (!welded.Ok())
        return welded;
    if (vertexCount != counts.vertexCount)
        return ReadStatus::Fail("STL file changed while it was read.");
    return CheckMeshPart(vertices.first(counts.vertexCount), faces.first(counts.faceCount));
}

size_t FormatStl(Block<uint8_t>& out, std::span<const Vec3> faceNormals,
                 std::span<const Vertex> vertices, std::span<const Face> faces)
{
    const size_t size = 84 + 50 * faces.size();
    out.Reset(size, BlockFill::kAny);  // every byte is written below
    uint8_t* p = out.data();
    std::memset(p, 0, 80);
    std::memcpy(p, "zuf ", 4);
    p = PutU32(p + 80, uint32_t(faces.size()));
    static_assert(std::endian::native == std::endian::little, "records are copied as stored");
    for (size_t i = 0; i < faces.size(); ++i) {
        const Face f = faces[i];
        const Vec3 n = faceNormals[i], a = vertices[f.a], b = vertices[f.b], c = vertices[f.c];
        const float record[12] = {n.x,        n.y,        n.z,        a.x + 3.0f,
                                  a.y + 3.0f, a.z + 3.0f, b.x + 3.0f, b.y + 3.0f,
                                  b.z + 3.0f, c.x + 3.0f, c.y + 3.0f, c.z + 3.0f};
        std::memcpy(p, record, 48);
        p = PutU16(p + 48, 0);  // attribute word
    }
    return size;
}
