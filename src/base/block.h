#pragma once
// The owning array type of every large array, and the memory-block service beneath it.
//
// A Block<T> is a move-only, 64-byte aligned array of trivially copyable elements, filled
// with zero bytes (or 0xFF bytes on request) when it is handed out, with at least 64 bytes
// of zeroed room behind its last element so that loops may read it in vector-width groups.
// Allocation failure never returns: it ends the program with "Memory fail." through
// FatalMemoryStop.
//
// Large blocks come straight from the operating system. Their first touch is expensive
// here (about 11 us per 4 KiB page), so released large blocks are kept in a bounded cache
// and handed out again, cleared with a plain fill, instead of being returned at once.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>

enum class BlockFill : uint8_t {
    kZero,  // every byte 0
    kOnes,  // every byte 0xFF (the padding behind the last element stays 0)
    kAny,   // contents unspecified: for scratch space that is written before it is read
};

// Shows "Memory fail." through the installed handler and ends the process with a non-zero
// status. Never returns.
[[noreturn]] void FatalMemoryStop();

// The platform installs how the fatal text is shown (a message box in the window, stderr
// headless). The handler shows the text; the process ends after it returns.
using FatalTextHandler = void (*)(const char* text);
void SetFatalTextHandler(FatalTextHandler handler);

namespace block_service {
// Returns the start of a block of at least `bytes` bytes plus 64 bytes of zeroed padding,
// 64-byte aligned, filled as asked; `capacityBytes` receives its usable size. bytes = 0
// gives a null start and no block.
void* Allocate(size_t bytes, BlockFill fill, size_t& capacityBytes);
// Gives a block back; `capacityBytes` is what Allocate reported. A null start is ignored.
void Release(void* start, size_t capacityBytes);
// Bytes currently held in the cache of released blocks (for benchmarks and tests).
size_t CachedBytes();
// Bytes mapped fresh from the system so far: the benchmarks show how much of an
// operation's time went into first touches.
size_t FreshBytes();
}  // namespace block_service

template <class T>
class Block {
    static_assert(std::is_trivially_copyable_v<T>, "blocks hold plain records only");

public:
    Block() = default;
    explicit Block(size_t count, BlockFill fill = BlockFill::kZero) { Acquire(count, fill); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    Block(Block&& other) noexcept { Steal(other); }
    Block& operator=(Block&& other) noexcept
    {
        if (this != &other) {
            Release();
            Steal(other);
        }
        return *this;
    }
    ~Block() { Release(); }

    // Replaces the contents by `count` freshly filled elements. The old block is released
    // first, so the cache can hand the same memory back without a new page fault.
    void Reset(size_t count, BlockFill fill = BlockFill::kZero)
    {
        Release();
        Acquire(count, fill);
    }
    // Gives the memory back; the block is empty afterwards.
    void Release()
    {
        block_service::Release(data_, capacityBytes_);
        data_ = nullptr;
        count_ = 0;
        capacityBytes_ = 0;
    }

    T* data() { return data_; }
    const T* data() const { return data_; }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }
    std::span<T> span() { return {data_, count_}; }
    std::span<const T> span() const { return {data_, count_}; }
    T& operator[](size_t i)
    {
        assert(i < count_);
        return data_[i];
    }
    const T& operator[](size_t i) const
    {
        assert(i < count_);
        return data_[i];
    }

private:
    void Acquire(size_t count, BlockFill fill)
    {
        if (count > SIZE_MAX / sizeof(T) - 4096)
            FatalMemoryStop();
        size_t capacity = 0;
        data_ = static_cast<T*>(block_service::Allocate(count * sizeof(T), fill, capacity));
        count_ = data_ ? count : 0;
        capacityBytes_ = capacity;
    }
    void Steal(Block& other)
    {
        data_ = std::exchange(other.data_, nullptr);
        count_ = std::exchange(other.count_, 0);
        capacityBytes_ = std::exchange(other.capacityBytes_, 0);
    }

    T* data_ = nullptr;
    size_t count_ = 0;
    size_t capacityBytes_ = 0;
};

// Copies n elements; the regions must not overlap.
template <class T>
void CopyElements(T* dst, const T* src, size_t n)
{
    if (n)
        std::memcpy(dst, src, n * sizeof(T));
}
