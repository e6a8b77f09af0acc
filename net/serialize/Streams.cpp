/*
 * Reads the fields that need a bound checked, and assigns the message field only after every check
 * has passed, so a failed read leaves it as it was.
 */
#include "net/serialize/Streams.h"

#include <limits>

namespace ta::net {

bool ReadStream::PackedSigned(std::int32_t& v) {
    std::int64_t wide;
    if (!r_.ReadPackedSigned(wide)) return false;
    // The reader yields 64 bits: 2147483648 is refused here, where the cast would wrap it to
    // -2147483648.
    if (wide < std::numeric_limits<std::int32_t>::min() || wide > std::numeric_limits<std::int32_t>::max()) {
        return Invalid();
    }
    v = static_cast<std::int32_t>(wide);
    return true;
}

bool ReadStream::Length(std::size_t maxBytes, std::span<const std::uint8_t>& out) {
    std::uint64_t n;
    if (!r_.ReadPacked(n)) return false;
    if (n > maxBytes) return Invalid();
    // n is at most maxBytes here, so the cast to size_t loses nothing.
    return r_.ReadView(static_cast<std::size_t>(n), out);
}

bool ReadStream::Bytes(std::vector<std::uint8_t>& v, std::size_t maxBytes) {
    std::span<const std::uint8_t> b;
    if (!Length(maxBytes, b)) return false;
    v.assign(b.begin(), b.end());
    return true;
}

bool ReadStream::String(std::string& v, std::size_t maxBytes) {
    std::span<const std::uint8_t> b;
    if (!Length(maxBytes, b)) return false;
    v.assign(reinterpret_cast<const char*>(b.data()), b.size());
    return true;
}

}  // namespace ta::net
