/*
 * Converts between byte vectors and spaced hex text for the wire tests; ToHex writes uppercase
 * pairs with single spaces, so expected strings must match that form.
 */
#pragma once
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ta::net::test {

// "02 01" <-> bytes, so tables read like the wire.
inline std::vector<std::uint8_t> FromHex(std::string_view hex) {
    std::vector<std::uint8_t> out;
    std::string digits;
    for (char c : hex) {
        // Spaces are skipped wherever they stand; digits pair up in order, so their number must be
        // even.
        if (c == ' ') continue;
        digits += c;
        if (digits.size() == 2) {
            out.push_back(static_cast<std::uint8_t>(std::stoul(digits, nullptr, 16)));
            digits.clear();
        }
    }
    return out;
}

inline std::string ToHex(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Room for a space, two digits and the terminator.
    char buf[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", b);
        out += buf;
    }
    return out;
}

}  // namespace ta::net::test
