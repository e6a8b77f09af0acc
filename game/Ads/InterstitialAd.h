#pragma once
#include <memory>
#include <string>

#include "ads/mobile/InterstitialAd.h"
#include "engine/core/Routine.h"
#include "game/Ads/AdsInitializer.h"
#include "game/Ads/SharedValue.h"

// Keeps one interstitial of the first network ready and shows it after a one-second loading panel;
// the black panel covers the game while it is open. `AdClosed` is the handshake the menus wait on:
// false from an accepted show until the ad has closed, or until its show has failed.
//
// The SDK calls the load callback and the ad's events on its own thread. They only set the two shared
// fields, log, call the SDK and queue the panel changes on MainThreadDispatcher; they hold the shared
// state, not the component, so a late callback after the component is gone stays harmless.
class InterstitialAd : public AdsInitializer {
public:
    InterstitialAd();

    // Set when it starts and again when "Menu" is found active; never cleared.
    static InterstitialAd* instance();

    // The held ad; empty until a load succeeds. Read whole, with the SDK's CanShowAd() test.
    SharedValue<std::shared_ptr<ta::ads::mobile::InterstitialAd>> interstitialAd;
    SharedFlag AdClosed{false};

    void Awake() override;
    void Start() override;
    void OnApplicationFocus(bool focus) override;

    void ShowInterstitialAd();
    // From the main thread or, after a close, from the SDK's.
    void LoadInterstitialAd();
    ta::Routine Init();

private:
    struct Shared;
    ta::Routine ShowAdwithDelay();

    std::shared_ptr<Shared> shared_;
    bool onLaunch = true;
};

// The ad-closed handshake, for flows that go on only after an interstitial: true when one is held and
// can be shown now (the flow then shows it and waits), false when the flow should go on at once.
bool InterstitialCanBeShown();
// What such a flow waits for, tested once per frame: the ad has closed, or the component is gone.
bool InterstitialAdClosed();
