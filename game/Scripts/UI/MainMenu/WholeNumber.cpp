/*
 * Trims the text, takes at most one sign, builds the magnitude digit by digit in 64 bits and
 * applies the sign last.
 */
#include "game/Scripts/UI/MainMenu/WholeNumber.h"

#include <cctype>

namespace {
bool IsSpace(char c) {
    // isspace is undefined for negative values other than EOF, which a plain char can hold.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
}  // namespace

std::int32_t ParseInt32(std::string_view text) {
    const std::string quoted = "\"" + std::string(text) + "\"";
    std::string_view t = text;
    while (!t.empty() && IsSpace(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsSpace(t.back())) t.remove_suffix(1);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) throw NumberFormatError(quoted + " is not a whole number");
    // One past the largest magnitude, so the negative limit fits.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (char c : t) {
        if (c < '0' || c > '9') throw NumberFormatError(quoted + " is not a whole number");
        value = value * 10 + (c - '0');
        // Checked after each digit, so value stays small enough for 64 bits however long the text
        // is. "-2147483648" passes, "2147483648" throws.
        if (value > limit) throw NumberFormatError(quoted + " is outside the range of a 32-bit whole number");
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}
