#pragma once

#include "ads/mobile/MobileAds.h"
#include "tests/ads/AdsTestSupport.h"

#include <chrono>
#include <future>
#include <memory>
#include <string>

namespace ta::ads::test {

inline const std::string testUnit = "test-app-pub-0000000000000000/0000000001";
inline constexpr ScreenSize phone{1280, 720};

// Every latency zero: the order of events is still the SDK thread's, only the waiting goes.
inline mobile::MobileAdsSettings InstantMobile() {
    mobile::MobileAdsSettings settings;
    settings.initDelay = settings.loadDelay = settings.showDelay = std::chrono::milliseconds(0);
    return settings;
}

// The result of a load; a shared promise so that a late callback after a failed wait stays harmless.
template <class Ad>
struct LoadResult {
    std::shared_ptr<Ad> ad;
    std::optional<mobile::LoadAdError> error;
    bool arrived = false;
};

template <class Ad, class Start>
LoadResult<Ad> AwaitLoad(Start start) {
    auto promise = std::make_shared<std::promise<LoadResult<Ad>>>();
    auto future = promise->get_future();
    start([promise](std::shared_ptr<Ad> ad, std::optional<mobile::LoadAdError> error) {
        promise->set_value({std::move(ad), std::move(error), true});
    });
    if (future.wait_for(waitLimit) != std::future_status::ready) return {};
    return future.get();
}

inline LoadResult<mobile::InterstitialAd> LoadInterstitial(mobile::MobileAds& sdk,
                                                           const std::string& unit = testUnit) {
    return AwaitLoad<mobile::InterstitialAd>([&](auto done) { sdk.LoadInterstitialAd(unit, {}, done); });
}

inline LoadResult<mobile::RewardedAd> LoadRewarded(mobile::MobileAds& sdk) {
    return AwaitLoad<mobile::RewardedAd>([&](auto done) { sdk.LoadRewardedAd(testUnit, {}, done); });
}

// Subscribes the recorder to the full-screen events of an ad.
inline void Watch(mobile::FullScreenAd& ad, Recorder& events) {
    ad.OnFullScreenOpened([&events] { events.Add("opened"); });
    ad.OnFullScreenClosed([&events] { events.Add("closed"); });
    ad.OnFullScreenFailed([&events](const mobile::AdError& e) {
        events.Add(std::string("failed:") + mobile::ToString(e.code));
    });
}

// The loaded ad with its events going to the recorder; null when the load failed.
template <class Ad>
std::shared_ptr<Ad> Watched(const LoadResult<Ad>& loaded, Recorder& events) {
    if (loaded.ad) Watch(*loaded.ad, events);
    return loaded.ad;
}

}  // namespace ta::ads::test
