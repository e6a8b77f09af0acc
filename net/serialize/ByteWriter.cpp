/*
 * Encodes values into a growing byte buffer, with a variable-length form for integers. The
 * composite writers build on the fixed-width ones, so field order here is the wire order.
 */
#include "net/serialize/ByteWriter.h"

#include <bit>
#include <cstring>
#include <utility>

namespace ta::net {
namespace {

constexpr std::uint64_t kPackedLongForm = std::uint64_t{1} << 60;
constexpr std::uint8_t kPackedLongTag = 9;

}  // namespace

std::size_t PackedSize(std::uint64_t v) {
    if (v >= kPackedLongForm) return 9;
    const std::uint64_t w = v << 4;
    // The low four bits hold the size: v = 15 gives w = 240 and one byte, v = 16 gives 256 and
    // two.
    return w == 0 ? 1 : static_cast<std::size_t>((std::bit_width(w) - 1) / 8 + 1);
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
    // The size n is 1 to 8, so it cannot be mistaken for the long tag. For v = 16 this writes
    // 0x0102, low byte first.
    WriteLittleEndian((v << 4) | n, n);
}

void ByteWriter::WritePackedSigned(std::int64_t v) {
    WritePacked(ZigZag(v));
}

void ByteWriter::WriteFixedString(const FixedString64Bytes& s) {
    WriteU16(s.Length());
    WriteBytes(s.Storage());
}

void ByteWriter::WriteBytes(std::span<const std::uint8_t> bytes) {
    if (!bytes.empty()) std::memcpy(Grow(bytes.size()), bytes.data(), bytes.size());
}

void ByteWriter::Truncate(std::size_t size) {
    if (size < bytes_.size()) bytes_.resize(size);
}

std::vector<std::uint8_t> ByteWriter::Release() {
    return std::exchange(bytes_, {});
}

}  // namespace ta::net
