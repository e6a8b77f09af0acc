#include "game/Scripts/UI/MainMenu/MenuAds.h"

#include "game/Ads/AdsInitializer.h"
#include "game/Ads/BannerAd.h"
#include "game/Ads/InterstitialAd.h"

namespace menu_ads {

std::optional<std::function<bool()>> ShowInterstitialIfReady(bool requireSdk) {
    if (requireSdk && !AdsInitializer::isInitialized()) return std::nullopt;
    InterstitialAd* ads = InterstitialAd::instance();
    if (ads == nullptr) return std::nullopt;
    const auto ad = ads->interstitialAd.Load();
    if (!ad || !ad->CanShowAd()) return std::nullopt;
    ads->ShowInterstitialAd();
    // The handshake of the component tested here, even if another takes its place meanwhile; one that
    // is gone closes nothing any more.
    return [tested = ta::Ref<InterstitialAd>(ads), closed = ads->AdClosed] { return closed || !tested; };
}

void ShowInterstitial() {
    if (InterstitialAd* ads = InterstitialAd::instance()) ads->ShowInterstitialAd();
}

void LoadInterstitial() {
    if (InterstitialAd* ads = InterstitialAd::instance()) ads->LoadInterstitialAd();
}

void ShowBanner(bool show) {
    if (BannerAd* banner = BannerAd::instance()) banner->ShowAd(show);
}

}  // namespace menu_ads
