#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "net/serialize/FixedString64Bytes.h"
#include "net/serialize/WireVec3.h"

namespace ta::net {

enum class ReadError : std::uint8_t {
    None,
    Overflow,      // a field would run past the end of the bytes
    InvalidValue,  // the bytes are there but cannot be this field (bad tag, length, bool)
};

const char* ReadErrorName(ReadError error);

// Reads what ByteWriter writes, over bytes it does not own. Wire input is untrusted: every
// read checks what is left, and the first failure is kept, so a chain of reads can be checked
// once at the end. A failed read leaves its output untouched and every later read fails.
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool ReadU8(std::uint8_t& out);
    bool ReadU16(std::uint16_t& out);
    bool ReadU32(std::uint32_t& out);
    bool ReadU64(std::uint64_t& out);
    bool ReadI32(std::int32_t& out);
    bool ReadI64(std::int64_t& out);
    // Only 0 and 1 are bools; anything else is an invalid value.
    bool ReadBool(bool& out);
    bool ReadFloat(float& out);
    bool ReadDouble(double& out);
    bool ReadVec3(WireVec3& out);
    bool ReadQuat(WireQuat& out);
    bool ReadPacked(std::uint64_t& out);
    bool ReadPackedSigned(std::int64_t& out);
    bool ReadFixedString(FixedString64Bytes& out);
    // A view of the next n bytes, valid as long as the bytes the reader was given.
    bool ReadView(std::size_t n, std::span<const std::uint8_t>& out);

    ReadError Error() const { return error_; }
    bool Ok() const { return error_ == ReadError::None; }
    bool Overflowed() const { return error_ == ReadError::Overflow; }
    std::size_t Position() const { return position_; }
    std::size_t Remaining() const { return bytes_.size() - position_; }
    // Marks the reader failed from outside, for checks that only the caller can make.
    void Fail(ReadError error);

private:
    bool Take(std::size_t n, std::span<const std::uint8_t>& out);
    std::uint64_t LittleEndian(std::size_t n);

    std::span<const std::uint8_t> bytes_;
    std::size_t position_ = 0;
    ReadError error_ = ReadError::None;
};

}  // namespace ta::net
