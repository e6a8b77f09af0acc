#pragma once
#include <memory>

#include "ads/mobile/RewardedAd.h"
#include "engine/core/Routine.h"
#include "game/Ads/AdsInitializer.h"
#include "game/Ads/SharedValue.h"

// One rewarded ad of the first network, loaded once per start of the component and shown on request.
// The reward is only logged. The load and reward callbacks run on the SDK's thread and touch only the
// shared `rewardedAd` and the log.
class RewardedAd : public AdsInitializer {
public:
    void Start() override;

    void LoadRewardedAd();
    void ShowRewardedAd();

    // The held ad, for tests and the scene's controls; empty until a load succeeds.
    std::shared_ptr<ta::ads::mobile::RewardedAd> held() const { return rewardedAd.Load(); }

private:
    ta::Routine StartRoutine();

    SharedValue<std::shared_ptr<ta::ads::mobile::RewardedAd>> rewardedAd;
};
