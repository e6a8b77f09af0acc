#pragma once
#include <concepts>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Math.h"
#include "net/serialize/ByteReader.h"
#include "net/serialize/ByteWriter.h"
#include "net/serialize/FixedString64Bytes.h"

namespace ta::net {

// How one value travels in a remote call's payload or as a networked variable: written in the
// wire's encodings, read back strictly. Types without a serializer do not compile as call fields
// or variables. A serializer may name its encoding with `static constexpr std::string_view
// kWireName`: the protocol hash covers that name, so builds that encode a field differently
// refuse each other (see WireTypeName).
template <class T>
struct NetworkSerializer;

// Plain values whose bytes are their value (no padding, no float: two equal values have equal
// bytes) travel as those bytes. Every platform we build for is little-endian, so this is the
// wire's byte order too. Other types, structs with padding or floats among them, need a
// specialization of their own.
template <class T>
    requires std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T> &&
             (!std::is_pointer_v<T>)
struct NetworkSerializer<T> {
    static void Write(ByteWriter& w, const T& v) {
        w.WriteBytes({reinterpret_cast<const std::uint8_t*>(&v), sizeof(T)});
    }
    static bool Read(ByteReader& r, T& v) {
        std::span<const std::uint8_t> bytes;
        if (!r.ReadView(sizeof(T), bytes)) return false;
        std::memcpy(&v, bytes.data(), sizeof(T));
        return true;
    }
};

template <>
struct NetworkSerializer<bool> {
    static constexpr std::string_view kWireName = "bool";
    static void Write(ByteWriter& w, bool v) { w.WriteBool(v); }
    static bool Read(ByteReader& r, bool& v) { return r.ReadBool(v); }
};

template <>
struct NetworkSerializer<std::int32_t> {
    static constexpr std::string_view kWireName = "i32";
    static void Write(ByteWriter& w, std::int32_t v) { w.WriteI32(v); }
    static bool Read(ByteReader& r, std::int32_t& v) { return r.ReadI32(v); }
};

template <>
struct NetworkSerializer<std::uint32_t> {
    static constexpr std::string_view kWireName = "u32";
    static void Write(ByteWriter& w, std::uint32_t v) { w.WriteU32(v); }
    static bool Read(ByteReader& r, std::uint32_t& v) { return r.ReadU32(v); }
};

// Client ids are the 64-bit values of the match protocol: packed, 1 to 9 bytes.
template <>
struct NetworkSerializer<std::uint64_t> {
    static constexpr std::string_view kWireName = "packed u64";
    static void Write(ByteWriter& w, std::uint64_t v) { w.WritePacked(v); }
    static bool Read(ByteReader& r, std::uint64_t& v) { return r.ReadPacked(v); }
};

template <>
struct NetworkSerializer<float> {
    static constexpr std::string_view kWireName = "f32";
    static void Write(ByteWriter& w, float v) { w.WriteFloat(v); }
    static bool Read(ByteReader& r, float& v) { return r.ReadFloat(v); }
};

template <>
struct NetworkSerializer<double> {
    static constexpr std::string_view kWireName = "f64";
    static void Write(ByteWriter& w, double v) { w.WriteDouble(v); }
    static bool Read(ByteReader& r, double& v) { return r.ReadDouble(v); }
};

template <>
struct NetworkSerializer<Vector2> {
    static constexpr std::string_view kWireName = "vec2";
    static void Write(ByteWriter& w, const Vector2& v) {
        w.WriteFloat(v.x);
        w.WriteFloat(v.y);
    }
    static bool Read(ByteReader& r, Vector2& v) { return r.ReadFloat(v.x) && r.ReadFloat(v.y); }
};

template <>
struct NetworkSerializer<Vector3> {
    static constexpr std::string_view kWireName = "vec3";
    static void Write(ByteWriter& w, const Vector3& v) { w.WriteVec3({v.x, v.y, v.z}); }
    static bool Read(ByteReader& r, Vector3& v) {
        WireVec3 w;
        if (!r.ReadVec3(w)) return false;
        v = {w.x, w.y, w.z};
        return true;
    }
};

template <>
struct NetworkSerializer<Quaternion> {
    static constexpr std::string_view kWireName = "quat";
    static void Write(ByteWriter& w, const Quaternion& q) { w.WriteQuat({q.x, q.y, q.z, q.w}); }
    static bool Read(ByteReader& r, Quaternion& q) {
        WireQuat w;
        if (!r.ReadQuat(w)) return false;
        q = {w.x, w.y, w.z, w.w};
        return true;
    }
};

template <>
struct NetworkSerializer<FixedString64Bytes> {
    static constexpr std::string_view kWireName = "fixed string 64";
    static void Write(ByteWriter& w, const FixedString64Bytes& v) { w.WriteFixedString(v); }
    static bool Read(ByteReader& r, FixedString64Bytes& v) { return r.ReadFixedString(v); }
};

template <class T>
concept NetworkSerializable = requires(ByteWriter& w, ByteReader& r, const T& in, T& out) {
    NetworkSerializer<T>::Write(w, in);
    { NetworkSerializer<T>::Read(r, out) } -> std::same_as<bool>;
};

// The name of T's encoding that the protocol hash covers: the serializer's kWireName, else (plain
// values sent as their bytes) "bytes" and the size, the same from every compiler.
template <class T>
std::string WireTypeName() {
    if constexpr (requires { NetworkSerializer<T>::kWireName; }) {
        return std::string(NetworkSerializer<T>::kWireName);
    } else {
        return "bytes " + std::to_string(sizeof(T));
    }
}

// Equality for "writing the value already held does nothing": == where the type has one,
// the bytes otherwise (those types have no padding).
template <class T>
bool SameNetworkValue(const T& a, const T& b) {
    if constexpr (std::equality_comparable<T>) {
        return a == b;
    } else {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
}

}  // namespace ta::net
