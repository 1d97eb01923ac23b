#pragma once
// A cursor over the bytes of a file image that never reads outside them. Every read is
// checked against the end; the first failed read latches `Ok()` false and every later read
// returns zero, so a reader can read a whole record and test once.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    bool Ok() const { return ok_; }
    size_t Position() const { return pos_; }
    size_t Size() const { return bytes_.size(); }
    size_t Remaining() const { return bytes_.size() - pos_; }
    // True when `count` records of `recordBytes` each remain; overflow-safe.
    bool Has(uint64_t count, uint64_t recordBytes) const
    {
        return recordBytes == 0 || count <= Remaining() / recordBytes;
    }

    // Moves to an absolute offset; an offset past the end fails.
    void Seek(uint64_t offset)
    {
        if (offset > bytes_.size())
            Fail();
        else
            pos_ = size_t(offset);
    }
    void Skip(uint64_t count)
    {
        if (count > Remaining())
            Fail();
        else
            pos_ += size_t(count);
    }

    uint8_t U8() { return uint8_t(Read<1>()); }
    uint16_t U16() { return uint16_t(Read<2>()); }
    uint32_t U32() { return uint32_t(Read<4>()); }
    int32_t I32() { return int32_t(U32()); }
    float F32() { return std::bit_cast<float>(U32()); }
    uint16_t U16Be() { return uint16_t(ReadBe<2>()); }
    uint32_t U32Be() { return uint32_t(ReadBe<4>()); }
    int16_t I16Be() { return int16_t(U16Be()); }
    float F32Be() { return std::bit_cast<float>(U32Be()); }

    // The bytes at the cursor equal `tag` (the cursor does not move).
    bool At(std::string_view tag) const
    {
        return tag.size() <= Remaining() &&
               std::memcmp(bytes_.data() + pos_, tag.data(), tag.size()) == 0;
    }
    // `count` bytes from the cursor, then the cursor moves past them; empty on failure.
    std::span<const uint8_t> Bytes(uint64_t count)
    {
        if (count > Remaining()) {
            Fail();
            return {};
        }
        const std::span<const uint8_t> out = bytes_.subspan(pos_, size_t(count));
        pos_ += size_t(count);
        return out;
    }
    void Fail()
    {
        ok_ = false;
        pos_ = bytes_.size();
    }

private:
    // Little-endian: the first byte is the least significant.
    template <int N>
    uint64_t Read()
    {
        if (Remaining() < N) {
            Fail();
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < N; ++i)
            v |= uint64_t(bytes_[pos_ + i]) << (8 * i);
        pos_ += N;
        return v;
    }
    template <int N>
    uint64_t ReadBe()
    {
        if (Remaining() < N) {
            Fail();
            return 0;
        }
        uint64_t v = 0;
        for (int i = 0; i < N; ++i)
            v = (v << 8) | bytes_[pos_ + i];
        pos_ += N;
        return v;
    }

    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Little-endian stores into an output buffer the caller sized; no bounds are checked here.
inline uint8_t* PutU16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    return p + 2;
}
inline uint8_t* PutU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
    return p + 4;
}
inline uint8_t* PutF32(uint8_t* p, float v) { return PutU32(p, std::bit_cast<uint32_t>(v)); }
inline uint8_t* PutText(uint8_t* p, std::string_view text)
{
    std::memcpy(p, text.data(), text.size());
    return p + text.size();
}
