/*
 * Converts float colour channels to and from bytes and hex text. Parsing turns pairs of hex digits
 * into channels from 0 to 1, while formatting goes through the rounded byte accessors, so
 * out-of-range channels are clamped on output.
 */
#include "engine/core/Color.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Math.h"

namespace ta {

namespace {
// Clamping first keeps the cast within a byte. lround takes halves away from zero, so 0.5 gives
// 127.5 and then 128.
uint8_t To8(float v) { return static_cast<uint8_t>(std::lround(Mathf::Clamp01(v) * 255.0f)); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Color Color::Lerp(const Color& a, const Color& b, float t) {
    t = Mathf::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

uint8_t Color::R8() const { return To8(r); }
uint8_t Color::G8() const { return To8(g); }
uint8_t Color::B8() const { return To8(b); }
uint8_t Color::A8() const { return To8(a); }

namespace ColorUtility {
std::optional<Color> ParseHtmlString(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    float channels[4] = {1, 1, 1, 1};
    // The length check leaves whole digit pairs after the '#', so i + 1 stays in range. "#FF8000"
    // gives 1, 128/255 and 0, and alpha keeps its preset 1.
    for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

bool TryParseHtmlString(std::string_view text, Color& out) {
    auto c = ParseHtmlString(text);
    if (!c) return false;
    out = *c;
    return true;
}

std::string ToHtmlStringRGB(const Color& c) {
    // Six digits and the terminator need 7 bytes.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c.R8(), c.G8(), c.B8());
    return buf;
}

std::string ToHtmlStringRGBA(const Color& c) {
    char buf[10];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", c.R8(), c.G8(), c.B8(), c.A8());
    return buf;
}
}  // namespace ColorUtility

}  // namespace ta
