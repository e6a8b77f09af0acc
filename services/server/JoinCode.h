#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ta::services {

// Upper-case letters and digits without the ones read alike (I, L, O, 0, 1), so a
// code read aloud or off a small screen is typed right.
constexpr std::string_view kJoinCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
constexpr std::size_t kJoinCodeLength = 6;

std::string NewJoinCode();
// The code in its issued (upper-case) form, or nothing when it cannot be one.
std::optional<std::string> NormaliseJoinCode(std::string_view typed);

}  // namespace ta::services
