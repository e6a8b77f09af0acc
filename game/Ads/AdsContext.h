#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "ads/android/AndroidBridge.h"
#include "ads/common/Event.h"
#include "ads/common/ThreadHooks.h"
#include "ads/mobile/MobileAds.h"
#include "ads/orvia/OrviaAds.h"
#include "engine/core/Subsystem.h"
#include "game/Ads/MainThreadDispatcher.h"

namespace ta {
class App;
}

// The advertising's share of an App: what the ad components keep as statics (the SDKs, the first
// network's "initialised" flag, the dispatcher's queue, the second network's debug event), one per App.
//
// The SDKs' threads must not look anything up in the App (its services are the main thread's), so each
// thread they start is bound to its context; Current() finds it there.
class AdsContext : public ta::Subsystem {
public:
    explicit AdsContext(ta::App& app);
    ~AdsContext() override;
    AdsContext(const AdsContext&) = delete;
    AdsContext& operator=(const AdsContext&) = delete;

    // On the main thread.
    static AdsContext& Of(ta::App& app);
    // On the main thread, the current App's; on a thread of the ad SDKs, the one it works for.
    static AdsContext& Current();

    // The test mode's knobs, read when each SDK is first used; their thread hooks are replaced.
    ta::ads::mobile::MobileAdsSettings mobileSettings;
    ta::ads::orvia::OrviaSettings orviaSettings;

    // Made on first use, on the main thread; gone at the App's shutdown, after every object.
    ta::ads::mobile::MobileAds& Mobile();
    ta::ads::orvia::OrviaAds& Orvia();
    ta::ads::android::AndroidBridge& Android();

    MainThreadDispatcher::Queue& dispatcherQueue() { return dispatcherQueue_; }
    // The first network's SDK has reported that it is initialised; never cleared.
    std::atomic<bool>& mobileInitialized() { return mobileInitialized_; }
    ta::ads::Event<std::string>& orviaDebugLog() { return orviaDebugLog_; }

    // Hooks for a thread that works for this App's ads: it carries the App and this context, and what a
    // callback throws goes to the App's error log.
    ta::ads::ThreadHooks ThreadHooks();

    void OnShutdown(ta::App& app) override;

private:
    template <class Sdk, class Settings>
    Sdk& Made(std::unique_ptr<Sdk>& sdk, const Settings& knobs);
    void StopSdks();

    ta::App& app_;
    MainThreadDispatcher::Queue dispatcherQueue_;
    std::atomic<bool> mobileInitialized_ = false;
    ta::ads::Event<std::string> orviaDebugLog_;
    std::unique_ptr<ta::ads::mobile::MobileAds> mobile_;
    std::unique_ptr<ta::ads::orvia::OrviaAds> orvia_;
    std::unique_ptr<ta::ads::android::AndroidBridge> android_;
    std::vector<int> overlaySources_;
};
