/*
 * Carries the second network's loads, shows and callbacks, and reports their outcomes to the debug
 * event and the log. A successful initialisation loads both video placements and the banner. The
 * banner takes its own path: it loads on the Android UI thread, and its shown callback posts to
 * the App to start the close button's routine.
 */
#include "game/Ads/OrviaAdsAgent.h"

#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "game/Ads/AdsContext.h"
#include "game/Ads/BannerHide.h"

namespace orvia = ta::ads::orvia;
using Agent = OrviaAdsManager::Agent;

Agent::Agent(ta::App& app, AdsContext& ads, ta::Ref<OrviaAdsManager> owner)
    : app_(app), sdk_(ads.Orvia()), bridge_(ads.Android()), debugLog_(ads.orviaDebugLog()),
      owner_(std::move(owner)) {}

void Agent::DebugLog(const std::string& msg) {
    debugLog_.Raise(msg);
    ta::Debug::Log(msg);
}

void Agent::Load(const char* placement) {
    // The agent listens through a weak pointer, so it must be owned by a shared_ptr; otherwise
    // weak_from_this() is empty and no callback reaches it.
    sdk_.Load(placement, weak_from_this());
}

void Agent::Show(const char* placement) {
    sdk_.Show(placement, weak_from_this());
    // Requests the next ad at once, without waiting for the show's outcome.
    Load(placement);
}

// The two banner callbacks write to the log only; the UI thread's own message goes through DebugLog.
void Agent::LoadBanner() {
    DebugLog("Attempting to load banner");
    std::weak_ptr<Agent> weak = weak_from_this();
    bridge_.CurrentActivity().RunOnUiThread([weak] {
        auto self = weak.lock();
        if (!self) return;
        // These two callbacks capture nothing, so they can still log after the agent has gone.
        self->sdk_.Banner().Load(OrviaAdsManager::BANNER_PLACEMENT,
                                 {.loadCallback = [] { ta::Debug::Log("Banner loaded"); },
                                  .errorCallback = [](const std::string& message) {
                                      ta::Debug::Log("Banner Error: " + message);
                                  }});
        self->DebugLog("Banner loading on UI thread.");
    });
    // Outside the queued action, so it may run before the load does.
    sdk_.Banner().SetPosition(position.load());
}

void Agent::ShowBanner() {
    std::weak_ptr<Agent> weak = weak_from_this();
    sdk_.Banner().Show(OrviaAdsManager::BANNER_PLACEMENT, {.showCallback =
                                                                [weak] {
                                                                    if (auto self = weak.lock()) self->OnBannerShown();
                                                                },
                                                            .hideCallback = [] {},
                                                            .clickCallback = [] {}});
}

// On the SDK's thread: the close button's routine starts on the main thread, on the manager.
void Agent::OnBannerShown() {
    // The posted action copies the Ref and so does not need the agent. It looks up the manager
    // only when it runs, since the manager may have been destroyed by then.
    ta::Ref<OrviaAdsManager> owner = owner_;
    app_.Post([owner] {
        OrviaAdsManager* manager = owner.get();
        if (!manager) return;
        // `bh` is set by BannerHide::Start; without one in the scene the banner simply gets no
        // close button.
        if (BannerHide* hide = manager->bh.get()) manager->StartCoroutine(hide->CloseBanner());
    });
}

void Agent::OnInitializationComplete() {
    DebugLog("Init Success");
    Load(OrviaAdsManager::VIDEO_PLACEMENT);
    Load(OrviaAdsManager::REWARDED_VIDEO_PLACEMENT);
    LoadBanner();
}

void Agent::OnInitializationFailed(orvia::InitializationError error, const std::string& message) {
    DebugLog(std::string("Init Failed: [") + orvia::ToString(error) + "]: " + message);
}

void Agent::OnAdLoaded(const std::string& placementId) {
    DebugLog("Load Success: " + placementId);
}

void Agent::OnAdFailedToLoad(const std::string& placementId, orvia::LoadError error, const std::string& message) {
    DebugLog(std::string("Load Failed: [") + orvia::ToString(error) + ":" + placementId + "] " + message);
}

void Agent::OnShowFailure(const std::string&, orvia::ShowError error, const std::string& message) {
    DebugLog(std::string("OnOrviaAdsShowFailure: [") + orvia::ToString(error) + "]: " + message);
}

void Agent::OnShowStart(const std::string& placementId) {
    DebugLog("OnOrviaAdsShowStart: " + placementId);
}

void Agent::OnShowClick(const std::string& placementId) {
    DebugLog("OnOrviaAdsShowClick: " + placementId);
}

void Agent::OnShowComplete(const std::string& placementId, orvia::ShowCompletionState state) {
    DebugLog(std::string("OnOrviaAdsShowComplete: [") + orvia::ToString(state) + "]: " + placementId);
    // Chosen by the state's number: 1 logs the line above and then "Ad Completed", while a value
    // outside 0 to 2 logs only the line above.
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
