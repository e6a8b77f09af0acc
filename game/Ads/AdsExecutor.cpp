/*
 * Finds the OrviaAdsManager at start, optionally shows one ad at once, then sets up the repeating
 * banner.
 */
#include "game/Ads/AdsExecutor.h"

#include "engine/core/App.h"
#include "game/Ads/OrviaAdsManager.h"

void AdsExecutor::Start() {
    uam = app().FindObjectOfType<OrviaAdsManager>();
    if (!uam) return;
    if (onSceneLoad) {
        if (selectedOption == "Interstitial") {
            uam->ShowNonRewardedAd();
        } else if (selectedOption == "Rewarded") {
            uam->ShowRewardedAd();
        } else if (selectedOption == "Banner" && uam->SdkInitialized()) {
            uam->ShowBannerAd();
        }
    }
    // This and the banner load do not depend on onSceneLoad; only a missing manager skips them.
    uam->InvokeRepeating("ShowBannerAd", 5, 30, &OrviaAdsManager::ShowBannerAd);
    uam->LoadBanner();
}
