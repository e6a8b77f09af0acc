#pragma once
#include <functional>
#include <memory>
#include <string>

#include "ads/common/Event.h"
#include "ads/orvia/OrviaTypes.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

class BannerHide;

// The second ad network: starts its SDK when it wakes, loads an interstitial, a rewarded ad and a
// banner, shows the interstitial 5 s after waking and the banner every 30 s from then on, and writes
// every SDK event to the log. No game flow waits for these ads and no reward is granted.
//
// The SDK holds its listeners weakly and calls them on its own thread; the manager's listener is a
// small object of its own (see the .cpp) that only logs and calls the SDK there, so it can outlive the
// component harmlessly. The banner is loaded on the Android UI thread.
class OrviaAdsManager : public ta::Component {
public:
    using DebugEvent = std::function<void(const std::string& msg)>;

    OrviaAdsManager();
    ~OrviaAdsManager() override;

    // Scene data; the default is the build's game id.
    std::string ANDROID_GAME_ID;
    std::string GAME_ID;
    static constexpr const char* BANNER_PLACEMENT = "Banner_Android";
    static constexpr const char* VIDEO_PLACEMENT = "Interstitial_Android";
    static constexpr const char* REWARDED_VIDEO_PLACEMENT = "Rewarded_Android";
    ta::ads::orvia::BannerPosition bannerPosition = ta::ads::orvia::BannerPosition::topRight;
    bool testMode = true;
    // The close button, registered by BannerHide when it starts.
    ta::Ref<BannerHide> bh;

    // Every debug message of the current App's manager(s); from any thread.
    static ta::ads::SubscriptionId SubscribeDebugLog(DebugEvent handler);
    static void UnsubscribeDebugLog(ta::ads::SubscriptionId id);

    void Awake() override;
    void OnDestroy() override;

    void Initialize();
    void LoadNonRewardedAd();
    void LoadRewardedAd();
    void ShowNonRewardedAd();
    void ShowRewardedAd();
    void LoadBanner();
    void ShowBannerAd();
    void HideBannerAd();
    void ToggleBanner();
    void OnGameIDFieldChanged(const std::string& newInput);
    void ToggleTestMode(bool isOn);

    // Whether the SDK reports that it is initialised.
    bool SdkInitialized() const;

    class Agent;
    // The SDK's listener for this manager.
    const std::shared_ptr<Agent>& agent() const { return agent_; }

private:
    ta::Routine OnStartAds(float time);

    bool showBanner = false;
    std::shared_ptr<Agent> agent_;
};
