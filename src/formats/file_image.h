#pragma once
// The bytes of the last file read, kept after the load so that several commands can later
// rebuild the object from them without asking again; and the open-file step that fills it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/block.h"
#include "base/os.h"
#include "base/platform.h"

struct FileImage {
    Block<uint8_t> bytes;  // `size` bytes, then the block's zeroed padding
    size_t size = 0;
    bool present = false;
    std::span<const uint8_t> Bytes() const { return {bytes.data(), size}; }
};

// The object images: `current` holds a file read since the last load; `previous` the image
// the last load used. LoadObject takes `current` when there is one, else `previous`, and
// afterwards keeps the image it used as `previous`. The App owns one; texture pictures have
// their own FileImage.
struct FileImages {
    FileImage current;
    FileImage previous;
};

// The dialog filter lists, in the order the dialog shows them.
inline constexpr FileFilter kObjectFileFilters[] = {
    {"3d Studio objects (*.3ds)", "*.3ds"},
    {"3d Studio objects (*.asc)", "*.asc"},
    {"Stanford binary objects (*.ply)", "*.ply"},
    {"md2 objects (*.md2)", "*.md2"},
    {"lwo objects (*.lwo)", "*.lwo"},
    {"stl objects (*.stl)", "*.stl"},
    {"obj objects (*.obj)", "*.obj"},
    {"All files (*.*)", "*.*"},
};
inline constexpr FileFilter kPictureFileFilters[] = {
    {"bmp file (*.bmp)", "*.bmp"},
    {"raw file 512X512 (*.raw)", "*.raw"},
    {"All files (*.*)", "*.*"},
};

// The message shown when a chosen file cannot be read.
inline constexpr const char* kFileReadErrorText = "File read error. ";

enum class OpenOutcome : uint8_t { kRead, kCancelled, kFailed };

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::kCancelled;
    std::string path;
    os::FileStatus status = os::FileStatus::kOk;
};

// Reads the whole file at `path` into `target`. An empty file is refused as unreadable:
// no format describes an object in zero bytes. On failure `target` is left as it was.
OpenResult ReadFileImage(FileImage& target, const std::string& path);

// Shows the open-file dialog with `filters` and reads the chosen file into `target`. A
// cancelled dialog changes nothing. A file that cannot be opened, sized or read (or is
// empty) shows "File read error. " through the platform and leaves `target` as it was, so
// the caller goes on with the image it had.
OpenResult OpenAndReadFile(FileImage& target, Platform& platform,
                           std::span<const FileFilter> filters);

// The reading half of OpenAndReadFile, for a path chosen elsewhere (the App's own dialog):
// no path changes nothing; a file that cannot be read shows "File read error. " through
// the platform and leaves `target` as it was.
OpenResult ReadChosenFile(FileImage& target, const std::optional<std::string>& path,
                          Platform& platform);
