#pragma once

#include "ads/common/Fill.h"
#include "ads/common/ThreadHooks.h"
#include "ads/mobile/AdTypes.h"

#include <chrono>
#include <optional>

namespace ta::ads::mobile {

enum class InitOutcome {
    complete,
    // The network never answers: completion callbacks are never called.
    never,
};

// The test mode's knobs. The defaults are what the game runs with: ads fill after a short delay and
// the player closes full-screen ads with their close button. Tests set delays to zero.
struct MobileAdsSettings {
    InitOutcome init = InitOutcome::complete;
    std::chrono::milliseconds initDelay{100};
    FillSettings fill;
    std::chrono::milliseconds loadDelay{250};
    // From a show request to the full-screen creative being open.
    std::chrono::milliseconds showDelay{50};
    // Every show request that would open reports a failed presentation instead.
    bool showFails = false;
    // Unset: the creative stays until its close button (or CloseFullScreen) closes it.
    std::optional<std::chrono::milliseconds> autoCloseAfter;
    Reward reward;
    // How long a rewarded ad must stay open before the reward is granted.
    std::chrono::milliseconds rewardAfter{0};
    ThreadHooks hooks;
};

}  // namespace ta::ads::mobile
