/*
 * Decodes little-endian fields from a borrowed span of bytes, with each read bounded and the first
 * error kept. The typed reads all draw their bytes through Take, which checks the error state and
 * the remaining length before it advances the position; wider types are built on the unsigned
 * reads. Once error_ is set, Take refuses everything, so callers can chain reads and look at the
 * result once.
 */
#include "net/serialize/ByteReader.h"

#include <bit>

#include "net/serialize/ByteWriter.h"

namespace ta::net {

const char* ReadErrorName(ReadError error) {
    switch (error) {
        case ReadError::None:
            return "none";
        case ReadError::Overflow:
            return "overflow";
        case ReadError::InvalidValue:
            return "invalid value";
    }
    return "unknown";
}

void ByteReader::Fail(ReadError error) {
    // A later error does not replace the first, so Error() names the original cause.
    if (error_ == ReadError::None) error_ = error;
}

bool ByteReader::Take(std::size_t n, std::span<const std::uint8_t>& out) {
    if (!Ok()) return false;
    // Comparing with what is left, rather than adding n to the position, cannot wrap around for a
    // huge n. On failure the position stays put.
    if (n > Remaining()) {
        Fail(ReadError::Overflow);
        return false;
    }
    out = bytes_.subspan(position_, n);
    position_ += n;
    return true;
}

// Only called after Take() has reserved the bytes.
std::uint64_t ByteReader::LittleEndian(std::size_t n) {
    std::uint64_t v = 0;
    // Take has already moved the position past the field, so its first byte lies n back.
    const std::size_t start = position_ - n;
    for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{bytes_[start + i]} << (8 * i);
    return v;
}

bool ByteReader::ReadU8(std::uint8_t& out) {
    std::span<const std::uint8_t> b;
    if (!Take(1, b)) return false;
    out = b[0];
    return true;
}

bool ByteReader::ReadU16(std::uint16_t& out) {
    std::span<const std::uint8_t> b;
    if (!Take(2, b)) return false;
    out = static_cast<std::uint16_t>(LittleEndian(2));
    return true;
}

bool ByteReader::ReadU32(std::uint32_t& out) {
    std::span<const std::uint8_t> b;
    if (!Take(4, b)) return false;
    out = static_cast<std::uint32_t>(LittleEndian(4));
    return true;
}

bool ByteReader::ReadU64(std::uint64_t& out) {
    std::span<const std::uint8_t> b;
    if (!Take(8, b)) return false;
    out = LittleEndian(8);
    return true;
}

bool ByteReader::ReadI32(std::int32_t& out) {
    std::uint32_t v;
    if (!ReadU32(v)) return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

bool ByteReader::ReadI64(std::int64_t& out) {
    std::uint64_t v;
    if (!ReadU64(v)) return false;
    out = static_cast<std::int64_t>(v);
    return true;
}

bool ByteReader::ReadBool(bool& out) {
    std::uint8_t v;
    if (!ReadU8(v)) return false;
    if (v > 1) {
        Fail(ReadError::InvalidValue);
        return false;
    }
    out = v == 1;
    return true;
}

bool ByteReader::ReadFloat(float& out) {
    std::uint32_t v;
    if (!ReadU32(v)) return false;
    out = std::bit_cast<float>(v);
    return true;
}

bool ByteReader::ReadDouble(double& out) {
    std::uint64_t v;
    if (!ReadU64(v)) return false;
    out = std::bit_cast<double>(v);
    return true;
}

bool ByteReader::ReadVec3(WireVec3& out) {
    // Filled locally first, so a failure at y or z does not leave the caller with half a vector.
    WireVec3 v;
    if (!ReadFloat(v.x) || !ReadFloat(v.y) || !ReadFloat(v.z)) return false;
    out = v;
    return true;
}

bool ByteReader::ReadQuat(WireQuat& out) {
    WireQuat v;
    if (!ReadFloat(v.x) || !ReadFloat(v.y) || !ReadFloat(v.z) || !ReadFloat(v.w)) return false;
    out = v;
    return true;
}

bool ByteReader::ReadPacked(std::uint64_t& out) {
    if (!Ok()) return false;
    if (Remaining() == 0) {
        Fail(ReadError::Overflow);
        return false;
    }
    // The low four bits of the first byte give the length and are read before anything is
    // consumed. For 300 the bytes are C2 12: the length is 2, the whole is 0x12C2, and shifting
    // out the four length bits gives 0x12C, or 300.
    const std::size_t n = bytes_[position_] & 0x0F;
    std::span<const std::uint8_t> b;
    if (n == 9) {
        if (!Take(9, b)) return false;
        // Nine bytes were taken but only the last eight are read, which skips the tag byte.
        out = LittleEndian(8);
        return true;
    }
    if (n == 0 || n > 9) {
        Fail(ReadError::InvalidValue);
        return false;
    }
    if (!Take(n, b)) return false;
    out = LittleEndian(n) >> 4;
    return true;
}

bool ByteReader::ReadPackedSigned(std::int64_t& out) {
    std::uint64_t v;
    if (!ReadPacked(v)) return false;
    out = UnZigZag(v);
    return true;
}

bool ByteReader::ReadFixedString(FixedString64Bytes& out) {
    std::uint16_t length;
    std::span<const std::uint8_t> storage;
    // The storage has a fixed size on the wire, so all of it is consumed however short the string
    // is. FromWire then decides whether length and storage make a valid string.
    if (!ReadU16(length) || !Take(FixedString64Bytes::kStorageBytes, storage)) return false;
    auto s = FixedString64Bytes::FromWire(length, storage.first<FixedString64Bytes::kStorageBytes>());
    if (!s) {
        Fail(ReadError::InvalidValue);
        return false;
    }
    out = *s;
    return true;
}

bool ByteReader::ReadView(std::size_t n, std::span<const std::uint8_t>& out) {
    return Take(n, out);
}

}  // namespace ta::net
