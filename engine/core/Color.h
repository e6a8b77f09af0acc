/*
 * A plain float RGBA value with blending and tinting operators, plus conversion to bytes and
 * HTML-style hex text. Arithmetic works on the raw floats, and clamping to 0..1 happens only when
 * a channel is read as a byte.
 */
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ta {

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    // Clamps t to 0..1, so it never extrapolates; alpha is blended like the other channels.
    static Color Lerp(const Color& a, const Color& b, float t);
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    // Scales alpha too, and does not clamp: white times 2 has every channel at 2.
    Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    // Compares the floats exactly, so colours with equal bytes can still differ.
    bool operator==(const Color&) const = default;

    // 0..255 per channel, rounded.
    uint8_t R8() const;
    uint8_t G8() const;
    uint8_t B8() const;
    uint8_t A8() const;
};

namespace ColorUtility {
// Accepts exactly "#RRGGBB" or "#RRGGBBAA" (hex digits in either case); anything else fails.
std::optional<Color> ParseHtmlString(std::string_view text);
// On failure returns false and leaves out unchanged.
bool TryParseHtmlString(std::string_view text, Color& out);
// "RRGGBB" / "RRGGBBAA", upper case, no "#".
std::string ToHtmlStringRGB(const Color& c);
std::string ToHtmlStringRGBA(const Color& c);
}  // namespace ColorUtility

}  // namespace ta
