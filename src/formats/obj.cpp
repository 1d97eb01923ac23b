#include "formats/obj.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The statements of one file, a line at a time, each line cut at its comment.
class Lines {
public:
    explicit Lines(std::span<const uint8_t> file)
        : text_(reinterpret_cast<const char*>(file.data()), file.size())
    {}
    // The next line without its line end and comment; false at the end of the file.
    bool Next(std::string_view& line)
    {
        if (pos_ >= text_.size())
            return false;
        size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos)
            end = text_.size();
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        const size_t comment = line.find('#');
        if (comment != std::string_view::npos)
            line = line.substr(0, comment);
        return true;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// The next blank-separated word of `line`, which then starts behind it; empty at the end.
std::string_view Word(std::string_view& line)
{
    size_t start = 0;
    while (start < line.size() && Blank(line[start]))
        ++start;
    size_t end = start;
    while (end < line.size() && !Blank(line[end]))
        ++end;
    const std::string_view word = line.substr(start, end - start);
    line.remove_prefix(end);
    return word;
}

bool ParseNumber(float& value, std::string_view word)
{
    if (!word.empty() && word[0] == '+')
        word.remove_prefix(1);
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return !word.empty() && error == std::errc() && end == word.data() + word.size();
}

// The vertex number of a corner word "a", "a/t", "a//n" or "a/t/n"; t and n must be
// numbers or empty, and are not used.
bool ParseCorner(int64_t& vertex, std::string_view word)
{
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), vertex);
    if (error != std::errc())
        return false;
    std::string_view rest(end, size_t(word.data() + word.size() - end));
    if (rest.empty())
        return true;
    if (rest[0] != '/')
        return false;
    int slashes = 0;
    for (const char c : rest) {
        slashes += c == '/';
        if (c != '/' && c != '-' && (c < '0' || c > '9'))
            return false;
    }
    return slashes <= 2;
}

// Where the read pass puts what the walk finds; null in the count pass.
struct ObjOutput {
    std::span<Vertex> vertices;
    std::span<Face> faces;
};

// The one walk both passes share, so that they can never disagree on what a file holds.
// Counts the vertices and triangles into `counts`; with `out`, also writes them there (the
// spans hold the counts the count pass found) and checks every vertex number against the
// whole file's vertex count.
ReadStatus WalkObj(MeshCounts& counts, std::span<const uint8_t> file, const ObjOutput* out)
{
    Lines lines(file);
    std::string_view line;
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    while (lines.Next(line)) {
        const std::string_view statement = Word(line);
        if (statement == "v") {
            float xyz[3];
            for (float& c : xyz)
                if (!ParseNumber(c, Word(line)))
                    return ReadStatus::Fail("Bad number in OBJ file.");
            if (vertexCount >= kMaxFileElements)
                return ReadStatus::Fail("OBJ file has too many vertices.");
            if (out) {
                if (vertexCount >= out->vertices.size())
                    return ReadStatus::Fail("OBJ file changed while it was read.");
                out->vertices[vertexCount] = {xyz[0], xyz[1], xyz[2]};
            }
            ++vertexCount;
        } else if (statement == "f") {
            uint32_t first = 0, previous = 0;
            uint32_t corners = 0;
            for (std::string_view word = Word(line); !word.empty(); word = Word(line)) {
                int64_t number = 0;
                if (!ParseCorner(number, word))
                    return ReadStatus::Fail("Bad number in OBJ file.");
                // A negative number counts back from the vertices read so far; a positive
                // one may name any vertex of the file, which the read pass knows.
                const int64_t index = number < 0 ? int64_t(vertexCount) + number : number - 1;
                const int64_t limit = out ? int64_t(out->vertices.size()) : int64_t(1) << 32;
                if (number == 0 || index < 0 || index >= limit)
                    return ReadStatus::Fail("Face index out of range.");
                const uint32_t vertex = uint32_t(index);
                if (corners >= 2) {
                    if (faceCount >= kMaxFileElements)
                        return ReadStatus::Fail("OBJ file has too many faces.");
                    if (out) {
                        if (faceCount >= out->faces.size())
                            return ReadStatus::Fail("OBJ file changed while it was read.");
                        out->faces[faceCount] = {first, previous, vertex};
                    }
                    ++faceCount;
                }
                first = corners == 0 ? vertex : first;
                previous = vertex;
                ++corners;
            }
            if (corners < 3)
                return ReadStatus::Fail("OBJ face has fewer than three corners.");
        }
        // Every other statement (vt, vn, o, g, s, usemtl, mtllib, l, ...) is skipped.
    }
    counts.vertexCount = vertexCount;
    counts.faceCount = faceCount;
    return {};
}

constexpr std::string_view kStatements[] = {"v", "vt", "vn", "vp",     "f",
                                            "o", "g",  "s",  "usemtl", "mtllib"};

}  // namespace

bool IsObj(std::span<const uint8_t> file)
{
    Lines lines(file);
    std::string_view line;
    while (lines.Next(line)) {
        const bool blankLine = line.find_first_not_of(" \t\r\v\f") == std::string_view::npos;
        if (blankLine)
            continue;
        // The statement must start the line and be followed by a blank.
        const std::string_view statement = Word(line);
        if (line.empty() || !Blank(line[0]))
            return false;
        for (const std::string_view known : kStatements)
            if (statement == known)
                return true;
        return false;
    }
    return false;
}

ReadStatus CountObj(MeshCounts& counts, std::span<const uint8_t> file)
{
    if (!IsObj(file))
        return ReadStatus::Fail("Not an OBJ file.");
    return WalkObj(counts, file, nullptr);
}

ReadStatus ReadObj(std::span<Vertex> vertices, std::span<Face> faces, std::span<const uint8_t> file,
                   const MeshCounts& counts)
{
    const ObjOutput out{vertices.first(counts.vertexCount), faces.first(counts.faceCount)};
    MeshCounts found;
    const ReadStatus walked = WalkObj(found, file, &out);
    if (!walked.Ok())
        return walked;
    if (found.vertexCount != counts.vertexCount || found.faceCount != counts.faceCount)
        return ReadStatus::Fail("OBJ file changed while it was read.");
    return CheckMeshPart(out.vertices, out.faces);
}

size_t FormatObj(Block<uint8_t>& out, std::span<const Vertex> vertices, std::span<const Face> faces)
{
    constexpr std::string_view kHeader = "# Veskaro\n";
    // "v" and three floats of at most 15 characters ("-1.17549435e-38") with their blanks;
    // "f" and three numbers of at most 10 digits with their blanks.
    constexpr size_t kVertexLine = 2 + 3 * 16;
    constexpr size_t kFaceLine = 2 + 3 * 11;
    out.Reset(kHeader.size() + kVertexLine * vertices.size() + kFaceLine * faces.size(),
              BlockFill::kAny);
    char* p = reinterpret_cast<char*>(out.data());
    char* const end = p + out.size();
    std::memcpy(p, kHeader.data(), kHeader.size());
    p += kHeader.size();
    for (const Vertex& v : vertices) {
        *p++ = 'v';
        for (const float c : {v.x, v.y, v.z}) {
            *p++ = ' ';
            p = std::to_chars(p, end, c).ptr;  // shortest text that reads back exactly
        }
        *p++ = '\n';
    }
    for (const Face& f : faces) {
        *p++ = 'f';
        for (const uint32_t corner : {f.a, f.b, f.c}) {
            *p++ = ' ';
            p = std::to_chars(p, end, uint64_t(corner) + 1).ptr;
        }
        *p++ = '\n';
    }
    return size_t(p - reinterpret_cast<char*>(out.data()));
}
