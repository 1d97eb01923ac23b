#pragma once
// Loading an object from a file image: the format is recognised by the first bytes, not by
// the file name; the reader pair of that format counts and then reads; the new object
// replaces the current one or is joined to it. When there is no usable file the built-in
// heart stands in, so that there is always an object to show.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "base/progress.h"
#include "formats/file_image.h"
#include "formats/mesh_reader.h"

struct Mesh;

enum class MeshFormat : uint8_t {
    k3ds,
    kPly,
    kAsc,
    kLwo,
    kMd2,
    kStl,
    kObj,
    kCount,
    kUnknown = kCount
};

// The signatures, tested in this order: a binary STL by its size (84 + 50 x the count at
// byte 80: its header is free text and may begin with any of the tags below), "MM" 3DS,
// "pl" PLY, "Am" ASC, then "FORM" LWO and "IDP2" MD2, which need all four bytes, a text STL
// ("solid"), and last OBJ by its first statement (IsObj in formats/obj.h).
MeshFormat RecogniseFormat(std::span<const uint8_t> file);
const char* MeshFormatName(MeshFormat format);  // "3DS", "PLY", ...
ReaderPair ReaderFor(MeshFormat format);        // format must be known

enum class LoadMode : uint8_t {
    kReplace,  // the new object replaces the current one
    kJoin,     // the new object is added to the current one
};

// The value of "set current object".
enum class ObjectSource : uint8_t { kFile, kHeart, kTetrahedron };

// The built-in objects, bound by the caller to the modelling tools. Each replaces the mesh
// with its object, arrays allocated and counts set, ready for RebuildMeshData with
// DerivedArrays::kFresh. Without a tetrahedron the heart stands in; without a heart the object is
// left empty.
struct BuiltInObjects {
    std::function<void(Mesh&)> heart;
    std::function<void(Mesh&)> tetrahedron;
};

struct LoadResult {
    MeshFormat format = MeshFormat::kUnknown;
    bool fromFile = false;          // the object (or the joined part) came from the file
    const char* failure = nullptr;  // why a file could not be used; null when it was or
                                    // when none was asked for
    bool objectKept = false;        // a join that had nothing usable to add: the mesh,
                                    // its analyses and the kept image are untouched
};

// Reads the object in `file` into the mesh without any fallback: recognise, count, then in
// replace mode release every array, allocate for the counts and read; in join mode grow the
// arrays through JoinMesh. Does not rebuild. On failure in join mode the mesh is as it was;
// in replace mode its arrays are allocated for the counts but hold no usable object (the
// caller replaces it).
ReadStatus ReadObjectFile(Mesh& mesh, std::span<const uint8_t> file, LoadMode mode,
                          MeshFormat& format);

// The command-line modes' load: reads the named file, recognises and reads it as the
// viewer does, and rebuilds the mesh. No heart stands in: on failure the reason is
// returned ("file cannot be read or is empty", the file system's or the reader's text)
// and the mesh holds no usable object.
ReadStatus LoadObjectFile(Mesh& mesh, const std::string& path, Progress& progress);

// The whole load: takes the current file image (else the previous one), releases the
// derived arrays (unless the tetrahedron is asked for), discards the analyses and the
// joined counts, then builds the object the source names: the file (falling back to the
// heart when there is no image or it cannot be used), the heart, or the tetrahedron.
// Keeps the image it used as the previous one and ends with RebuildMeshData. The caller
// resets the sketch state, the current chunk, and redraws the statistics and the menu.
// A join of the file (source kFile, mode kJoin) that has no image or cannot use it
// changes nothing but drops the unusable image, and says so with objectKept (and the
// reason in failure when there was a file).
LoadResult LoadObject(Mesh& mesh, FileImages& images, LoadMode mode, ObjectSource source,
                      const BuiltInObjects& builtIns, Progress& progress);
