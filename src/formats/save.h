#pragma once
// "process save": writes the current object in the chosen format to the current directory
// under a name whose letter advances with every save (objectA.stl, objectB.ply, ...), so
// successive saves do not overwrite each other until the letters come round again.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/block.h"
#include "base/os.h"
#include "base/vecmath.h"

struct Mesh;

// The values of "select save format", in menu order, up to kCount. The formats behind it
// are written only to a named file (chosen by its extension): they are no value of the
// command, whose values stay as they were.
enum class SaveFormat : uint8_t {
    k3ds,
    kStl,
    kPly,
    kAsc,
    kChunks,
    kWav,
    kMod,
    kCount,
    kObj = kCount,
    kAllCount
};

// The letter of the next save: "A" at start-up, then "B" and on to "Y", then "A" again
// (25 letters; "Z" is never used). One letter serves every format.
struct SaveLetter {
    char letter = 'A';
};

// The name the save takes: "object" (or "chunks", "soundd") + letter + extension.
std::string SaveFileName(SaveFormat format, char letter);

struct SaveResult {
    std::string fileName;
    os::FileStatus status = os::FileStatus::kOk;
    std::string text;  // for the status line: "Saved objectA.stl" or why it was not saved
    bool Ok() const { return status == os::FileStatus::kOk; }
};

// What a save writes: the object, and its vertices as they are seen (rotated, zoomed and
// placed in the view: x and y in pixels), which the 3DS file holds instead of object
// coordinates. The caller computes `seen` at save time; a frame's screenVertices are only
// valid after a frame was drawn since the last change.
struct SaveSource {
    const Mesh& mesh;
    std::span<const Vec3> seen;  // vertexCount entries (only the 3DS file reads them)
};

// Builds the file name from the letter, advances the letter, builds the file in memory and
// writes it in one piece with os::WriteWholeFile (temporary name, then rename), into
// `directory` ("" for the current one). The 3DS file holds the seen vertices; the others
// hold object coordinates. The sound formats are written by the sound export and are
// refused here, and so is a 3DS file without the seen vertices. A failed write is reported
// in the result; the letter has advanced all the same.
SaveResult ProcessSave(SaveLetter& saveLetter, SaveFormat format, const SaveSource& source,
                       const std::string& directory = "");

// The format a path asks for by its extension (".ply", ".STL": letters in either case), for
// saving to a named file; false for any other ending. Only the formats that hold the object
// itself are chosen by name: the chunk file and the sound files are not.
bool SaveFormatOfPath(SaveFormat& format, std::string_view path);
// Those extensions, for a message: ".3ds, .stl, .ply, .asc, .obj".
std::string ExtensionsChosenByName();

// Writes the object to `path` in `format` as ProcessSave writes its files (built in memory,
// then a temporary name and a rename), without touching the save letter. The result's
// fileName is `path`; nothing is written when the object cannot be written in that format.
SaveResult SaveToPath(const std::string& path, SaveFormat format, const SaveSource& source);

// Builds the bytes one format would write (no file); returns the length, 0 when the object
// cannot be written in that format.
size_t FormatMeshFile(Block<uint8_t>& out, SaveFormat format, const SaveSource& source);
