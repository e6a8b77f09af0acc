#include "game/Ads/AdsInitializer.h"

#include <atomic>

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "game/Ads/AdsBuildSettings.h"
#include "game/Ads/AdsContext.h"

namespace {
constexpr const char* kFirstLaunch = "firstLaunch";
}  // namespace

AdsInitializer::AdsInitializer()
    : BannerAdUnitId(AdsBuildSettings::kBannerAdUnitId),
      InterstitialAdUnitId(AdsBuildSettings::kInterstitialAdUnitId),
      RewardedAdUnitId(AdsBuildSettings::kRewardedAdUnitId) {
    wantsUpdate = false;
}

bool AdsInitializer::isInitialized() {
    return AdsContext::Current().mobileInitialized().load();
}

// The first start ever stores 0; the first login or any later start turns 0 into 1; 1 stays.
void AdsInitializer::Start() {
    if (!ta::PlayerPrefs::HasKey(kFirstLaunch)) {
        ta::PlayerPrefs::SetInt(kFirstLaunch, 0);
    } else if (ta::PlayerPrefs::GetInt(kFirstLaunch) == 0) {
        ta::PlayerPrefs::SetInt(kFirstLaunch, 1);
    }
    InitAds();
}

void AdsInitializer::InitAds() {
    // Runs on the SDK's thread: it touches only the flag (which the context outlives) and the log.
    std::atomic<bool>* initialized = &AdsContext::Of(app()).mobileInitialized();
    Sdk().Initialize([initialized] {
        initialized->store(true);
        ta::Debug::Log("Mobile Ads SDK initialized.");
    });
}

ta::ads::mobile::MobileAds& AdsInitializer::Sdk() const {
    return AdsContext::Of(app()).Mobile();
}
