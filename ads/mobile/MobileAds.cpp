/*
 * Turns the SDK's public calls into delayed tasks on the core's worker thread, or passes them
 * straight to its surface board. Both kinds of full-screen load share one template, which settles
 * the outcome during the call and delivers it after the load delay.
 */
#include "ads/mobile/MobileAds.h"

#include "ads/mobile/MobileCore.h"

#include <utility>

namespace ta::ads::mobile {

namespace {

// Interstitials and rewarded ads load the same way; only the object handed back differs.
template <class Ad>
void LoadFullScreen(const std::shared_ptr<detail::MobileCore>& core, AdKind kind, const std::string& adUnitId,
                    std::function<void(std::shared_ptr<Ad>, std::optional<LoadAdError>)> onLoaded) {
    if (!onLoaded) return;
    std::optional<LoadAdError> error;
    // The id is checked first, so an empty one uses up no fill decision. Even this error waits for
    // the load delay, 250 ms by default.
    if (adUnitId.empty()) {
        error = LoadAdError{AdErrorCode::invalidRequest, "Invalid request: the ad unit id is empty."};
    } else if (!core->NextFills()) {
        error = LoadAdError{AdErrorCode::noFill, "No fill."};
    }
    // The task waits in the core's own worker, so a strong pointer here would let the core keep
    // itself alive.
    std::weak_ptr<detail::MobileCore> weak = core;
    core->Worker().PostAfter(
        core->Settings().loadDelay, [weak, kind, adUnitId, error, onLoaded = std::move(onLoaded)] {
            if (error) {
                onLoaded(nullptr, error);
                return;
            }
            std::shared_ptr<Ad> ad;
            // The strong pointer ends with this if statement, before the callback runs, so a
            // callback that destroys the SDK is not held up by it. If the core is already gone, no
            // ad is made and the callback is skipped.
            if (auto sdk = weak.lock())
                ad = std::make_shared<Ad>(sdk->MakeKey(), weak, kind, sdk->NextResponse(adUnitId));
            if (ad) onLoaded(std::move(ad), std::nullopt);
        });
}

}  // namespace

MobileAds::MobileAds(MobileAdsSettings settings)
    : core_(std::make_shared<detail::MobileCore>(std::move(settings))) {}

MobileAds::~MobileAds() {
    // Releasing core_ alone might not stop the worker, since a running task can hold the core for
    // a moment through its weak pointer.
    core_->Shutdown();
}

void MobileAds::Initialize(InitializationCallback onComplete) {
    if (core_->Settings().init == InitOutcome::never || !onComplete) return;
    core_->Worker().PostAfter(core_->Settings().initDelay, std::move(onComplete));
}

void MobileAds::LoadInterstitialAd(const std::string& adUnitId, const AdRequest&,
                                   InterstitialLoadCallback onLoaded) {
    LoadFullScreen<InterstitialAd>(core_, AdKind::interstitial, adUnitId, std::move(onLoaded));
}

void MobileAds::LoadRewardedAd(const std::string& adUnitId, const AdRequest&, RewardedLoadCallback onLoaded) {
    LoadFullScreen<RewardedAd>(core_, AdKind::rewarded, adUnitId, std::move(onLoaded));
}

std::shared_ptr<BannerView> MobileAds::CreateBannerView(const std::string& adUnitId, AdSize size,
                                                        AdPosition position) {
    return std::make_shared<BannerView>(core_->MakeKey(), core_, adUnitId, size, position);
}

std::vector<AdSurface> MobileAds::Surfaces(ScreenSize screen) const {
    return core_->Board().Surfaces(screen);
}

bool MobileAds::Click(ScreenSize screen, Point point) {
    return core_->Board().Click(screen, point);
}

bool MobileAds::CloseFullScreen() {
    return core_->Board().CloseFullScreen();
}

std::thread::id MobileAds::SdkThreadId() const {
    return core_->Worker().ThreadId();
}

}  // namespace ta::ads::mobile
