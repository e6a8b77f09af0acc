/*
 * Decides whether a requested player or lobby name is acceptable and builds the stored form of a
 * player name. Both checks run through CheckName, which decodes the UTF-8 one code point at a time
 * and stops at the first one it refuses, returning the reason as text. StoredPlayerName does no
 * checking itself, so a name has to pass CheckPlayerName before it gets there.
 */
#include "services/server/PlayerName.h"

#include <cstdio>
#include <utility>

#include "services/server/Random.h"

namespace ta::services {
namespace {

// Decodes one UTF-8 sequence at text[at]; false for anything ill-formed.
bool NextCodePoint(std::string_view text, std::size_t& at, char32_t& out) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        out = lead;
        at += 1;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, out = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, out = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, out = lead & 0x07, min = 0x10000;
    } else {
        return false;
    }
    // A sequence cut off by the end of the text is refused here, before the loop would read past
    // it. The position moves on only after success.
    if (at + length > text.size()) return false;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return false;
        // Each continuation byte adds six bits: for C3 A9 the lead leaves 3, and (3 << 6) | 0x29
        // gives 0xE9.
        out = (out << 6) | (byte(at + i) & 0x3F);
    }
    // The minimum refuses overlong forms, such as C0 80 for zero, so each character has just one
    // accepted spelling. UTF-16 surrogates and values beyond Unicode's last code point are no
    // characters.
    if (out < min || out > 0x10FFFF || (out >= 0xD800 && out <= 0xDFFF)) return false;
    at += length;
    return true;
}

// General categories Cc, Zl and Zp.
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// General category Cf (Unicode 15): invisible characters that change how the text around them shows,
// such as a zero-width space or a right-to-left override, so that a name can pass for another.
bool IsFormat(char32_t c) {
    static constexpr std::pair<char32_t, char32_t> kRanges[] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
        {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
        {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
        {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const auto& [first, last] : kRanges)
        if (c >= first && c <= last) return true;
    return false;
}

// Unicode's White_Space characters outside categories Cc, Zl and Zp.
bool IsWhiteSpace(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Length is counted in code points, not bytes: fifty two-byte letters fill 100 bytes and still fit
// a limit of 50. A letter followed by a combining accent counts as two.
std::optional<std::string> CheckName(std::string_view name, std::size_t maxLength, bool allowWhiteSpace) {
    if (name.empty()) return "name must not be empty";
    std::size_t count = 0;
    for (std::size_t at = 0; at < name.size();) {
        char32_t c = 0;
        if (!NextCodePoint(name, at, c)) return "name must be UTF-8 text";
        if (IsControl(c)) return "name must not contain control characters";
        if (IsFormat(c)) return "name must not contain invisible format characters";
        if (!allowWhiteSpace && IsWhiteSpace(c)) return "name must not contain white space";
        ++count;
    }
    if (count > maxLength) return "name must be at most " + std::to_string(maxLength) + " characters";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> CheckPlayerName(std::string_view name) {
    return CheckName(name, kMaxPlayerNameLength, false);
}

std::optional<std::string> CheckLobbyName(std::string_view name) {
    return CheckName(name, kMaxLobbyNameLength, true);
}

std::string StoredPlayerName(std::string_view name, std::uint32_t suffix) {
    char digits[8];
    // The remainder keeps the suffix to four digits, so '#', digits and terminator take six of the
    // eight bytes: 7 becomes "#0007" and 14821 becomes "#4821".
    std::snprintf(digits, sizeof digits, "#%04u", static_cast<unsigned>(suffix % 10000));
    return std::string(name) + digits;
}

std::string StoredPlayerName(std::string_view name) {
    return StoredPlayerName(name, RandomBelow(10000));
}

}  // namespace ta::services
