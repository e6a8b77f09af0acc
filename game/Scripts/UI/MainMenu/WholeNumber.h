#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// A text that is not a decimal whole number, or one outside the 32-bit range.
class NumberFormatError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// A decimal 32-bit signed integer as a player types it: white space around it and a leading sign are
// allowed, nothing else. Throws NumberFormatError, whose message names the text.
std::int32_t ParseInt32(std::string_view text);
