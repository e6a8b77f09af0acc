/*
 * Draws random bytes from OpenSSL and shapes them into numbers, strings and GUIDs. All of it rests
 * on RandomFill, which throws on failure, so callers do not go on with unfilled bytes.
 */
#include "services/server/Random.h"

#include <openssl/rand.h>

#include <stdexcept>

namespace ta::services {

void RandomFill(std::span<std::uint8_t> out) {
    if (!out.empty() && RAND_bytes(out.data(), static_cast<int>(out.size())) != 1)
        throw std::runtime_error("the random generator failed");
}

Bytes RandomBytes(std::size_t count) {
    Bytes out(count);
    RandomFill(out);
    return out;
}

std::uint32_t RandomBelow(std::uint32_t bound) {
    if (bound == 0) throw std::invalid_argument("RandomBelow(0)");
    // Values from the last partial range would make the low results likelier.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % bound;
    // For bound 10000 the limit is 4294960000, a multiple of the bound; the few values from there
    // up are drawn again. The limit is above half the range, so retries stay rare.
    for (;;) {
        std::uint32_t v = 0;
        RandomFill({reinterpret_cast<std::uint8_t*>(&v), sizeof v});
        if (v < limit) return v % bound;
    }
}

std::string RandomString(std::string_view alphabet, std::size_t length) {
    std::string out;
    out.reserve(length);
    for (std::size_t i = 0; i < length; ++i)
        out += alphabet[RandomBelow(static_cast<std::uint32_t>(alphabet.size()))];
    return out;
}

relay::AllocationIdBytes NewGuidBytes() {
    relay::AllocationIdBytes b{};
    RandomFill(b);
    // Sets the version and variant bits: 0xAB in byte 6 becomes 0x4B. 122 bits stay random.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    return b;
}

std::string FormatGuid(const relay::AllocationIdBytes& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Gives groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += kHex[bytes[i] >> 4];
        out += kHex[bytes[i] & 15];
    }
    return out;
}

}  // namespace ta::services
