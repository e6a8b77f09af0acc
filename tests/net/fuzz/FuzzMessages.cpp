// libFuzzer entry: any bytes as a received packet.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "net/serialize/FixedString64Bytes.h"
#include "net/wire/MessageCodec.h"

namespace {

// Anything that decodes must re-encode, be measured exactly, and come back as the same
// canonical bytes: otherwise encoder and decoder disagree about a field.
void CheckDecoder(std::span<const std::uint8_t> packet) {
    using namespace ta::net;
    Message m;
    if (DecodeMessage(packet, m) != DecodeError::None) return;
    ByteWriter first;
    if (!EncodeMessage(m, first)) __builtin_trap();
    if (MessageSize(m) != first.Size()) __builtin_trap();
    Message again;
    if (DecodeMessage(first.Bytes(), again) != DecodeError::None) __builtin_trap();
    ByteWriter second;
    if (!EncodeMessage(again, second)) __builtin_trap();
    if (!std::equal(first.Bytes().begin(), first.Bytes().end(), second.Bytes().begin(),
                    second.Bytes().end())) {
        __builtin_trap();
    }
}

// The same bytes as a player's name: the text is kept whole when it fits, and otherwise cut
// to a prefix of at most 61 bytes that wastes less than one character (4 bytes) of room.
void CheckFixedText(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t kMax = ta::net::FixedString64Bytes::kMaxTextBytes;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const ta::net::FixedString64Bytes s(text);
    if (s.Length() > kMax) __builtin_trap();
    if (text.substr(0, s.Length()) != s.View()) __builtin_trap();
    if (text.size() <= kMax && s.Length() != text.size()) __builtin_trap();
    if (text.size() > kMax && s.Length() + 3 < kMax) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    CheckDecoder(bytes);
    CheckFixedText(bytes);
    return 0;
}
