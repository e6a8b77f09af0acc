/*
 * Builds a message by appending encoded fields to one growing byte vector. Fixed-width values go
 * out byte by byte, lowest first, so the result does not depend on the machine's byte order, and
 * floating-point values are written as their raw bits. Packed integers carry their own length,
 * which PackedSize works out.
 */
#include "net/serialize/ByteWriter.h"

#include <bit>
#include <utility>

namespace ta::net {
namespace {

constexpr std::uint64_t kPackedLongForm = std::uint64_t{1} << 60;
constexpr std::uint8_t kPackedLongTag = 9;

}  // namespace

std::size_t PackedSize(std::uint64_t v) {
    if (v >= kPackedLongForm) return 9;
    const std::uint64_t w = v << 4;
    // Counts the bytes up to the highest set bit once the four length bits are included: 15
    // becomes 240 and fits in 1 byte, 16 becomes 256 and needs 2.
    return w == 0 ? 1 : static_cast<std::size_t>((std::bit_width(w) - 1) / 8 + 1);
}

void ByteWriter::WriteU16(std::uint16_t v) {
    WriteU8(static_cast<std::uint8_t>(v));
    WriteU8(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::WriteU32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) WriteU8(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::WriteU64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) WriteU8(static_cast<std::uint8_t>(v >> (8 * i)));
}

void ByteWriter::WriteFloat(float v) {
    WriteU32(std::bit_cast<std::uint32_t>(v));
}

void ByteWriter::WriteDouble(double v) {
    WriteU64(std::bit_cast<std::uint64_t>(v));
}

void ByteWriter::WriteVec3(WireVec3 v) {
    WriteFloat(v.x);
    WriteFloat(v.y);
    WriteFloat(v.z);
}

void ByteWriter::WriteQuat(WireQuat v) {
    WriteFloat(v.x);
    WriteFloat(v.y);
    WriteFloat(v.z);
    WriteFloat(v.w);
}

void ByteWriter::WritePacked(std::uint64_t v) {
    if (v >= kPackedLongForm) {
        WriteU8(kPackedLongTag);
        WriteU64(v);
        return;
    }
    const std::size_t n = PackedSize(v);
    // The shift loses nothing because v is below 2^60, and it leaves four zero bits that hold n,
    // at most 8.
    const std::uint64_t field = (v << 4) | n;
    for (std::size_t i = 0; i < n; ++i) WriteU8(static_cast<std::uint8_t>(field >> (8 * i)));
}

void ByteWriter::WritePackedSigned(std::int64_t v) {
    WritePacked(ZigZag(v));
}

void ByteWriter::WriteFixedString(const FixedString64Bytes& s) {
    WriteU16(s.Length());
    WriteBytes(s.Storage());
}

void ByteWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void ByteWriter::Truncate(std::size_t size) {
    // A size beyond the current end is ignored, so this never pads with zeros.
    if (size < bytes_.size()) bytes_.resize(size);
}

std::vector<std::uint8_t> ByteWriter::Release() {
    // Leaves the writer empty and ready for another message.
    return std::exchange(bytes_, {});
}

}  // namespace ta::net
