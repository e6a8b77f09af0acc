#pragma once

#include "ads/common/Fill.h"
#include "ads/common/ThreadHooks.h"
#include "ads/orvia/OrviaTypes.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace ta::ads::orvia {

struct InitFailure {
    InitializationError error = InitializationError::internalError;
    std::string message = "Test mode: initialisation failed.";
};

// The test mode's knobs. The defaults are what the game runs with: ads fill after a short delay and
// the player closes full-screen ads with their close button. Tests set delays to zero.
struct OrviaSettings {
    bool supported = true;
    // Set: every initialisation reports this failure.
    std::optional<InitFailure> initFailure;
    std::chrono::milliseconds initDelay{100};
    // Applies to full-screen placements and the banner alike.
    FillSettings fill;
    std::chrono::milliseconds loadDelay{250};
    std::chrono::milliseconds showDelay{50};
    // Every show of a loaded placement reports a failure instead of starting (the load is used up).
    bool showFails = false;
    // Unset: the creative stays until its close button (or CloseFullScreen) closes it.
    std::optional<std::chrono::milliseconds> autoCloseAfter;
    // A full-screen ad closed sooner than this after it started completes as skipped.
    std::chrono::milliseconds completeAfter{0};
    // Placements drawn as rewarded creatives; every other full-screen placement is an interstitial.
    std::vector<std::string> rewardedPlacements;
    ThreadHooks hooks;
};

}  // namespace ta::ads::orvia
