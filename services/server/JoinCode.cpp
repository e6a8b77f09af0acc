/*
 * Makes join codes and checks typed ones against the same alphabet and length.
 */
#include "services/server/JoinCode.h"

#include "services/server/Random.h"

namespace ta::services {

std::string NewJoinCode() {
    return RandomString(kJoinCodeAlphabet, kJoinCodeLength);
}

std::optional<std::string> NormaliseJoinCode(std::string_view typed) {
    if (typed.size() != kJoinCodeLength) return std::nullopt;
    std::string code(typed);
    for (char& c : code) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        // Tested after upper-casing, so "abc234" becomes "ABC234", while "ABC230" fails on its 0.
        if (kJoinCodeAlphabet.find(c) == std::string_view::npos) return std::nullopt;
    }
    return code;
}

}  // namespace ta::services
