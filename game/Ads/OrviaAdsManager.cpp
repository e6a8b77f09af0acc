/*
 * Runs the ad schedule on the main thread and passes the work to the agent that Awake makes. Awake
 * sets up the agent, starts the SDK and then the timed coroutine. The load, show and banner
 * methods only forward to the agent and use it without a null check, so none of them may run
 * before Awake.
 */
#include "game/Ads/OrviaAdsManager.h"

#include "game/Ads/OrviaAdsAgent.h"

#include "ads/orvia/OrviaAds.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "game/Ads/AdsBuildSettings.h"
#include "game/Ads/AdsContext.h"

namespace orvia = ta::ads::orvia;

OrviaAdsManager::OrviaAdsManager() : ANDROID_GAME_ID(AdsBuildSettings::kOrviaAndroidGameId) {
    wantsUpdate = false;
}

OrviaAdsManager::~OrviaAdsManager() = default;

// The event belongs to the App's AdsContext, not to a manager, so subscribing needs no manager
// instance.
ta::ads::SubscriptionId OrviaAdsManager::SubscribeDebugLog(DebugEvent handler) {
    return AdsContext::Current().orviaDebugLog().Subscribe(std::move(handler));
}

void OrviaAdsManager::UnsubscribeDebugLog(ta::ads::SubscriptionId id) {
    AdsContext::Current().orviaDebugLog().Unsubscribe(id);
}

void OrviaAdsManager::Awake() {
    agent_ = std::make_shared<Agent>(app(), AdsContext::Of(app()), ta::Ref<OrviaAdsManager>(this));
    agent_->position = bannerPosition;
    // Overwrites anything put in GAME_ID earlier; scene data must go into ANDROID_GAME_ID.
    GAME_ID = ANDROID_GAME_ID;
    Initialize();
    StartCoroutine(OnStartAds(5), "OnStartAds");
}

// The banner goes with its manager: nothing else could take it off the screen.
void OrviaAdsManager::OnDestroy() {
    // The agent is null if Awake never ran.
    if (agent_) agent_->sdk().Banner().Hide();
}

ta::Routine OrviaAdsManager::OnStartAds(float time) {
    co_await ta::WaitForSeconds(time);
    ShowNonRewardedAd();
    LoadNonRewardedAd();
    // Counted from Awake, the banner calls come at about 5, 35 and 65 s.
    InvokeRepeating("ShowBannerAd", 0, 30, &OrviaAdsManager::ShowBannerAd);
}

void OrviaAdsManager::Initialize() {
    orvia::OrviaAds& sdk = agent_->sdk();
    if (!sdk.IsSupported()) return;
    try {
        sdk.Initialize(GAME_ID, testMode, agent_);
    } catch (const orvia::OrviaException& e) {
        // The exception ends here as a debug message, so Awake still goes on to start the
        // schedule.
        agent_->DebugLog(std::string("Initialization failed: ") + e.what());
    }
}

void OrviaAdsManager::LoadNonRewardedAd() {
    agent_->Load(VIDEO_PLACEMENT);
}

void OrviaAdsManager::LoadRewardedAd() {
    agent_->Load(REWARDED_VIDEO_PLACEMENT);
}

void OrviaAdsManager::ShowNonRewardedAd() {
    agent_->Show(VIDEO_PLACEMENT);
}

void OrviaAdsManager::ShowRewardedAd() {
    agent_->Show(REWARDED_VIDEO_PLACEMENT);
}

void OrviaAdsManager::LoadBanner() {
    // The agent reads its own copy of the position, so a changed bannerPosition must be handed
    // over before the load.
    agent_->position = bannerPosition;
    agent_->LoadBanner();
}

void OrviaAdsManager::ShowBannerAd() {
    agent_->ShowBanner();
}

void OrviaAdsManager::HideBannerAd() {
    agent_->sdk().Banner().Hide();
}

void OrviaAdsManager::ToggleBanner() {
    showBanner = !showBanner;
    if (showBanner) {
        ShowBannerAd();
    } else {
        HideBannerAd();
    }
}

// Initialize reads GAME_ID and testMode, so a change to either counts from the next Initialize
// call.
void OrviaAdsManager::OnGameIDFieldChanged(const std::string& newInput) {
    GAME_ID = newInput;
}

void OrviaAdsManager::ToggleTestMode(bool isOn) {
    testMode = isOn;
}

bool OrviaAdsManager::SdkInitialized() const {
    return agent_ && agent_->sdk().IsInitialized();
}
