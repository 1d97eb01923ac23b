#include "formats/ply.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

#include "formats/byte_reader.h"
#include "formats/number_text.h"

namespace {

constexpr std::string_view kEndHeader = "end_header";
constexpr size_t kVertexBytes = 12;
constexpr size_t kFaceBytes = 13;

// Position of `word` at or after `from`, or npos.
size_t FindWord(std::string_view text, std::string_view word, size_t from)
{
    return from > text.size() ? std::string_view::npos : text.find(word, from);
}

// Offset of the first data byte: "end_header" and the one line-end byte behind it.
size_t DataStart(std::string_view text)
{
    const size_t at = text.find(kEndHeader);
    return at == std::string_view::npos ? at : at + kEndHeader.size() + 1;
}

// The digits starting exactly at `at` (after the key word and one blank); 0 when there are
// none, as a header with two blanks before the count gives.
int64_t CountAt(std::string_view text, size_t at, size_t& end)
{
    end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    return end == at ? 0 : ParseIntBackward(text.data(), text.data() + end - 1);
}

// The data part of the read pass, for one byte order.
template <bool kBig>
ReadStatus CopyRecords(std::span<Vertex> vertices, std::span<Face> faces, const uint8_t* src,
                       const uint8_t* f, const MeshCounts& counts)
{
    // One pass per array, each copying and checking together: this read runs at close to
    // the speed of a plain copy of the file, so a separate checking pass would cost as
    // much again.
    uint32_t* words = reinterpret_cast<uint32_t*>(vertices.data());
    const size_t wordCount = size_t(counts.vertexCount) * 3;
    uint32_t notFinite = 0;
    for (size_t i = 0; i < wordCount; ++i) {
        uint32_t w;
        std::memcpy(&w, src + 4 * i, 4);
        w = kBig ? __builtin_bswap32(w) : w;
        notFinite |= uint32_t((w & 0x7F800000u) == 0x7F800000u);
        words[i] = w;
    }
    if (notFinite)
        return ReadStatus::Fail("Bad coordinate in file.");

    // Any corner count other than 3 is remembered, not branched on; so is the largest index
    // of each corner, in three separate running maxima so that no face waits for the one
    // before it.
    uint32_t notTriangle = 0, largestA = 0, largestB = 0, largestC = 0;
    Face* out = faces.data();
    uint32_t i = 0;
    // Four bytes at a time would leave this loop at twice the cost of copying the file: a
    // face is moved with one 16-byte load and store instead, the fourth lane carrying the
    // next record's first bytes, which the next store overwrites and the maxima ignore.
    // The last face is left to the plain loop, so nothing is read or written past the
    // records.
    {
        const __m128i swap = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
        __m128i largest4 = _mm_setzero_si128();
        const uint32_t vectorEnd = counts.faceCount > 0 ? counts.faceCount - 1 : 0;
        for (; i < vectorEnd; ++i, f += kFaceBytes) {
            notTriangle |= uint32_t(f[0] ^ 3);
            __m128i face = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f + 1));
            if constexpr (kBig)
                face = _mm_shuffle_epi8(face, swap);
            largest4 = _mm_max_epu32(largest4, face);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), face);
        }
        largestA = uint32_t(_mm_cvtsi128_si32(largest4));
        largestB = uint32_t(_mm_extract_epi32(largest4, 1));
        largestC = uint32_t(_mm_extract_epi32(largest4, 2));
    }
    for (; i < counts.faceCount; ++i, f += kFaceBytes) {
        notTriangle |= uint32_t(f[0] ^ 3);
        Face face;
        std::memcpy(&face, f + 1, 12);
        if constexpr (kBig)
            face = {__builtin_bswap32(face.a), __builtin_bswap32(face.b),
                    __builtin_bswap32(face.c)};
        largestA = std::max(largestA, face.a);
        largestB = std::max(largestB, face.b);
        largestC = std::max(largestC, face.c);
        out[i] = face;
    }
    const uint32_t largest = std::max({largestA, largestB, largestC});
    if (notTriangle)
        return ReadStatus::Fail("PLY file is not in the plain triangle layout.");
    if (counts.faceCount != 0 && largest >= counts.vertexCount)
        return ReadStatus::Fail("Face index out of range.");
    return {};
}

}  // namespace

ReadStatus CountPly(MeshCounts& counts, std::span<const uint8_t> file)
{
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    if (text.size() < 4 || text.substr(0, 3) != "ply")
        return ReadStatus::Fail("Not a PLY file.");
    const size_t format = FindWord(text, "bina", 4);
    if (format == std::string_view::npos)
        return ReadStatus::Fail("Only binary PLY files can be read.");
    ByteOrder order;
    if (text.substr(format).starts_with("binary_little_endian"))
        order = ByteOrder::kLittle;
    else if (text.substr(format).starts_with("binary_big_endian"))
        order = ByteOrder::kBig;
    else
        return ReadStatus::Fail("Unknown PLY byte order.");
    // "ex" ends the word vertex; the count follows one blank later.
    const size_t vertexWord = FindWord(text, "ex", format + 4);
    if (vertexWord == std::string_view::npos)
        return ReadStatus::Fail("PLY header has no vertex count.");
    size_t end = 0;
    const int64_t vertexCount = CountAt(text, vertexWord + 3, end);
    const size_t faceWord = FindWord(text, "face", end);
    if (faceWord == std::string_view::npos)
        return ReadStatus::Fail("PLY header has no face count.");
    const int64_t faceCount = CountAt(text, faceWord + 5, end);
    const size_t data = DataStart(text);
    if (data == std::string_view::npos || data > text.size())
        return ReadStatus::Fail("PLY header has no end.");
    if (vertexCount < 0 || faceCount < 0 || vertexCount > kMaxFileElements ||
        faceCount > kMaxFileElements)
        return ReadStatus::Fail("PLY counts out of range.");
    // Both counts are below 2^28, so the sizes cannot overflow 64 bits.
    if (uint64_t(vertexCount) * kVertexBytes + uint64_t(faceCount) * kFaceBytes >
        text.size() - data)
        return ReadStatus::Fail("PLY file is shorter than its header says.");
    counts.vertexCount = uint32_t(vertexCount);
    counts.faceCount = uint32_t(faceCount);
    counts.byteOrder = order;
    return {};
}

ReadStatus ReadPly(std::span<Vertex> vertices, std::span<Face> faces, std::span<const uint8_t> file,
                   const MeshCounts& counts)
{
    const std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
    const size_t data = DataStart(text);
    if (data == std::string_view::npos || data > file.size())
        return ReadStatus::Fail("PLY header has no end.");
    ByteReader in(file);
    in.Seek(data);
    // The data may end exactly at the end of the file, as the writer leaves it.
    if (!in.Has(counts.vertexCount, kVertexBytes))
        return ReadStatus::Fail("PLY file is shorter than its header says.");
    const std::span<const uint8_t> vertexBytes =
        in.Bytes(uint64_t(counts.vertexCount) * kVertexBytes);
    if (!in.Has(counts.faceCount, kFaceBytes))
        return ReadStatus::Fail("PLY file is shorter than its header says.");
    const uint8_t* f = in.Bytes(uint64_t(counts.faceCount) * kFaceBytes).data();

    return counts.byteOrder == ByteOrder::kBig
               ? CopyRecords<true>(vertices, faces, vertexBytes.data(), f, counts)
               : CopyRecords<false>(vertices, faces, vertexBytes.data(), f, counts);
}

size_t FormatPly(Block<uint8_t>& out, std::span<const Vertex> vertices, std::span<const Face> faces)
{
    out.Reset(600 + kVertexBytes * vertices.size() + kFaceBytes * faces.size(), BlockFill::kAny);
    uint8_t* p = out.data();
    char number[kMaxUnsignedChars];
    p = PutText(p, "ply\nformat binary_little_endian 1.0\nelement vertex ");
    p = PutText(p, std::string_view(
                       number, size_t(FormatUnsigned(number, uint32_t(vertices.size())) - number)));
    p = PutText(p, "\nproperty float x\nproperty float y\nproperty float z\nelement face ");
    p = PutText(p, std::string_view(
                       number, size_t(FormatUnsigned(number, uint32_t(faces.size())) - number)));
    p = PutText(p, "\nproperty list uchar int vertex_indices\nend_header\n");
    static_assert(std::endian::native == std::endian::little, "records are copied as stored");
    CopyElements(reinterpret_cast<Vertex*>(p), vertices.data(), vertices.size());
    p += vertices.size() * kVertexBytes;
    for (const Face& face : faces) {
        *p = 3;
        std::memcpy(p + 1, &face, 12);
        p += kFaceBytes;
    }
    return size_t(p - out.data());
}
