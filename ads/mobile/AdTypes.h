#pragma once

#include <string>

namespace ta::ads::mobile {

// A request with the network's defaults: no targeting, no extras.
struct AdRequest {};

struct AdSize {
    int width = 320;
    int height = 50;

    // The network's standard banner.
    static constexpr AdSize Banner() { return {320, 50}; }
    bool operator==(const AdSize&) const = default;
};

// The values are the ones a scene stores for a banner's position.
enum class AdPosition {
    top = 0,
    bottom = 1,
    topLeft = 2,
    topRight = 3,
    bottomLeft = 4,
    bottomRight = 5,
    centre = 6
};

enum class AdErrorCode {
    internalError,
    invalidRequest,
    noFill,
    adAlreadyUsed,
    adDestroyed,
    anotherAdShowing,
    showFailed,
};

// What went wrong with a load or a show. `message` is the network's own text.
struct AdError {
    AdErrorCode code = AdErrorCode::internalError;
    std::string message;

    // "Code: noFill, Message: No fill." — the form the game writes into its logs.
    std::string ToString() const;
};

using LoadAdError = AdError;

// Where a loaded ad came from.
struct ResponseInfo {
    std::string responseId;
    std::string adUnitId;

    std::string ToString() const;
};

struct Reward {
    std::string type = "coins";
    double amount = 10.0;
};

const char* ToString(AdErrorCode code);

}  // namespace ta::ads::mobile
