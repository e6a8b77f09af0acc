#pragma once
#include <functional>
#include <optional>

// The first ad network's interstitial and banner as the menus use them.
namespace menu_ads {

// Shows the interstitial when one can be shown (the component exists, its ad is loaded and the SDK
// says it can be shown; with requireSdk also the SDK initialised) and answers the ad-closed test of
// that component; nothing when none can be shown.
std::optional<std::function<bool()>> ShowInterstitialIfReady(bool requireSdk);
// Asks for the interstitial without waiting (the ad component logs when none is ready).
void ShowInterstitial();
void LoadInterstitial();
void ShowBanner(bool show);

}  // namespace menu_ads
