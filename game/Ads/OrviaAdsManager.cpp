#include "game/Ads/OrviaAdsManager.h"

#include <atomic>

#include "ads/android/AndroidBridge.h"
#include "ads/orvia/Listeners.h"
#include "ads/orvia/OrviaAds.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "game/Ads/AdsBuildSettings.h"
#include "game/Ads/AdsContext.h"
#include "game/Ads/BannerHide.h"

namespace orvia = ta::ads::orvia;

// The manager's face to the SDK: its listener, and what the listener calls. It holds no pointer into
// the component, only a handle that the main thread reads, so the SDK's threads can use it at any time.
class OrviaAdsManager::Agent final : public orvia::InitializationListener,
                                     public orvia::LoadListener,
                                     public orvia::ShowListener,
                                     public std::enable_shared_from_this<Agent> {
public:
    Agent(ta::App& app, AdsContext& ads, ta::Ref<OrviaAdsManager> owner)
        : app_(app), sdk_(ads.Orvia()), bridge_(ads.Android()), debugLog_(ads.orviaDebugLog()),
          owner_(std::move(owner)) {}

    orvia::OrviaAds& sdk() { return sdk_; }
    // The manager's banner position, as the main thread last handed it over.
    std::atomic<orvia::BannerPosition> position{orvia::BannerPosition::topRight};

    void DebugLog(const std::string& msg) {
        debugLog_.Raise(msg);
        ta::Debug::Log(msg);
    }

    void Load(const char* placement) { sdk_.Load(placement, weak_from_this()); }
    void Show(const char* placement) {
        sdk_.Show(placement, weak_from_this());
        Load(placement);
    }

    void LoadBanner() {
        DebugLog("Attempting to load banner");
        std::weak_ptr<Agent> weak = weak_from_this();
        bridge_.CurrentActivity().RunOnUiThread([weak] {
            auto self = weak.lock();
            if (!self) return;
            self->sdk_.Banner().Load(OrviaAdsManager::BANNER_PLACEMENT,
                                     {.loadCallback = [] { ta::Debug::Log("Banner loaded"); },
                                      .errorCallback = [](const std::string& message) {
                                          ta::Debug::Log("Banner Error: " + message);
                                      }});
            self->DebugLog("Banner loading on UI thread.");
        });
        sdk_.Banner().SetPosition(position.load());
    }

    void ShowBanner() {
        std::weak_ptr<Agent> weak = weak_from_this();
        sdk_.Banner().Show(OrviaAdsManager::BANNER_PLACEMENT, {.showCallback =
                                                                    [weak] {
                                                                        if (auto self = weak.lock())
                                                                            self->OnBannerShown();
                                                                    },
                                                                .hideCallback = [] {},
                                                                .clickCallback = [] {}});
    }

    void OnInitializationComplete() override {
        DebugLog("Init Success");
        Load(OrviaAdsManager::VIDEO_PLACEMENT);
        Load(OrviaAdsManager::REWARDED_VIDEO_PLACEMENT);
        LoadBanner();
    }
    void OnInitializationFailed(orvia::InitializationError error, const std::string& message) override {
        DebugLog(std::string("Init Failed: [") + orvia::ToString(error) + "]: " + message);
    }
    void OnAdLoaded(const std::string& placementId) override { DebugLog("Load Success: " + placementId); }
    void OnAdFailedToLoad(const std::string& placementId, orvia::LoadError error,
                          const std::string& message) override {
        DebugLog(std::string("Load Failed: [") + orvia::ToString(error) + ":" + placementId + "] " + message);
    }
    void OnShowFailure(const std::string&, orvia::ShowError error, const std::string& message) override {
        DebugLog(std::string("OnOrviaAdsShowFailure: [") + orvia::ToString(error) + "]: " + message);
    }
    void OnShowStart(const std::string& placementId) override { DebugLog("OnOrviaAdsShowStart: " + placementId); }
    void OnShowClick(const std::string& placementId) override { DebugLog("OnOrviaAdsShowClick: " + placementId); }
    void OnShowComplete(const std::string& placementId, orvia::ShowCompletionState state) override {
        DebugLog(std::string("OnOrviaAdsShowComplete: [") + orvia::ToString(state) + "]: " + placementId);
        switch (static_cast<int>(state)) {
            case 0:
                DebugLog("Ad Skipped");
                break;
            case 1:
                DebugLog("Ad Completed");
                break;
            case 2:
                DebugLog("Ad Unknown");
                break;
            default:
                break;
        }
    }

private:
    // On the SDK's thread: the close button's routine starts on the main thread, on the manager.
    void OnBannerShown() {
        ta::Ref<OrviaAdsManager> owner = owner_;
        app_.Post([owner] {
            OrviaAdsManager* manager = owner.get();
            if (!manager) return;
            if (BannerHide* hide = manager->bh.get()) manager->StartCoroutine(hide->CloseBanner());
        });
    }

    ta::App& app_;
    orvia::OrviaAds& sdk_;
    ta::ads::android::AndroidBridge& bridge_;
    ta::ads::Event<std::string>& debugLog_;
    const ta::Ref<OrviaAdsManager> owner_;
};

OrviaAdsManager::OrviaAdsManager() : ANDROID_GAME_ID(AdsBuildSettings::kOrviaAndroidGameId) {
    wantsUpdate = false;
}

OrviaAdsManager::~OrviaAdsManager() = default;

ta::ads::SubscriptionId OrviaAdsManager::SubscribeDebugLog(DebugEvent handler) {
    return AdsContext::Current().orviaDebugLog().Subscribe(std::move(handler));
}

void OrviaAdsManager::UnsubscribeDebugLog(ta::ads::SubscriptionId id) {
    AdsContext::Current().orviaDebugLog().Unsubscribe(id);
}

void OrviaAdsManager::Awake() {
    agent_ = std::make_shared<Agent>(app(), AdsContext::Of(app()), ta::Ref<OrviaAdsManager>(this));
    agent_->position = bannerPosition;
    GAME_ID = ANDROID_GAME_ID;
    Initialize();
    StartCoroutine(OnStartAds(5), "OnStartAds");
}

// The banner goes with its manager: nothing else could take it off the screen.
void OrviaAdsManager::OnDestroy() {
    if (agent_) agent_->sdk().Banner().Hide();
}

ta::Routine OrviaAdsManager::OnStartAds(float time) {
    co_await ta::WaitForSeconds(time);
    ShowNonRewardedAd();
    LoadNonRewardedAd();
    InvokeRepeating("ShowBannerAd", 0, 30, &OrviaAdsManager::ShowBannerAd);
}

void OrviaAdsManager::Initialize() {
    orvia::OrviaAds& sdk = agent_->sdk();
    if (!sdk.IsSupported()) return;
    try {
        sdk.Initialize(GAME_ID, testMode, agent_);
    } catch (const orvia::OrviaException& e) {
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

void OrviaAdsManager::OnGameIDFieldChanged(const std::string& newInput) {
    GAME_ID = newInput;
}

void OrviaAdsManager::ToggleTestMode(bool isOn) {
    testMode = isOn;
}

bool OrviaAdsManager::SdkInitialized() const {
    return agent_ && agent_->sdk().IsInitialized();
}
