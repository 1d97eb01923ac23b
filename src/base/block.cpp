#include "base/block.h"

#include "base/os.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

constexpr size_t kPadding = 64;
constexpr size_t kPageBytes = 4096;
// Blocks from this size up are mapped pages of their own and go through the cache;
// smaller ones come from the C allocator, which keeps its own free lists.
constexpr size_t kLargeBytes = 256 * 1024;
constexpr size_t kCacheSlots = 48;
constexpr size_t kCacheLimitBytes = size_t(1) << 30;

void WriteFatalToStderr(const char* text)
{
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::atomic<FatalTextHandler>& FatalHandlerSlot()
{
    // note: the handler is set once by the platform at start-up and read only on the way
    // out; it is configuration of the process, not program state.
    static std::atomic<FatalTextHandler> slot{&WriteFatalToStderr};
    return slot;
}

// The cache of released large blocks. note: this is the one piece of shared state below
// App. It holds only free memory, never anything the program reads back, exactly like the
// free lists of the system allocator it sits on; workers may allocate, hence the mutex.
struct BlockCache {
    struct Entry {
        void* start = nullptr;
        size_t bytes = 0;
    };
    std::mutex mutex;
    std::array<Entry, kCacheSlots> entries{};
    size_t heldBytes = 0;
    std::atomic<size_t> freshBytes{0};  // bytes ever mapped fresh (each costs page faults)

    // Takes the smallest cached block of at least `bytes` and at most 4 x bytes (a larger
    // one would pin memory the request does not need).
    void* Take(size_t bytes, size_t& capacity)
    {
        std::lock_guard lock(mutex);
        Entry* best = nullptr;
        for (Entry& e : entries)
            if (e.start && e.bytes >= bytes && e.bytes / 4 <= bytes &&
                (!best || e.bytes < best->bytes))
                best = &e;
        if (!best)
            return nullptr;
        capacity = best->bytes;
        heldBytes -= best->bytes;
        return std::exchange(best->start, nullptr);
    }

    // Keeps the block if there is room; otherwise evicts the largest cached block that is
    // not larger than this one, or unmaps this one.
    void Put(void* start, size_t bytes)
    {
        std::unique_lock lock(mutex);
        if (bytes > kCacheLimitBytes) {
            lock.unlock();
            os::UnmapPages(start, bytes);
            return;
        }
        while (heldBytes + bytes > kCacheLimitBytes) {
            Entry* victim = nullptr;
            for (Entry& e : entries)
                if (e.start && (!victim || e.bytes > victim->bytes))
                    victim = &e;
            os::UnmapPages(victim->start, victim->bytes);
            heldBytes -= victim->bytes;
            victim->start = nullptr;
        }
        for (Entry& e : entries) {
            if (!e.start) {
                e = {start, bytes};
                heldBytes += bytes;
                return;
            }
        }
        // Every slot taken: drop the oldest-looking (first) entry in favour of the new one,
        // which is the more likely to be asked for again soon.
        os::UnmapPages(entries[0].start, entries[0].bytes);
        heldBytes -= entries[0].bytes;
        entries[0] = {start, bytes};
        heldBytes += bytes;
    }

    size_t Held()
    {
        std::lock_guard lock(mutex);
        return heldBytes;
    }
};

BlockCache& Cache()
{
    static BlockCache cache;
    return cache;
}

void* MapFresh(size_t bytes)
{
    void* p = os::MapPages(bytes);
    if (!p)
        FatalMemoryStop();
    return p;
}

}  // namespace

void SetFatalTextHandler(FatalTextHandler handler)
{
    FatalHandlerSlot().store(handler ? handler : &WriteFatalToStderr);
}

void FatalMemoryStop()
{
    FatalHandlerSlot().load()("Memory fail.");
    std::_Exit(1);
}

namespace block_service {

void* Allocate(size_t bytes, BlockFill fill, size_t& capacityBytes)
{
    capacityBytes = 0;
    if (bytes == 0)
        return nullptr;
    if (bytes > SIZE_MAX / 2)
        FatalMemoryStop();
    const size_t total = (bytes + kPadding + 63) & ~size_t(63);
    void* start = nullptr;
    size_t capacity = total;
    bool fresh = false;
    if (total >= kLargeBytes) {
        const size_t mapped = (total + kPageBytes - 1) & ~(kPageBytes - 1);
        start = Cache().Take(mapped, capacity);
        if (!start) {
            start = MapFresh(mapped);
            capacity = mapped;
            Cache().freshBytes += mapped;
            fresh = true;  // the system hands out zero pages
        }
    } else {
        start = std::aligned_alloc(64, total);
        if (!start)
            FatalMemoryStop();
    }
    auto* bytesPtr = static_cast<unsigned char*>(start);
    switch (fill) {
    case BlockFill::kZero:
        if (!fresh)
            std::memset(bytesPtr, 0, bytes);
        break;
    case BlockFill::kOnes: std::memset(bytesPtr, 0xFF, bytes); break;
    case BlockFill::kAny: break;
    }
    if (!fresh)
        std::memset(bytesPtr + bytes, 0, total - bytes);
    capacityBytes = capacity;
    return start;
}

void Release(void* start, size_t capacityBytes)
{
    if (!start)
        return;
    if (capacityBytes >= kLargeBytes)
        Cache().Put(start, capacityBytes);
    else
        std::free(start);
}

size_t CachedBytes() { return Cache().Held(); }

size_t FreshBytes() { return Cache().freshBytes.load(); }

}  // namespace block_service
