#pragma once
// The operating-system services the core needs, declared here and implemented in
// platform/ (the only code that includes OS headers): pages of memory, the processor
// count, whole-file reading and writing, folders, the clock.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "base/block.h"

namespace os {

// Maps `bytes` (a multiple of 4096) of zero-filled read-write memory; null on failure.
void* MapPages(size_t bytes);
void UnmapPages(void* start, size_t bytes);

// Number of processors this process may run on (at least 1).
int32_t ProcessorCount();

// Bytes of physical memory of the machine; 0 when the system does not say.
uint64_t PhysicalMemoryBytes();

enum class FileStatus : uint8_t { kOk, kNotFound, kUnreadable, kTooLarge, kNotWritten };
// A short text for the status line ("file not found").
const char* FileStatusText(FileStatus status);

// Reads the whole file into `out` (with the block's zeroed padding behind the last byte);
// `size` receives the byte count. Files larger than maxBytes are refused unread.
FileStatus ReadWholeFile(const std::string& path, Block<uint8_t>& out, size_t& size,
                         size_t maxBytes = size_t(1) << 31);

// Writes the bytes to a temporary name beside `path` and renames it over `path`, so a
// failed write never leaves a truncated file where a good one was.
FileStatus WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes);

// Folders, for the open dialog. Paths are strings; joining and splitting them is path
// arithmetic and needs no access.
enum class PathKind : uint8_t { kMissing, kDirectory, kFile, kOther };
PathKind KindOfPath(const std::string& path);
// The working directory, or "/" when it cannot be read.
std::string WorkingDirectory();
// The absolute form of a path, with "." and ".." resolved and the links of its existing
// part followed; the path itself when that fails.
std::string NormalPath(const std::string& path);
struct DirectoryEntry {
    std::string name;  // the bare name
    bool isDirectory;
};
// The entries of a folder in no particular order, without "." and ".."; entries that
// cannot be looked at are left out. False when the folder cannot be read.
bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries);

// Whether the stream is a terminal (a person watching), not a file or a pipe.
bool IsTerminal(std::FILE* stream);

// Microseconds of a monotonic clock.
uint64_t MonotonicMicros();
void SleepMillis(uint32_t ms);

}  // namespace os
