#pragma once

#include "ads/common/AdSurface.h"
#include "ads/common/Geometry.h"
#include "ads/mobile/AdTypes.h"
#include "ads/mobile/BannerView.h"
#include "ads/mobile/InterstitialAd.h"
#include "ads/mobile/MobileAdsSettings.h"
#include "ads/mobile/RewardedAd.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace ta::ads::mobile {

namespace detail {
class MobileCore;
}  // namespace detail

using InitializationCallback = std::function<void()>;
// Exactly one of the two is set.
using InterstitialLoadCallback =
    std::function<void(std::shared_ptr<InterstitialAd> ad, std::optional<LoadAdError> error)>;
using RewardedLoadCallback =
    std::function<void(std::shared_ptr<RewardedAd> ad, std::optional<LoadAdError> error)>;

// The network addressed by ad unit ids, in test mode. One per App. Every callback and event runs on
// this SDK's one thread, in order, and never inside the call that asked for it. Destroying the object
// stops that thread: no callback runs after the destructor returns, and the ads it handed out can no
// longer be shown (calling them stays safe). A callback may destroy the SDK; it must then return
// without touching the destroyed object.
class MobileAds {
public:
    explicit MobileAds(MobileAdsSettings settings = {});
    ~MobileAds();
    MobileAds(const MobileAds&) = delete;
    MobileAds& operator=(const MobileAds&) = delete;

    // Each call is answered on its own: a second call while the first is pending gets its own callback.
    // With InitOutcome::never the callback is never called.
    void Initialize(InitializationCallback onComplete);

    // Loads work whether or not initialisation has completed, as with the real network.
    void LoadInterstitialAd(const std::string& adUnitId, const AdRequest& request,
                            InterstitialLoadCallback onLoaded);
    void LoadRewardedAd(const std::string& adUnitId, const AdRequest& request, RewardedLoadCallback onLoaded);
    std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size,
                                                 AdPosition position);

    // For the renderer: what to draw now, and where a click lands.
    std::vector<AdSurface> Surfaces(ScreenSize screen) const;
    bool Click(ScreenSize screen, Point point);
    bool CloseFullScreen();

    std::thread::id SdkThreadId() const;

private:
    std::shared_ptr<detail::MobileCore> core_;
};

}  // namespace ta::ads::mobile
