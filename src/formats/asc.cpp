#include "formats/asc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "formats/number_text.h"

namespace {

// A forward scan over the text. Every search stops at the end of the image; a search
// that finds nothing latches failure and parks the cursor at the end.
class TextScan {
public:
    explicit TextScan(std::span<const uint8_t> file)
        : begin_(reinterpret_cast<const char*>(file.data())), end_(begin_ + file.size()), p_(begin_)
    {}
    bool Ok() const { return ok_; }
    const char* Cursor() const { return p_; }
    void MoveTo(const char* p) { p_ = p; }

    // Moves to the next occurrence of `word` at or after the cursor.
    void Find(std::string_view word)
    {
        if (!ok_)
            return;
        const std::string_view rest(p_, size_t(end_ - p_));
        const size_t at = rest.find(word);
        if (at == std::string_view::npos)
            return Fail();
        p_ += at;
    }
    // Moves past `count` characters, clamped to the end.
    void Advance(size_t count) { p_ += std::min(count, size_t(end_ - p_)); }
    // Moves to the next character for which `accept` holds.
    template <class Accept>
    void FindChar(Accept accept)
    {
        while (ok_ && p_ < end_ && !accept(*p_))
            ++p_;
        if (p_ == end_)
            Fail();
    }
    // At a digit: moves past its run and returns its value (sign from a "-" before it).
    int64_t ReadDigitRun()
    {
        FindChar(IsDigit);
        if (!ok_)
            return 0;
        while (p_ < end_ && IsDigit(*p_))
            ++p_;
        return ParseIntBackward(begin_, p_ - 1);
    }
    // The coordinate after the next `letter`; the cursor stays at the number's start.
    float ReadCoordinateAfter(char letter)
    {
        FindChar([letter](char c) { return c == letter; });
        FindChar([](char c) { return c == '.' || c == '-' || IsDigit(c); });
        if (!ok_)
            return 0.0f;
        return ParseFloat(p_, end_);
    }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

private:
    void Fail()
    {
        ok_ = false;
        p_ = end_;
    }
    const char* begin_;
    const char* end_;
    const char* p_;
    bool ok_ = true;
};

// The header: the vertex count after "Vertices", the face count after the next "Face".
// Leaves the cursor behind the face count.
void ReadHeader(TextScan& scan, int64_t& vertexCount, int64_t& faceCount)
{
    scan.Find("Vertices");
    vertexCount = scan.ReadDigitRun();
    scan.Find("Face");
    faceCount = scan.ReadDigitRun();
}

}  // namespace

ReadStatus CountAsc(MeshCounts& counts, std::span<const uint8_t> file)
{
    TextScan scan(file);
    int64_t vertexCount = 0, faceCount = 0;
    ReadHeader(scan, vertexCount, faceCount);
    if (!scan.Ok())
        return ReadStatus::Fail("ASC header not found.");
    // Every vertex and every face needs its own key word of four letters in the text, so
    // a count larger than that is a lie told before anything is allocated by it.
    const uint64_t budget = file.size() / 4;
    if (vertexCount < 0 || faceCount < 0 || uint64_t(vertexCount) + uint64_t(faceCount) > budget ||
        vertexCount > kMaxFileElements || faceCount > kMaxFileElements)
        return ReadStatus::Fail("ASC counts do not fit the file.");
    counts.vertexCount = uint32_t(vertexCount);
    counts.faceCount = uint32_t(faceCount);
    return {};
}

ReadStatus ReadAsc(std::span<Vertex> vertices, std::span<Face> faces, std::span<const uint8_t> file,
                   const MeshCounts& counts)
{
    TextScan scan(file);
    int64_t ignoredV = 0, ignoredF = 0;
    ReadHeader(scan, ignoredV, ignoredF);
    scan.Find("Vert");  // the list heading
    scan.Advance(4);
    for (uint32_t i = 0; i < counts.vertexCount && scan.Ok(); ++i) {
        scan.Find("Vert");
        scan.Advance(4);
        Vertex v;
        v.x = scan.ReadCoordinateAfter('X');
        v.y = scan.ReadCoordinateAfter('Y');
        v.z = scan.ReadCoordinateAfter('Z');
        vertices[i] = v;
    }
    scan.Find("Face");  // the list heading
    scan.Advance(4);
    for (uint32_t i = 0; i < counts.faceCount && scan.Ok(); ++i) {
        scan.Find("Face");
        scan.Advance(4);
        scan.ReadDigitRun();  // the face number
        int64_t index[3];
        for (int64_t& k : index) {
            k = scan.ReadDigitRun();
            scan.Advance(1);  // two characters past the last digit: over the blank or label start
        }
        if (index[0] < 0 || index[1] < 0 || index[2] < 0 || index[0] > UINT32_MAX ||
            index[1] > UINT32_MAX || index[2] > UINT32_MAX)
            return ReadStatus::Fail("Face index out of range.");
        faces[i] = {uint32_t(index[0]), uint32_t(index[1]), uint32_t(index[2])};
    }
    if (!scan.Ok())
        return ReadStatus::Fail("ASC file ends early.");
    return CheckMeshPart(vertices.first(counts.vertexCount), faces.first(counts.faceCount));
}

size_t FormatAsc(Block<uint8_t>& out, std::span<const Vertex> vertices, std::span<const Face> faces)
{
    // Size the block for the widest coordinate actually present: the integer digits of the
    // largest magnitude, a sign, the point and seven fraction digits.
    float largest = 0.0f;
    for (const Vertex& v : vertices)
        largest = std::max({largest, std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    size_t coordinateChars = kMaxFloatChars;
    if (std::isfinite(largest)) {
        size_t digits = 1;
        for (double w = std::trunc(double(largest)); w >= 10.0; w /= 10.0)
            ++digits;
        coordinateChars = 1 + digits + 1 + 7;
    }
    const size_t perVertex = 31 + 3 * coordinateChars;
    const size_t perFace = 32 + 4 * kMaxUnsignedChars;
    out.Reset(256 + perVertex * vertices.size() + perFace * faces.size(), BlockFill::kAny);

    char* const start = reinterpret_cast<char*>(out.data());
    char* p = start;
    auto text = [&p](std::string_view s) {
        std::memcpy(p, s.data(), s.size());
        p += s.size();
    };
    text("Ambient light color: Red=0.3 Green=0.3 Blue=0.3\r\n");
    text("Named Object: \"Object01\"\r\n");
    text("Tri-mesh, Vertices:  ");
    p = FormatUnsigned(p, uint32_t(vertices.size()));
    text("  Faces:  ");
    p = FormatUnsigned(p, uint32_t(faces.size()));
    text("  \r\n");
    text("Vertex list: \r\n");
    for (size_t i = 0; i < vertices.size(); ++i) {
        text("Vertex ");
        p = FormatUnsigned(p, uint32_t(i));
        text(": X: ");
        p = FormatFloat(p, vertices[i].x, 7);
        text("Y: ");
        p = FormatFloat(p, vertices[i].y, 7);
        text(" Z: ");
        p = FormatFloat(p, vertices[i].z, 7);
        text("\r\n");
    }
    text("Face list: \r\n");
    for (size_t i = 0; i < faces.size(); ++i) {
        text("Face ");
        p = FormatUnsigned(p, uint32_t(i));
        text(": A: ");
        p = FormatUnsigned(p, faces[i].a);
        text("B: ");
        p = FormatUnsigned(p, faces[i].b);
        text("C: ");
        p = FormatUnsigned(p, faces[i].c);
        text("AB:1 BC:1 CA:1\r\n");
    }
    return size_t(p - start);
}
