// The first network's interstitial: start-up, the periodic loading, the focus hook, show and load
// requests, the close path and the ad-closed handshake, with the SDK's thread real.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/PlayerPrefs.h"
#include "game/Ads/InterstitialAd.h"
#include "game/Ads/MainThreadDispatcher.h"
#include "tests/game/ads/AdsGame.h"

namespace {

using ads_test::AdsGame;
using ta::LogLevel;

constexpr const char* kLoading = "Loading the interstitial ad.";
constexpr const char* kLoaded = "Interstitial ad loaded with response : ";
constexpr const char* kNotReady = "Interstitial ad is not ready yet.";

// Not initialised by default: then no periodic load comes between a test's own steps.
struct Start {
    bool initialised = false;
    bool online = true;
    std::optional<int> firstLaunch = 0;
};

class Interstitial : public ::testing::Test {
protected:
    AdsGame game;
    InterstitialAd* ad = nullptr;

    void Begin(Start start = {}) {
        game.menu = [](ta::App& app) {
            ta::GameObject& go = app.CreateGameObject("InterstitialAd");
            go.AddComponent<InterstitialAd>();
            go.AddComponent<MainThreadDispatcher>();
        };
        if (start.firstLaunch) game.app->prefs.SetInt("firstLaunch", *start.firstLaunch);
        AdsContext::Of(*game.app).mobileInitialized() = start.initialised;
        game.Boot("Menu");
        game.watchdog->isConnected = start.online;
        game.Step();
        ad = game.Within([] { return InterstitialAd::instance(); });
        ASSERT_NE(ad, nullptr);
    }
    bool Showable() const {
        auto held = ad->interstitialAd.Load();
        return held && held->CanShowAd();
    }
    // A load asked for by hand, and its answer.
    void LoadOne() {
        int loaded = game.Count(kLoaded);
        game.Within([&] { ad->LoadInterstitialAd(); });
        ASSERT_TRUE(game.SettleLog(LogLevel::Info, kLoaded, loaded + 1));
        ASSERT_TRUE(Showable());
    }
    // An accepted show, through the loading panel, up to the open ad over the black panel.
    void ShowOne() {
        game.Within([&] { ad->ShowInterstitialAd(); });
        ASSERT_FALSE(ad->AdClosed);
        ASSERT_TRUE(game.loadingShown());
        game.Advance(1.0);
        ASSERT_FALSE(game.loadingShown());
        ASSERT_TRUE(game.Settle([&] { return game.blackShown(); })) << "opened";
    }
    bool CloseTheOpenAd() {
        return game.Within([] { return AdsContext::Current().Mobile().CloseFullScreen(); });
    }
};

TEST_F(Interstitial, FirstRunShowsNothingAtTheStartWhileTheLoopStillLoads) {
    Begin({.initialised = true, .firstLaunch = 0});
    game.Advance(0.875);
    EXPECT_EQ(game.Count(kLoading), 0) << "the loop's first load comes after 1 s";
    game.Advance(0.125);
    EXPECT_EQ(game.Count(kLoading), 1);
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, kLoaded));
    game.Advance(2.0);
    EXPECT_FALSE(game.loadingShown());
    EXPECT_FALSE(game.blackShown());
    EXPECT_TRUE(Showable()) << "held, not shown";
    game.Advance(28.0);
    EXPECT_EQ(game.Count("Interstitial ad is already loaded and can be shown."), 1) << "the loop's second run";
}

TEST_F(Interstitial, LaterRunShowsTheFirstShowableAdAfterTheLoadingSecond) {
    Begin({.initialised = true, .firstLaunch = 1});
    game.Advance(1.0);
    ASSERT_TRUE(game.Settle([&] { return game.loadingShown(); })) << "shown as soon as one is showable";
    EXPECT_FALSE(ad->AdClosed);
    game.Advance(0.875);
    EXPECT_TRUE(game.loadingShown());
    game.Advance(0.125);
    EXPECT_FALSE(game.loadingShown());
    EXPECT_TRUE(game.Settle([&] { return game.blackShown(); }));
    EXPECT_EQ(game.Count(kNotReady, LogLevel::Error), 0);
}

TEST_F(Interstitial, AbsentPreferenceCountsAsAFirstRun) {
    Begin({.initialised = true, .firstLaunch = std::nullopt});
    game.Advance(1.0);
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, kLoaded));
    game.Advance(1.0);
    EXPECT_FALSE(game.loadingShown());
}

struct LoopCase {
    bool initialised, online, loads;
};

class InterstitialLoop : public Interstitial, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(InterstitialLoop, StartsOnlyWhenInitialisedAndOnlineAsTheMenuBecomesActive) {
    const LoopCase c = GetParam();
    Begin({.initialised = c.initialised, .online = c.online});
    // What changes afterwards no longer matters.
    game.watchdog->isConnected = true;
    AdsContext::Of(*game.app).mobileInitialized() = true;
    // In steps that let each answer arrive before the next run.
    game.Advance(1.0);
    ASSERT_TRUE(!c.loads || game.SettleLog(LogLevel::Info, kLoaded));
    game.Advance(30.0);
    game.Advance(30.0);
    game.Quiet();
    // At 1 s a load; at 31 and 61 s the held ad is still showable.
    EXPECT_EQ(game.Count(kLoading), c.loads ? 1 : 0);
    EXPECT_EQ(game.Count("Interstitial ad is already loaded and can be shown."), c.loads ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Start, InterstitialLoop,
                         ::testing::Values(LoopCase{true, true, true}, LoopCase{true, false, false},
                                           LoopCase{false, true, false}));

// The component exists at the launch, whose focus gain the App gives in the first frame: the first
// return to the app is a later gain.
TEST_F(Interstitial, TheLaunchsFocusGainShowsNothingTheFirstReturnShowsAReadyAd) {
    Begin();
    LoadOne();
    game.Step();
    EXPECT_FALSE(game.loadingShown()) << "the launch's focus gain";
    game.app->SetFocus(false);
    EXPECT_FALSE(game.loadingShown()) << "a loss does nothing";
    game.app->SetFocus(true);
    EXPECT_TRUE(game.loadingShown());
    EXPECT_FALSE(ad->AdClosed);
}

// One made after the launch takes its own first gain.
TEST_F(Interstitial, OneMadeAfterTheLaunchShowsNothingOnItsFirstFocusGain) {
    Begin();
    ta::Ref<InterstitialAd> atLaunch = ad;
    game.app->LoadScene("Menu");  // a fresh copy of the menu, with a component of its own
    game.Step();
    game.Step();
    ad = game.Within([] { return InterstitialAd::instance(); });
    ASSERT_NE(ad, nullptr);
    ASSERT_TRUE(atLaunch.destroyed());
    LoadOne();
    for (bool shows : {false, true}) {
        game.app->SetFocus(false);
        game.app->SetFocus(true);
        EXPECT_EQ(game.loadingShown(), shows);
    }
}

TEST_F(Interstitial, LoadWithAShowableAdOnlyLogs) {
    Begin();
    LoadOne();
    auto held = ad->interstitialAd.Load();
    game.Within([&] { ad->LoadInterstitialAd(); });
    game.Quiet();
    EXPECT_EQ(game.Count("Interstitial ad is already loaded and can be shown."), 1);
    EXPECT_EQ(game.Count(kLoading), 1);
    EXPECT_EQ(ad->interstitialAd.Load(), held);
}

TEST_F(Interstitial, ShowWithoutAnAdOnlyLogsAndLeavesTheHandshakeAlone) {
    Begin();
    for (bool closed : {false, true}) {
        ad->AdClosed = closed;
        EXPECT_FALSE(game.Within([] { return InterstitialCanBeShown(); })) << "a waiting flow goes on at once";
        game.Within([&] { ad->ShowInterstitialAd(); });
        EXPECT_EQ(bool(ad->AdClosed), closed);
        EXPECT_FALSE(game.loadingShown());
    }
    EXPECT_EQ(game.Count(kNotReady, LogLevel::Error), 2);
}

TEST_F(Interstitial, ClosingHidesTheBlackPanelAtTheNextDrainLoadsAtOnceAndEndsTheHandshake) {
    Begin();
    LoadOne();
    ASSERT_TRUE(game.Within([] { return InterstitialCanBeShown(); }));
    ShowOne();
    EXPECT_FALSE(game.Within([] { return InterstitialAdClosed(); }));
    const int loads = game.Count(kLoading);

    ASSERT_TRUE(CloseTheOpenAd());
    ASSERT_TRUE(game.WaitFor([&] { return bool(ad->AdClosed); }));
    // Between frames: the handler has run on the SDK's thread, the dispatcher has not yet.
    EXPECT_TRUE(game.blackShown());
    EXPECT_EQ(game.Count(kLoading), loads + 1) << "the next ad is asked for at once";
    EXPECT_TRUE(game.Within([] { return InterstitialAdClosed(); }));
    game.Step();
    EXPECT_FALSE(game.blackShown());
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, kLoaded, 2));
    EXPECT_TRUE(Showable()) << "the shown ad was replaced";
}

// A show that never opens must still end the handshake, or the flows waiting on it hang.
TEST_F(Interstitial, FailedPresentationEndsTheHandshakeWithoutTheBlackPanel) {
    game.mobile().showFails = true;
    Begin();
    LoadOne();
    game.Within([&] { ad->ShowInterstitialAd(); });
    game.Advance(1.0);
    ASSERT_TRUE(game.Settle([&] { return bool(ad->AdClosed); }));
    game.Step();
    EXPECT_FALSE(game.blackShown());
    EXPECT_FALSE(game.loadingShown());
    EXPECT_EQ(game.Count("Interstitial ad failed to show with error : Code: showFailed", LogLevel::Error), 1);
    EXPECT_EQ(game.Count(kLoading), 2) << "the used ad is replaced, as after a close";
}

TEST_F(Interstitial, AdGoneWhenTheLoadingSecondEndsEndsTheHandshake) {
    Begin();
    LoadOne();
    game.Within([&] { ad->ShowInterstitialAd(); });
    game.Advance(0.5);
    ad->interstitialAd.Load()->Destroy();
    game.Advance(0.5);
    EXPECT_TRUE(ad->AdClosed) << "in the frame the second ends";
    EXPECT_FALSE(game.loadingShown());
    game.Quiet();
    EXPECT_FALSE(game.blackShown());
    EXPECT_EQ(game.Count("Interstitial ad is no longer ready to be shown; the show is given up.", LogLevel::Error), 1);
}

TEST_F(Interstitial, FailedLoadLogsTheSdkErrorAndHoldsNothing) {
    game.mobile().fill.mode = ta::ads::FillMode::none;
    Begin();
    game.Within([&] { ad->LoadInterstitialAd(); });
    ASSERT_TRUE(game.SettleLog(LogLevel::Error, "interstitial ad failed to load an ad with error : Code: noFill"));
    EXPECT_EQ(ad->interstitialAd.Load(), nullptr);
}

}  // namespace
