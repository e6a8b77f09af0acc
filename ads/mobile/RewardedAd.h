#pragma once

#include "ads/mobile/FullScreenAd.h"

namespace ta::ads::mobile {

class RewardedAd final : public FullScreenAd {
public:
    using FullScreenAd::FullScreenAd;

    // As an interstitial; `onReward` is called on the SDK thread once the ad has been open for the test
    // mode's reward time, between the opened and closed events. Closed earlier, no reward is given.
    void Show(RewardCallback onReward) { StartShow(std::move(onReward)); }
};

}  // namespace ta::ads::mobile
