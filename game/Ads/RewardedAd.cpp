/*
 * Loads a rewarded ad after the component starts and keeps it in a shared slot until it is shown
 * or replaced. LoadRewardedAd empties the slot and the SDK's callback fills it, so ShowRewardedAd
 * does nothing until a load has succeeded.
 */
#include "game/Ads/RewardedAd.h"

#include <charconv>
#include <optional>

#include "ads/mobile/MobileAds.h"
#include "engine/core/Log.h"

namespace {

// The shortest text that reads back as the same number: 10 -> "10", 2.5 -> "2.5".
std::string NumberText(double value) {
    char text[32];
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out. No
    // terminator is written, hence the string is built from the range.
    auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

}  // namespace

void RewardedAd::Start() {
    StartCoroutine(StartRoutine(), "Start");
}

ta::Routine RewardedAd::StartRoutine() {
    if (!isInitialized()) co_await ta::NextFrame();
    LoadRewardedAd();
}

void RewardedAd::LoadRewardedAd() {
    if (auto held = rewardedAd.Exchange(nullptr)) held->Destroy();
    ta::Debug::Log("Loading the rewarded ad.");
    ta::ads::mobile::AdRequest request;
    // The callback captures this copy and not the component, which may be gone when the answer
    // comes; both copies share one cell.
    SharedValue<std::shared_ptr<ta::ads::mobile::RewardedAd>> slot = rewardedAd;
    Sdk().LoadRewardedAd(RewardedAdUnitId, request,
                         [slot](std::shared_ptr<ta::ads::mobile::RewardedAd> ad,
                                std::optional<ta::ads::mobile::LoadAdError> error) mutable {
                             if (!ad || error) {
                                 ta::Debug::LogError("Rewarded ad failed to load an ad with error : " +
                                                     (error ? error->ToString() : std::string()));
                                 // The slot was emptied before the request, so a failed load
                                 // leaves no ad to show.
                                 return;
                             }
                             auto response = ad->GetResponseInfo();
                             ta::Debug::Log("Rewarded ad loaded with response : " +
                                            (response ? response->ToString() : std::string()));
                             slot.Store(std::move(ad));
                         });
}

void RewardedAd::ShowRewardedAd() {
    // This shared pointer keeps the ad object alive here even if a load empties the slot
    // meanwhile.
    auto ad = rewardedAd.Load();
    if (!ad || !ad->CanShowAd()) return;
    ad->Show([](const ta::ads::mobile::Reward& reward) {
        ta::Debug::Log("Rewarded ad rewarded the user. Type: " + reward.type +
                       ", amount: " + NumberText(reward.amount) + ".");
    });
}
