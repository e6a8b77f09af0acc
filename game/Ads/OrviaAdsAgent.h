#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "ads/android/AndroidBridge.h"
#include "ads/common/Event.h"
#include "ads/orvia/Listeners.h"
#include "ads/orvia/OrviaAds.h"
#include "engine/core/Object.h"
#include "game/Ads/OrviaAdsManager.h"

namespace ta {
class App;
}
class AdsContext;

// The manager's face to the SDK: its listener, and what the listener calls. It holds no pointer into
// the component, only a handle that the main thread reads, so the SDK's threads can use it at any time.
class OrviaAdsManager::Agent final : public ta::ads::orvia::InitializationListener,
                                     public ta::ads::orvia::LoadListener,
                                     public ta::ads::orvia::ShowListener,
                                     public std::enable_shared_from_this<Agent> {
public:
    Agent(ta::App& app, AdsContext& ads, ta::Ref<OrviaAdsManager> owner);

    ta::ads::orvia::OrviaAds& sdk() { return sdk_; }
    // The manager's banner position, as the main thread last handed it over.
    std::atomic<ta::ads::orvia::BannerPosition> position{ta::ads::orvia::BannerPosition::topRight};

    // Raises the debug event, then logs.
    void DebugLog(const std::string& msg);
    void Load(const char* placement);
    // A show, then at once a load of the same placement.
    void Show(const char* placement);
    void LoadBanner();
    void ShowBanner();

    void OnInitializationComplete() override;
    void OnInitializationFailed(ta::ads::orvia::InitializationError error, const std::string& message) override;
    void OnAdLoaded(const std::string& placementId) override;
    void OnAdFailedToLoad(const std::string& placementId, ta::ads::orvia::LoadError error,
                          const std::string& message) override;
    void OnShowFailure(const std::string& placementId, ta::ads::orvia::ShowError error,
                       const std::string& message) override;
    void OnShowStart(const std::string& placementId) override;
    void OnShowClick(const std::string& placementId) override;
    void OnShowComplete(const std::string& placementId, ta::ads::orvia::ShowCompletionState state) override;

private:
    void OnBannerShown();

    ta::App& app_;
    ta::ads::orvia::OrviaAds& sdk_;
    ta::ads::android::AndroidBridge& bridge_;
    ta::ads::Event<std::string>& debugLog_;
    const ta::Ref<OrviaAdsManager> owner_;
};
