#include "net/serialize/FixedString64Bytes.h"

#include <algorithm>

namespace ta::net {
namespace {

// Byte count of the character that starts with this byte. A stray continuation byte or an
// invalid lead counts as one byte: the cut must still advance, and what a bad text holds
// past the limit is not ours to repair.
std::size_t Utf8CharBytes(std::uint8_t lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

}  // namespace

FixedString64Bytes::FixedString64Bytes(std::string_view text) {
    std::size_t used = 0;
    while (used < text.size()) {
        const std::size_t next =
            std::min(text.size(), used + Utf8CharBytes(static_cast<std::uint8_t>(text[used])));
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
