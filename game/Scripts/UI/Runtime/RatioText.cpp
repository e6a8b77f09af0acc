/*
 * Builds number texts from the shortest decimal digits that std::to_chars yields. KillDeathCell
 * picks the form of a ratio and hands fractions to OneDecimal, which rounds on the digit string
 * rather than on the binary value.
 */
#include "game/Scripts/UI/Runtime/RatioText.h"

#include <charconv>
#include <cmath>

namespace ratio_text {

std::string KillDeathCell(std::int32_t kills, std::int32_t deaths, float kd) {
    if (deaths < 1) return std::to_string(kills);
    // 4 kills and 2 deaths give "2". The isfinite test keeps infinity away from the cast, which
    // would be undefined for it.
    if (std::isfinite(kd) && std::floor(kd) == kd) return std::to_string(static_cast<long long>(kd));
    return OneDecimal(kd);
}

std::string OneDecimal(float value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    char buf[64];
    // The longest fixed forms of a float, 39 digits for the largest and 47 characters for the
    // smallest, fit in the buffer with a sign.
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed).ptr;
    std::string digits(buf, end);
    std::string sign;
    if (!digits.empty() && digits.front() == '-') {
        sign = "-";
        digits.erase(0, 1);
    }
    const auto dot = digits.find('.');
    std::string whole = digits.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? std::string() : digits.substr(dot + 1);
    char tenth = fraction.empty() ? '0' : fraction[0];
    if (fraction.size() > 1 && fraction[1] >= '5') {
        if (tenth < '9') {
            ++tenth;
        } else {
            tenth = '0';
            int i = static_cast<int>(whole.size()) - 1;
            // Carries through trailing nines: 9.96 has tenth 9 and next digit 6, so the tenth
            // becomes 0, the 9 becomes 0 and a 1 goes in front, giving "10.0".
            for (; i >= 0 && whole[static_cast<std::size_t>(i)] == '9'; --i) whole[static_cast<std::size_t>(i)] = '0';
            if (i < 0)
                whole.insert(whole.begin(), '1');
            else
                ++whole[static_cast<std::size_t>(i)];
        }
    }
    // A negative value that rounds to zero loses its sign: -0.04 gives "0.0".
    const bool zero = whole.find_first_not_of('0') == std::string::npos && tenth == '0';
    return (zero ? "" : sign) + whole + "." + tenth;
}

std::string Shortest(double value) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return std::string(buf, end);
}

}  // namespace ratio_text
