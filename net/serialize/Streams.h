#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "net/serialize/ByteReader.h"
#include "net/serialize/ByteWriter.h"

namespace ta::net {

// One serialise function per message serves writing, reading and measuring:
//
//     template <class Stream, class Self>
//     static bool Serialize(Stream& s, Self& m) { return s.Packed(m.networkId) && s.Bool(m.destroy); }
//
// Self is const on the write and measure paths and mutable on the read path, so the same
// field list cannot drift between encoder and decoder. Each field call returns false when
// the field cannot be written (too long) or read (short, malformed).

template <class T>
concept WireEnum = std::is_enum_v<T> && sizeof(T) == 1;

class WriteStream {
public:
    static constexpr bool kReading = false;
    explicit WriteStream(ByteWriter& w) : w_(w) {}

    bool U8(std::uint8_t v) {
        w_.WriteU8(v);
        return true;
    }
    bool U16(std::uint16_t v) {
        w_.WriteU16(v);
        return true;
    }
    bool U32(std::uint32_t v) {
        w_.WriteU32(v);
        return true;
    }
    bool U64(std::uint64_t v) {
        w_.WriteU64(v);
        return true;
    }
    bool I32(std::int32_t v) {
        w_.WriteI32(v);
        return true;
    }
    bool Bool(bool v) {
        w_.WriteBool(v);
        return true;
    }
    bool Float(float v) {
        w_.WriteFloat(v);
        return true;
    }
    bool Double(double v) {
        w_.WriteDouble(v);
        return true;
    }
    bool Vec3(WireVec3 v) {
        w_.WriteVec3(v);
        return true;
    }
    bool Quat(WireQuat v) {
        w_.WriteQuat(v);
        return true;
    }
    bool Packed(std::uint64_t v) {
        w_.WritePacked(v);
        return true;
    }
    bool PackedSigned(std::int32_t v) {
        w_.WritePackedSigned(v);
        return true;
    }
    bool FixedString(const FixedString64Bytes& v) {
        w_.WriteFixedString(v);
        return true;
    }
    template <WireEnum E>
    bool Enum(E v, E) {
        w_.WriteU8(static_cast<std::uint8_t>(v));
        return true;
    }
    bool Bytes(std::span<const std::uint8_t> v, std::size_t maxBytes) {
        if (v.size() > maxBytes) return false;
        w_.WritePacked(v.size());
        w_.WriteBytes(v);
        return true;
    }
    bool String(const std::string& v, std::size_t maxBytes) {
        if (v.size() > maxBytes) return false;
        w_.WritePacked(v.size());
        w_.WriteBytes({reinterpret_cast<const std::uint8_t*>(v.data()), v.size()});
        return true;
    }

private:
    ByteWriter& w_;
};

class MeasureStream {
public:
    static constexpr bool kReading = false;

    bool U8(std::uint8_t) { return Add(1); }
    bool U16(std::uint16_t) { return Add(2); }
    bool U32(std::uint32_t) { return Add(4); }
    bool U64(std::uint64_t) { return Add(8); }
    bool I32(std::int32_t) { return Add(4); }
    bool Bool(bool) { return Add(1); }
    bool Float(float) { return Add(4); }
    bool Double(double) { return Add(8); }
    bool Vec3(WireVec3) { return Add(12); }
    bool Quat(WireQuat) { return Add(16); }
    bool Packed(std::uint64_t v) { return Add(PackedSize(v)); }
    bool PackedSigned(std::int32_t v) { return Add(PackedSize(ZigZag(v))); }
    bool FixedString(const FixedString64Bytes&) { return Add(FixedString64Bytes::kWireBytes); }
    template <WireEnum E>
    bool Enum(E, E) {
        return Add(1);
    }
    bool Bytes(std::span<const std::uint8_t> v, std::size_t maxBytes) {
        return v.size() <= maxBytes && Add(PackedSize(v.size()) + v.size());
    }
    bool String(const std::string& v, std::size_t maxBytes) {
        return v.size() <= maxBytes && Add(PackedSize(v.size()) + v.size());
    }

    std::size_t Size() const { return size_; }

private:
    bool Add(std::size_t n) {
        size_ += n;
        return true;
    }
    std::size_t size_ = 0;
};

class ReadStream {
public:
    static constexpr bool kReading = true;
    explicit ReadStream(ByteReader& r) : r_(r) {}

    bool U8(std::uint8_t& v) { return r_.ReadU8(v); }
    bool U16(std::uint16_t& v) { return r_.ReadU16(v); }
    bool U32(std::uint32_t& v) { return r_.ReadU32(v); }
    bool U64(std::uint64_t& v) { return r_.ReadU64(v); }
    bool I32(std::int32_t& v) { return r_.ReadI32(v); }
    bool Bool(bool& v) { return r_.ReadBool(v); }
    bool Float(float& v) { return r_.ReadFloat(v); }
    bool Double(double& v) { return r_.ReadDouble(v); }
    bool Vec3(WireVec3& v) { return r_.ReadVec3(v); }
    bool Quat(WireQuat& v) { return r_.ReadQuat(v); }
    bool Packed(std::uint64_t& v) { return r_.ReadPacked(v); }
    bool PackedSigned(std::int32_t& v);
    bool FixedString(FixedString64Bytes& v) { return r_.ReadFixedString(v); }
    // Values past `last` are not members of the enum.
    template <WireEnum E>
    bool Enum(E& v, E last) {
        std::uint8_t raw;
        if (!r_.ReadU8(raw)) return false;
        if (raw > static_cast<std::uint8_t>(last)) return Invalid();
        v = static_cast<E>(raw);
        return true;
    }
    bool Bytes(std::vector<std::uint8_t>& v, std::size_t maxBytes);
    // In place: a view of the bytes the reader reads, valid as long as they are.
    bool Bytes(std::span<const std::uint8_t>& v, std::size_t maxBytes) { return Length(maxBytes, v); }
    bool String(std::string& v, std::size_t maxBytes);

    ByteReader& Reader() { return r_; }

private:
    bool Invalid() {
        r_.Fail(ReadError::InvalidValue);
        return false;
    }
    // A length prefix that claims more than the limit is malformed; one that claims more
    // than is left is an overflow. Checked before allocating, so a forged length costs nothing.
    bool Length(std::size_t maxBytes, std::span<const std::uint8_t>& out);

    ByteReader& r_;
};

}  // namespace ta::net
