// The POSIX side of the operating-system services of base/os.h.
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

#include "base/os.h"

namespace os {

// Returns zero-filled, page-aligned memory straight from the kernel, or null on failure. Pages get
// physical memory only when first touched, so a large mapping costs little until it is used.
void* MapPages(size_t bytes)
{
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return nullptr;
    // Fewer, larger page faults on first touch; harmless where transparent huge pages are off.
    madvise(p, bytes, MADV_HUGEPAGE);
    return p;
}

// Needs the size as well as the address, since munmap keeps no record of a mapping's length: pass
// the same `bytes` that MapPages was given.
void UnmapPages(void* start, size_t bytes) { munmap(start, bytes); }

// Counts the processors this process may run on, not those installed: pinned to 2 of 16, it
// returns 2. The result is at least 1, so callers can divide by it.
int32_t ProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0)
            return count;
    }
    // Reached when the affinity call fails, as it does when the machine has more processors than
    // cpu_set_t can hold. hardware_concurrency may itself answer 0 for unknown.
    const unsigned hw = std::thread::hardware_concurrency();
    return hw ? int32_t(hw) : 1;
}

// 0 means the amount is unknown, not that there is none.
uint64_t PhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageBytes = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageBytes <= 0)
        return 0;
    return uint64_t(pages) * uint64_t(pageBytes);
}

const char* FileStatusText(FileStatus status)
{
    switch (status) {
    case FileStatus::kOk: return "ok";
    case FileStatus::kNotFound: return "file not found";
    case FileStatus::kUnreadable: return "file cannot be read";
    case FileStatus::kTooLarge: return "file too large";
    case FileStatus::kNotWritten: return "file cannot be written";
    }
    return "file error";
}

namespace {
// Closes the descriptor on every way out of a scope; a negative one, from a failed open, is left
// alone. Don't copy it: each copy would close the same descriptor.
struct Fd {
    int fd;
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
};
}  // namespace

// `out` is replaced only on success, while `size` is 0 after any failure. An empty file is a
// success with size 0.
FileStatus ReadWholeFile(const std::string& path, Block<uint8_t>& out, size_t& size,
                         size_t maxBytes)
{
    size = 0;
    Fd file{open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        return errno == ENOENT ? FileStatus::kNotFound : FileStatus::kUnreadable;
    struct stat st;
    // Opening a directory read-only succeeds, so it has to be turned away here. For pipes and
    // devices st_size says nothing about how much there is to read.
    if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode))
        return FileStatus::kUnreadable;
    if (uint64_t(st.st_size) > maxBytes)
        return FileStatus::kTooLarge;
    const size_t expected = size_t(st.st_size);
    Block<uint8_t> data(expected, BlockFill::kAny);
    size_t done = 0;
    // One read may deliver less than asked: if 4096 of 10000 bytes arrive, the next call asks for
    // 5904 at offset 4096. Bytes appended after the fstat are not read.
    while (done < expected) {
        const ssize_t n = read(file.fd, data.data() + done, expected - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return FileStatus::kUnreadable;  // shrank while being read, or an I/O error
        done += size_t(n);
    }
    out = std::move(data);
    size = done;
    return FileStatus::kOk;
}

FileStatus WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes)
{
    // Written beside the target so that both are on one file system, where rename replaces the old
    // file in a single step. Until then a failure leaves the old contents untouched.
    const std::string temporary = path + ".part";
    {
        Fd file{open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
        if (file.fd < 0)
            return FileStatus::kNotWritten;
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(file.fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                unlink(temporary.c_str());
                return FileStatus::kNotWritten;
            }
            done += size_t(n);
        }
        // Flushed before the rename; otherwise a crash could leave the final name on a file whose
        // data never reached the disk.
        if (fsync(file.fd) != 0) {
            unlink(temporary.c_str());
            return FileStatus::kNotWritten;
        }
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return FileStatus::kNotWritten;
    }
    return FileStatus::kOk;
}

// Symbolic links are followed, so a dangling link counts as missing, as does a path whose status
// cannot be read.
PathKind KindOfPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status))
        return PathKind::kMissing;
    if (std::filesystem::is_directory(status))
        return PathKind::kDirectory;
    return std::filesystem::is_regular_file(status) ? PathKind::kFile : PathKind::kOther;
}

std::string WorkingDirectory()
{
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    return error ? std::string("/") : here.string();
}

// Resolves links in the part of the path that exists and tidies the rest by text alone, so a file
// yet to be created works too. On an error the path comes back unchanged.
std::string NormalPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path normal = std::filesystem::weakly_canonical(path, error);
    return error ? path : normal.string();
}

// Entries come in whatever order the file system gives, without "." and "..".
bool ListDirectory(const std::string& path, std::vector<DirectoryEntry>& entries)
{
    entries.clear();
    std::error_code error;
    std::filesystem::directory_iterator it(
        path, std::filesystem::directory_options::skip_permission_denied, error);
    if (error)
        return false;
    for (; !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        // Kept apart from `error`, which ends the loop: an entry whose type cannot be read is
        // still listed, as a non-directory.
        std::error_code statError;
        const bool directory = it->is_directory(statError);
        entries.push_back({it->path().filename().string(), directory});
    }
    return true;
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

// Counts from an arbitrary start and ignores changes to the system clock, so only differences
// between two calls mean anything.
uint64_t MonotonicMicros()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void SleepMillis(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace os
