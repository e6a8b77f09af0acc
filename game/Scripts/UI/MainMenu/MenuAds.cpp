#include "game/Scripts/UI/MainMenu/MenuAds.h"

// TODO(ads): the ad components of game/Ads take these calls once they are in the scenes.
namespace menu_ads {

std::optional<std::function<bool()>> ShowInterstitialIfReady(bool /*requireSdk*/) {
    return std::nullopt;
}

void ShowInterstitial() {}
void LoadInterstitial() {}
void ShowBanner(bool /*show*/) {}

}  // namespace menu_ads
