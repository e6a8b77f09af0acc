/*
 * Shared set-up for the Orvia tests: placement names, settings without delays, and a listener that
 * writes what the SDK tells it to a Recorder as text. A test makes a recorder first, then the
 * listener on it, then the SDK, and calls Initialise to reach a working state.
 */
#pragma once

#include "ads/orvia/OrviaAds.h"
#include "tests/ads/AdsTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace ta::ads::test {

// Digits only, because initialisation refuses an id with other characters.
inline const std::string gameId = "1234567";
inline const std::string interstitialPlacement = "Interstitial_Android";
inline const std::string rewardedPlacement = "Rewarded_Android";
inline const std::string bannerPlacement = "Banner_Android";

// Removes the waiting but not the threading: callbacks still arrive on the SDK thread, so tests
// must wait for them.
inline orvia::OrviaSettings InstantOrvia() {
    orvia::OrviaSettings settings;
    settings.initDelay = settings.loadDelay = settings.showDelay = std::chrono::milliseconds(0);
    return settings;
}

// All three listener roles, each call written to the recorder as "what:placement:detail".
class RecordingListener final : public orvia::InitializationListener,
                                public orvia::LoadListener,
                                public orvia::ShowListener {
public:
    // Keeps only a reference, so the recorder must outlive the listener.
    explicit RecordingListener(Recorder& calls) : calls_(calls) {}

    void OnInitializationComplete() override { calls_.Add("init complete"); }
    void OnInitializationFailed(orvia::InitializationError error, const std::string& message) override {
        // The message must not be empty, but its text is not recorded, so tests depend on the
        // error code alone.
        EXPECT_FALSE(message.empty());
        calls_.Add(std::string("init failed:") + orvia::ToString(error));
    }
    void OnAdLoaded(const std::string& placementId) override { calls_.Add("loaded:" + placementId); }
    void OnAdFailedToLoad(const std::string& placementId, orvia::LoadError error,
                          const std::string& message) override {
        EXPECT_FALSE(message.empty());
        calls_.Add("load failed:" + placementId + ":" + orvia::ToString(error));
    }
    void OnShowFailure(const std::string& placementId, orvia::ShowError error,
                       const std::string& message) override {
        EXPECT_FALSE(message.empty());
        calls_.Add("show failed:" + placementId + ":" + orvia::ToString(error));
    }
    void OnShowStart(const std::string& placementId) override { calls_.Add("start:" + placementId); }
    void OnShowClick(const std::string& placementId) override { calls_.Add("click:" + placementId); }
    void OnShowComplete(const std::string& placementId, orvia::ShowCompletionState state) override {
        // A rewarded ad closed early gives "complete:Rewarded_Android:skipped".
        calls_.Add("complete:" + placementId + ":" + orvia::ToString(state));
    }

private:
    Recorder& calls_;
};

// Initialises the SDK and waits for the outcome: the recorder's first call.
inline bool Initialise(orvia::OrviaAds& sdk, const std::shared_ptr<RecordingListener>& listener,
                       Recorder& calls) {
    sdk.Initialize(gameId, true, listener);
    // Needs a recorder with no earlier calls, since it looks at the first entry. Later waits on
    // the same recorder start from 2.
    return calls.WaitFor(1) && calls.Names()[0] == "init complete";
}

}  // namespace ta::ads::test
