#include "net/serialize/FixedString64Bytes.h"

#include <algorithm>

namespace ta::net {
namespace {

// Byte count of the character that starts at text[at]. A stray continuation byte, an invalid
// lead, or a lead without all its continuation bytes counts as one byte: the cut must still
// advance, and a broken sequence must not swallow the start of the character after it, or
// the cut could land inside that one. What a bad text holds past the limit is not ours to repair.
std::size_t Utf8CharBytes(std::string_view text, std::size_t at) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    std::size_t n = 1;
    if ((lead & 0xE0) == 0xC0) {
        n = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4;
    }
    if (at + n > text.size()) return 1;
    for (std::size_t i = 1; i < n; ++i) {
        if ((static_cast<std::uint8_t>(text[at + i]) & 0xC0) != 0x80) return 1;
    }
    return n;
}

}  // namespace

FixedString64Bytes::FixedString64Bytes(std::string_view text) {
    std::size_t used = 0;
    while (used < text.size()) {
        const std::size_t next = used + Utf8CharBytes(text, used);
        if (next > kMaxTextBytes) break;
        used = next;
    }
    std::copy_n(text.begin(), used, storage_.begin());
    length_ = static_cast<std::uint16_t>(used);
}

std::optional<FixedString64Bytes> FixedString64Bytes::FromWire(
    std::uint16_t length, std::span<const std::uint8_t, kStorageBytes> storage) {
    if (length > kMaxTextBytes) return std::nullopt;
    FixedString64Bytes s;
    std::copy_n(storage.begin(), length, s.storage_.begin());
    s.length_ = length;
    return s;
}

std::string_view FixedString64Bytes::View() const {
    return {reinterpret_cast<const char*>(storage_.data()), length_};
}

}  // namespace ta::net
