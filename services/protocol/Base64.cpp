/*
 * Converts bytes to Base64 text and back. Both encoders share one routine and differ only in
 * alphabet and padding, while decoding looks each character up in a table built at compile time
 * from the standard alphabet. Text from the URL-safe encoder is therefore no general input for the
 * decoder, which refuses '-', '_' and any length that is not a multiple of four.
 */
#include "services/protocol/Base64.h"

#include <array>

namespace ta::services {
namespace {

constexpr std::string_view kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kUrl = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string Encode(ByteView data, std::string_view alphabet, bool pad) {
    std::string out;
    // Rounds up to whole groups: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters. Unpadded output
    // may end up shorter.
    out.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    const std::size_t rest = data.size() - i;
    // One byte fills two characters, the second with four zero bits at its end: 0xFF becomes
    // "/w==".
    if (rest == 1) {
        const std::uint32_t v = data[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        if (pad) out += "==";
    } else if (rest == 2) {
        const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        if (pad) out += '=';
    }
    return out;
}

constexpr std::array<std::int8_t, 256> MakeDecodeTable() {
    std::array<std::int8_t, 256> table{};
    // -1 marks a byte outside the alphabet. '=' keeps it too, so padding before the counted tail
    // fails the decode.
    for (auto& v : table) v = -1;
    for (std::size_t i = 0; i < kStandard.size(); ++i) table[static_cast<unsigned char>(kStandard[i])] = i;
    return table;
}

constexpr auto kDecode = MakeDecodeTable();

}  // namespace

std::string EncodeBase64(ByteView data) {
    return Encode(data, kStandard, true);
}

std::string EncodeBase64Url(ByteView data) {
    return Encode(data, kUrl, false);
}

std::optional<Bytes> DecodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t acc = 0;
    const std::size_t digits = text.size() - padding;
    for (std::size_t i = 0; i < digits; ++i) {
        const std::int8_t v = kDecode[static_cast<unsigned char>(text[i])];
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        if (i % 4 == 3) {
            out.push_back(static_cast<std::uint8_t>(acc >> 16));
            out.push_back(static_cast<std::uint8_t>(acc >> 8));
            out.push_back(static_cast<std::uint8_t>(acc));
            acc = 0;
        }
    }
    // Two digits hold 12 bits, one byte and four spare ones: "/w==" leaves 0xFF0 and yields 0xFF,
    // while "/x==" leaves 0xFF1 and is refused.
    if (padding == 2) {
        if ((acc & 0xF) != 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(acc >> 4));
    } else if (padding == 1) {
        // Three digits hold 18 bits, so two are spare.
        if ((acc & 0x3) != 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(acc >> 10));
        out.push_back(static_cast<std::uint8_t>(acc >> 2));
    }
    return out;
}

}  // namespace ta::services
