/*
 * Turns a file image or a built-in object into the current mesh. ReadObjectFile recognises the
 * format, counts, sizes the arrays from the counts and then reads, leaving the rebuild to its
 * callers. LoadObjectFile wraps it for a path; LoadObject adds the choice of image, the fallback
 * to the heart and the bookkeeping of the images. The counts of the first pass size what the
 * second pass fills, so both have to see the same bytes.
 */
#include "formats/load_object.h"

#include <cstring>
#include <utility>

#include "formats/asc.h"
#include "formats/lwo.h"
#include "formats/md2.h"
#include "formats/obj.h"
#include "formats/ply.h"
#include "formats/stl.h"
#include "formats/tds.h"
#include "mesh/mesh.h"
#include "mesh/rebuild.h"

namespace {

// Indexed by MeshFormat, so the pairs must stand in the order of the enum. The assertion below
// checks their number, not their order.
constexpr ReaderPair kReaders[] = {
    {Count3ds, Read3ds}, {CountPly, ReadPly}, {CountAsc, ReadAsc}, {CountLwo, ReadLwo},
    {CountMd2, ReadMd2}, {CountStl, ReadStl}, {CountObj, ReadObj},
};
static_assert(std::size(kReaders) == size_t(MeshFormat::kCount));

// One name more than there are readers: kUnknown equals kCount, 7, and picks the last entry.
constexpr const char* kFormatNames[] = {"3DS", "PLY", "ASC", "LWO", "MD2", "STL", "OBJ", "unknown"};
static_assert(std::size(kFormatNames) == size_t(MeshFormat::kCount) + 1);

// The image just used is kept for the commands that rebuild the object from it; a file
// read since the load before replaces the older image now.
void KeepUsedImage(FileImages& images)
{
    if (images.current.present) {
        images.previous = std::move(images.current);
        // The move merely copies `present` and `size`, so without this reset the next load would
        // still take the moved-from image for a file.
        images.current = FileImage{};
    }
}

}  // namespace

MeshFormat RecogniseFormat(std::span<const uint8_t> file)
{
    // The length is tested first, so that memcmp stays inside a file shorter than the tag.
    auto startsWith = [file](const char* tag, size_t n) {
        return file.size() >= n && std::memcmp(file.data(), tag, n) == 0;
    };
    if (IsBinaryStl(file))
        return MeshFormat::kStl;
    if (startsWith("MM", 2))
        return MeshFormat::k3ds;
    if (startsWith("pl", 2))
        return MeshFormat::kPly;
    if (startsWith("Am", 2))
        return MeshFormat::kAsc;
    if (startsWith("FORM", 4))
        return MeshFormat::kLwo;
    if (startsWith("IDP2", 4))
        return MeshFormat::kMd2;
    if (IsTextStl(file))
        return MeshFormat::kStl;
    if (IsObj(file))
        return MeshFormat::kObj;
    return MeshFormat::kUnknown;
}

const char* MeshFormatName(MeshFormat format)
{
    // A value beyond the enum also gives "unknown": 9 fails the test against 7 and index 7 is
    // used.
    return kFormatNames[size_t(format) <= size_t(MeshFormat::kCount) ? size_t(format)
                                                                     : size_t(MeshFormat::kCount)];
}

// kUnknown would index one past the last pair, hence the test ReadObjectFile makes before calling
// this.
ReaderPair ReaderFor(MeshFormat format) { return kReaders[size_t(format)]; }

ReadStatus ReadObjectFile(Mesh& mesh, std::span<const uint8_t> file, LoadMode mode,
                          MeshFormat& format)
{
    // Written before anything can fail, so the caller learns the format even when counting or
    // reading then goes wrong.
    format = RecogniseFormat(file);
    if (format == MeshFormat::kUnknown)
        return ReadStatus::Fail("Unknown file format.");
    const ReaderPair reader = ReaderFor(format);
    MeshCounts counts;
    const ReadStatus counted = reader.count(counts, file);
    if (!counted.Ok())
        return counted;

    // The sums are taken in 64 bits and cannot wrap: 268,435,456 vertices plus one more give
    // 268,435,457, which is over the limit.
    if (mode == LoadMode::kJoin) {
        // The joined object must keep every count and index inside 32 bits.
        if (uint64_t(mesh.vertexCount) + counts.vertexCount > kMaxFileElements ||
            uint64_t(mesh.faceCount) + counts.faceCount > kMaxFileElements)
            return ReadStatus::Fail("Joined object too large.");
        // Lives outside the callback, which can hand JoinMesh no more than a yes or no; the
        // reader's text would otherwise be lost.
        ReadStatus status;
        const bool joined = JoinMesh(mesh, counts.vertexCount, counts.faceCount,
                                     [&](std::span<Vertex> vertices, std::span<Face> faces) {
                                         status = reader.read(vertices, faces, file, counts);
                                         return status.Ok();
                                     });
        // When the join fails but the reader reported no failure, JoinMesh itself refused, and
        // that needs a text of its own.
        if (!joined && status.Ok())
            return ReadStatus::Fail("Object cannot be joined.");
        return status;
    }

    ReleaseMeshArrays(mesh, MeshArraySet::kAll);
    // The allocation below is given no sizes of its own, so the counts must be in the mesh first.
    mesh.vertexCount = counts.vertexCount;
    mesh.faceCount = counts.faceCount;
    AllocateMeshArrays(mesh, MeshArraySet::kAll);
    return reader.read(mesh.vertices.span(), mesh.faces.span(), file, counts);
}

ReadStatus LoadObjectFile(Mesh& mesh, const std::string& path, Progress& progress)
{
    FileImage image;
    const OpenResult opened = ReadFileImage(image, path);
    if (opened.outcome != OpenOutcome::kRead)
        return ReadStatus::Fail(opened.status == os::FileStatus::kOk ||
                                        opened.status == os::FileStatus::kUnreadable
                                    ? "file cannot be read or is empty"
                                    : os::FileStatusText(opened.status));
    MeshFormat format = MeshFormat::kUnknown;
    const ReadStatus status = ReadObjectFile(mesh, image.Bytes(), LoadMode::kReplace, format);
    // After a failed read the faces may hold indices that were not checked, so nothing is derived
    // from them.
    if (status.Ok())
        RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    return status;
}

LoadResult LoadObject(Mesh& mesh, FileImages& images, LoadMode mode, ObjectSource source,
                      const BuiltInObjects& builtIns, Progress& progress)
{
    LoadResult result;
    FileImage* image = images.current.present    ? &images.current
                       : images.previous.present ? &images.previous
                                                 : nullptr;
    // With no image a request for the file becomes the heart; a request for the heart or the
    // tetrahedron passes unchanged.
    const ObjectSource effective =
        image ? source : (source == ObjectSource::kFile ? ObjectSource::kHeart : source);

    // Tests `source`, not `effective`: with no image `effective` is already the heart, and the
    // code further down would then replace the user's object instead of keeping it.
    if (mode == LoadMode::kJoin && source == ObjectSource::kFile) {
        // A join adds to the object the user has: when there is nothing usable to add, the
        // object, its derived arrays and its analyses stay exactly as they were.
        if (!image) {
            // `failure` stays null here, which tells "no file" apart from "a file that could not
            // be used".
            result.objectKept = true;
            return result;
        }
        const ReadStatus status = ReadObjectFile(mesh, image->Bytes(), mode, result.format);
        if (!status.Ok()) {
            result.failure = status.failure;
            result.objectKept = true;
            // The unusable file is dropped, so that a later rebuild from the file still
            // finds the one the object came from.
            images.current = FileImage{};
            return result;
        }
        result.fromFile = true;
        // Comes after the read has succeeded, as a failed join must leave the analyses alone.
        DiscardAnalyses(mesh);
        KeepUsedImage(images);
        RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
        return result;
    }

    if (effective != ObjectSource::kTetrahedron)
        ReleaseMeshArrays(mesh, MeshArraySet::kDerived);
    DiscardAnalyses(mesh);
    // What is built from here on is a whole object, not a join, so no joined part may be
    // remembered.
    mesh.joinedVertexCount = 0;
    mesh.joinedFaceCount = 0;

    bool useHeart = effective == ObjectSource::kHeart;
    if (effective == ObjectSource::kTetrahedron) {
        if (builtIns.tetrahedron)
            builtIns.tetrahedron(mesh);
        else
            useHeart = true;
    } else if (effective == ObjectSource::kFile) {
        // `image` cannot be null here: without one, `effective` would have become the heart.
        const ReadStatus status =
            ReadObjectFile(mesh, image->Bytes(), LoadMode::kReplace, result.format);
        result.fromFile = status.Ok();
        // Kept even though the heart then takes the object's place, so that the caller can say why
        // the file is not shown.
        result.failure = status.failure;
        useHeart = !status.Ok();
    }
    if (useHeart) {
        if (builtIns.heart) {
            builtIns.heart(mesh);
        } else {
            // No built-in object bound (a batch tool): an empty object, never a stale one.
            ReleaseMeshArrays(mesh, MeshArraySet::kAll);
            mesh.vertexCount = 0;
            mesh.faceCount = 0;
            AllocateMeshArrays(mesh, MeshArraySet::kAll);
        }
    }

    // Has to follow the last use of `image`, which may point at the current image emptied here. It
    // also runs when the heart or the tetrahedron was asked for.
    KeepUsedImage(images);
    RebuildMeshData(mesh, DerivedArrays::kFresh, progress);
    return result;
}
