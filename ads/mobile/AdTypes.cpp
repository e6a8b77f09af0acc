/*
 * Builds the text forms of the ad types; an error's text takes its code name from the free
 * function.
 */
#include "ads/mobile/AdTypes.h"

namespace ta::ads::mobile {

const char* ToString(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::internalError:
            return "internalError";
        case AdErrorCode::invalidRequest:
            return "invalidRequest";
        case AdErrorCode::noFill:
            return "noFill";
        case AdErrorCode::adAlreadyUsed:
            return "adAlreadyUsed";
        case AdErrorCode::adDestroyed:
            return "adDestroyed";
        case AdErrorCode::anotherAdShowing:
            return "anotherAdShowing";
        case AdErrorCode::showFailed:
            return "showFailed";
    }
    // Reached only by a value outside the enum.
    return "unknown";
}

std::string AdError::ToString() const {
    // Qualified, because inside this member a plain ToString finds the member itself, which hides
    // the free function.
    return std::string("Code: ") + mobile::ToString(code) + ", Message: " + message;
}

std::string ResponseInfo::ToString() const {
    return "{ Response ID: " + responseId + ", Ad unit: " + adUnitId + ", Adapter: test mode }";
}

}  // namespace ta::ads::mobile
