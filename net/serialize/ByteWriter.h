#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/serialize/FixedString64Bytes.h"
#include "net/serialize/WireVec3.h"

namespace ta::net {

// Bytes of the packed unsigned integer that holds v (1 to 9).
std::size_t PackedSize(std::uint64_t v);

// Appends values in the wire's encodings: little-endian, no padding between fields.
class ByteWriter {
public:
    ByteWriter() = default;

    void WriteU8(std::uint8_t v) { bytes_.push_back(v); }
    void WriteU16(std::uint16_t v) { WriteLittleEndian(v, 2); }
    void WriteU32(std::uint32_t v) { WriteLittleEndian(v, 4); }
    void WriteU64(std::uint64_t v) { WriteLittleEndian(v, 8); }
    void WriteI32(std::int32_t v) { WriteU32(static_cast<std::uint32_t>(v)); }
    void WriteI64(std::int64_t v) { WriteU64(static_cast<std::uint64_t>(v)); }
    void WriteBool(bool v) { WriteU8(v ? 1 : 0); }
    void WriteFloat(float v) { WriteU32(std::bit_cast<std::uint32_t>(v)); }
    void WriteDouble(double v) { WriteU64(std::bit_cast<std::uint64_t>(v)); }
    void WriteVec3(WireVec3 v);
    void WriteQuat(WireQuat v);
    // Values below 2^60 take 1 to 8 bytes: (v << 4) + n in its n lowest bytes; larger
    // values take the byte 9 followed by 8 bytes of v.
    void WritePacked(std::uint64_t v);
    // Zig-zag mapping first, so that small negative numbers stay small.
    void WritePackedSigned(std::int64_t v);
    void WriteFixedString(const FixedString64Bytes& s);
    void WriteBytes(std::span<const std::uint8_t> bytes);

    std::span<const std::uint8_t> Bytes() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }
    // Drops everything written after the given size; an encoder that fails half-way undoes its work.
    void Truncate(std::size_t size);
    void Clear() { bytes_.clear(); }
    std::vector<std::uint8_t> Release();

private:
    // Room for n more bytes at the end.
    std::uint8_t* Grow(std::size_t n) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + n);
        return bytes_.data() + at;
    }
    void WriteLittleEndian(std::uint64_t v, std::size_t n) {
        std::uint8_t* out = Grow(n);
        for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }

    std::vector<std::uint8_t> bytes_;
};

constexpr std::uint64_t ZigZag(std::int64_t v) {
    return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
constexpr std::int64_t UnZigZag(std::uint64_t v) {
    return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1);
}

}  // namespace ta::net
