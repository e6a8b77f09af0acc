#pragma once
#include <string>

#include "engine/core/Component.h"

namespace ta::ads::mobile {
class MobileAds;
}

// The base of the first ad network's components: the three ad unit ids, the SDK's start-up and the
// app's one persisted setting, "firstLaunch". The derived components replace the start step; this one
// runs only on a plain AdsInitializer.
class AdsInitializer : public ta::Component {
public:
    AdsInitializer();

    // The current App's: false until the SDK reports that it is initialised, then true for good.
    static bool isInitialized();

    void Start() override;
    // Asks the SDK to initialise; a second call while the first is pending asks again.
    void InitAds();

protected:
    ta::ads::mobile::MobileAds& Sdk() const;

    // Settings of the build, not of the scene.
    const std::string BannerAdUnitId;
    const std::string InterstitialAdUnitId;
    const std::string RewardedAdUnitId;
};
