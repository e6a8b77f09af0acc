// The first network's start-up and "firstLaunch", its banner and its rewarded ad, and the button that
// shows an interstitial; the SDK's thread real.
#include <gtest/gtest.h>

#include <optional>

#include "engine/ui/Button.h"
#include "game/Ads/AdsInitializer.h"
#include "game/Ads/BannerAd.h"
#include "game/Ads/ClickListenerAd.h"
#include "game/Ads/InterstitialAd.h"
#include "game/Ads/RewardedAd.h"
#include "tests/game/ads/AdsGame.h"

namespace {

using ads_test::AdsGame;
using ta::LogLevel;

constexpr ta::ads::ScreenSize kScreen{1280, 720};
constexpr const char* kInitialised = "Mobile Ads SDK initialized.";

// Counts surfaces of every kind; in the banner tests the banner is the only ad asked for, so 1
// means it is on screen and 0 means it is hidden, destroyed or not loaded.
size_t MobileSurfaces(AdsGame& game) {
    return AdsContext::Of(*game.app).Mobile().Surfaces(kScreen).size();
}

// --- "firstLaunch" ---------------------------------------------------------------------------------

TEST(FirstLaunch, EachStartMovesAbsentToZeroAndZeroToOneAndLeavesTheRest) {
    // An empty "stored" leaves the preference unwritten before the start; "after" is what one
    // start must leave behind.
    struct Case {
        std::optional<int> stored;
        int after;
    };
    for (Case c : {Case{std::nullopt, 0}, Case{0, 1}, Case{1, 1}, Case{5, 5}, Case{-1, -1}}) {
        AdsGame game;
        // With an SDK that never answers, the preference must still move, so the change cannot
        // depend on initialisation finishing.
        game.mobile().init = ta::ads::mobile::InitOutcome::never;
        game.menu = [](ta::App& app) { app.CreateGameObject("AdsInitializer").AddComponent<AdsInitializer>(); };
        if (c.stored) game.app->prefs.SetInt("firstLaunch", *c.stored);
        game.Boot("Menu");
        game.Step();
        // The fallback 99 is none of the expected values, so a key that was never written fails
        // the check instead of passing as 0.
        EXPECT_EQ(game.app->prefs.GetInt("firstLaunch", 99), c.after) << (c.stored ? *c.stored : 99);
    }
}

TEST(FirstLaunch, AFreshInstallReadsZeroThenOneAtTheNextStartAndStaysThere) {
    AdsGame game;
    game.menu = [](ta::App& app) { app.CreateGameObject("AdsInitializer").AddComponent<AdsInitializer>(); };
    // Starts in a scene without the component, to show that launching the app alone writes
    // nothing.
    game.Boot("Other");
    game.Step();
    EXPECT_FALSE(game.app->prefs.HasKey("firstLaunch"));
    // Each pass loads the menu afresh and so starts a new component: absent becomes 0, then 0
    // becomes 1, then 1 stays. Going back to "Other" in between ends the old one.
    for (int expected : {0, 1, 1}) {
        game.app->LoadScene("Menu");
        game.Step();
        game.Step();
        EXPECT_EQ(game.app->prefs.GetInt("firstLaunch", 99), expected);
        game.app->LoadScene("Other");
        game.Step();
    }
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, kInitialised, 3)) << "each start asks the SDK";
    EXPECT_TRUE(game.Within([] { return AdsInitializer::isInitialized(); }));
}

// --- banner ----------------------------------------------------------------------------------------

class Banner : public ::testing::Test {
protected:
    AdsGame game;
    BannerAd* banner = nullptr;

    // The scene builder is set before Boot, which loads the menu from it. The optional initializer
    // is created ahead of the banner, and the single step lets both start. Tests that change the
    // SDK's behaviour or the initialised flag do so before calling this.
    void Begin(bool withInitializer = false) {
        game.menu = [withInitializer](ta::App& app) {
            if (withInitializer) app.CreateGameObject("AdsInitializer").AddComponent<AdsInitializer>();
            app.CreateGameObject("BannerAd").AddComponent<BannerAd>().adPosition = ta::ads::mobile::AdPosition::top;
        };
        game.Boot("Menu");
        game.Step();
        banner = game.Within([] { return BannerAd::instance(); });
        ASSERT_NE(banner, nullptr);
    }
    // The view is tested first because the component has none until it creates one.
    bool Loaded() { return banner->view() && banner->view()->IsLoaded(); }
};

TEST_F(Banner, StartingBeforeInitialisationAsksTheSdkAgainAndStillLoads) {
    Begin(/*withInitializer=*/true);
    // The initializer's request is not yet answered when the banner starts, so the banner sees an
    // uninitialised SDK and asks as well: two requests, two log lines.
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, kInitialised, 2)) << "the plain start-up and the banner's";
    ASSERT_TRUE(game.Settle([&] { return Loaded(); }));
    EXPECT_EQ(MobileSurfaces(game), 1u) << "a loaded view is on screen by the SDK's default";
    // The exact list also proves that the second initialisation answer causes neither another view
    // nor another load.
    EXPECT_EQ(game.Lines({"banner"}),
              (std::vector<std::string>{"Creating banner view", "Loading banner ad."}));
}

TEST_F(Banner, AnSdkThatNeverInitialisesStillGetsTheBanner) {
    // The banner's load does not wait for the answer to its own initialisation request, or it
    // would never come here.
    game.mobile().init = ta::ads::mobile::InitOutcome::never;
    Begin();
    ASSERT_TRUE(game.Settle([&] { return Loaded(); }));
    EXPECT_FALSE(game.Within([] { return AdsInitializer::isInitialized(); }));
}

TEST_F(Banner, AlreadyInitialisedItDoesNotAskAgain) {
    // Set before Begin, since the banner looks at the flag when it starts.
    AdsContext::Of(*game.app).mobileInitialized() = true;
    Begin();
    ASSERT_TRUE(game.Settle([&] { return Loaded(); }));
    // Any answer still on its way gets its chance to be logged before the count of zero is taken.
    game.Quiet();
    EXPECT_EQ(game.Count(kInitialised), 0);
}

TEST_F(Banner, CreatingAViewWhileOneExistsDestroysItFirstAndLeavesOne) {
    Begin();
    ASSERT_TRUE(game.Settle([&] { return Loaded(); }));
    // Kept so that the old view can still be questioned after the component has replaced it.
    auto old = banner->view();
    // Drops the lines of the first creation, leaving only those of the call under test.
    game.log->Clear();
    game.Within([&] { banner->CreateBannerView(); });
    // "Creating" comes first because it is logged on entry, before the existing view is found and
    // destroyed.
    EXPECT_EQ(game.Lines({"banner view"}),
              (std::vector<std::string>{"Creating banner view", "Destroying banner view."}));
    EXPECT_FALSE(old->IsLoaded()) << "destroyed through the SDK";
    EXPECT_NE(banner->view(), old);
    EXPECT_EQ(MobileSurfaces(game), 0u) << "the new view is not loaded, the old one is gone";
}

TEST_F(Banner, DestroyLeavesANewUnloadedViewThatALaterLoadLoads) {
    Begin();
    ASSERT_TRUE(game.Settle([&] { return Loaded(); }));
    game.Within([&] { banner->DestroyAd(); });
    // DestroyAd does not leave the component empty: a new view takes the old one's place, but
    // nothing is loaded into it.
    ASSERT_NE(banner->view(), nullptr);
    game.Quiet();
    EXPECT_FALSE(Loaded()) << "no load was asked for";
    EXPECT_EQ(MobileSurfaces(game), 0u);
    game.Within([&] { banner->LoadAd(); });
    EXPECT_TRUE(game.Settle([&] { return Loaded(); }));
    EXPECT_EQ(MobileSurfaces(game), 1u);
}

TEST_F(Banner, ShowAdHidesAndShowsTheSameViewWithoutANewLoad) {
    Begin();
    ASSERT_TRUE(game.Settle([&] { return Loaded(); }));
    // The surface count goes from 1 to 0 and back to 1 while the log keeps a single load line, so
    // hiding keeps the loaded ad.
    game.Within([&] { banner->ShowAd(false); });
    EXPECT_EQ(MobileSurfaces(game), 0u);
    game.Within([&] { banner->ShowAd(true); });
    EXPECT_EQ(MobileSurfaces(game), 1u);
    EXPECT_EQ(game.Count("Loading banner ad."), 1);
}

TEST_F(Banner, GoesWithItsComponent) {
    Begin();
    ASSERT_TRUE(game.Settle([&] { return Loaded(); }));
    // Taken before the scene change, because the component that owns it is gone afterwards.
    auto view = banner->view();
    game.app->LoadScene("Other");
    game.Step();
    EXPECT_FALSE(view->IsLoaded());
    EXPECT_EQ(MobileSurfaces(game), 0u);
    EXPECT_EQ(game.Within([] { return BannerAd::instance(); }), nullptr) << "reads as absent";
}

TEST(BannerBeforeItsStart, ShowAdWithoutAViewDoesNothing) {
    AdsGame game;
    game.menu = [](ta::App& app) {
        auto& banner = app.CreateGameObject("BannerAd").AddComponent<BannerAd>();
        // Disabled while the scene is being built, so its start has not run and no view exists
        // when ShowAd is called.
        banner.SetEnabled(false);
    };
    game.Boot("Menu");
    game.Step();
    auto* banner = game.app->FindObjectOfType<BannerAd>();
    ASSERT_NE(banner, nullptr);
    game.Within([&] { banner->ShowAd(true); });
    EXPECT_EQ(banner->view(), nullptr);
}

// --- rewarded --------------------------------------------------------------------------------------

class Rewarded : public ::testing::Test {
protected:
    AdsGame game;
    RewardedAd* rewarded = nullptr;

    void Begin() {
        game.menu = [](ta::App& app) { app.CreateGameObject("RewardedAd").AddComponent<RewardedAd>(); };
        game.Boot("Menu");
        game.Step();
        rewarded = game.app->FindObjectOfType<RewardedAd>();
        ASSERT_NE(rewarded, nullptr);
    }
};

// Begin has already run the first frame, in which the start only begins to wait; the load comes in
// the step after it, with or without an answer from the SDK.
TEST_F(Rewarded, NotInitialisedItLoadsAfterExactlyOneFrame) {
    game.mobile().init = ta::ads::mobile::InitOutcome::never;
    Begin();
    EXPECT_EQ(game.Count("Loading the rewarded ad."), 0) << "its first frame";
    game.Step();
    EXPECT_EQ(game.Count("Loading the rewarded ad."), 1);
}

TEST_F(Rewarded, InitialisedItLoadsAtOnce) {
    // With the flag set before the start there is no waiting frame, so the load is already logged
    // after Begin's single step.
    AdsContext::Of(*game.app).mobileInitialized() = true;
    Begin();
    EXPECT_EQ(game.Count("Loading the rewarded ad."), 1);
}

TEST_F(Rewarded, ShowsTheOneAdOfItsStartLogsTheRewardAndLoadsNoOther) {
    // A fractional amount, to check that the decimals reach the log line; the default reward
    // further down covers a whole number.
    game.mobile().reward = {.type = "gems", .amount = 2.5};
    Begin();
    // The SDK is not initialised when the component starts, so the load needs this second frame.
    game.Step();
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, "Rewarded ad loaded with response : { Response ID: test-response-1"));
    game.Within([&] { rewarded->ShowRewardedAd(); });
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, "Rewarded ad rewarded the user. Type: gems, amount: 2.5."));
    // The reward is logged while the ad is still open; it is closed here so that the later show
    // request meets a used ad and not an open one.
    ASSERT_TRUE(game.Within([] { return AdsContext::Current().Mobile().CloseFullScreen(); }));
    game.Quiet();
    // A minute passes without a new load: unlike the interstitial, the rewarded ad has no loop
    // that refills it.
    game.Advance(60.0);
    game.Within([&] { rewarded->ShowRewardedAd(); });  // the used ad: nothing, no log
    game.Quiet();
    EXPECT_EQ(game.Count("Loading the rewarded ad."), 1);
    EXPECT_EQ(game.Count("Rewarded ad rewarded the user."), 1);
    EXPECT_FALSE(game.log->Contains(LogLevel::Error, ""));
}

TEST_F(Rewarded, AWholeAmountIsWrittenWithoutDecimals) {
    Begin();
    game.Step();
    // Waits for the held ad itself, as a show request before it arrives would do nothing.
    ASSERT_TRUE(game.Settle([&] { return rewarded->held() != nullptr; }));
    game.Within([&] { rewarded->ShowRewardedAd(); });
    EXPECT_TRUE(game.SettleLog(LogLevel::Info, "Rewarded ad rewarded the user. Type: coins, amount: 10."));
}

TEST_F(Rewarded, AFailedLoadLogsTheSdkError) {
    // Set before Begin, so that the one load of the start already meets the empty fill.
    game.mobile().fill.mode = ta::ads::FillMode::none;
    Begin();
    game.Step();
    EXPECT_TRUE(game.SettleLog(LogLevel::Error, "Rewarded ad failed to load an ad with error : Code: noFill, Message: No fill."));
    EXPECT_EQ(rewarded->held(), nullptr);
}

// --- the button that shows an interstitial ----------------------------------------------------------

TEST(ClickListener, AButtonWithItShowsTheInterstitialAndOneWithoutAnInterstitialDoesNothing) {
    for (bool withInterstitial : {true, false}) {
        AdsGame game;
        ta::Button* button = nullptr;
        // Captures by reference: the button's address is filled in when Boot builds the scene. The
        // interstitial, where there is one, is created before the listener that looks for it.
        game.menu = [&](ta::App& app) {
            if (withInterstitial) app.CreateGameObject("Ads").AddComponent<InterstitialAd>();
            ta::GameObject& go = app.CreateGameObject("TutorialBtn");
            button = &go.AddComponent<ta::Button>();
            go.AddComponent<ClickListenerAd>();
        };
        game.Boot("Menu");
        game.Step();
        // "Ads" is the name of the object that carries the interstitial.
        EXPECT_EQ(game.Count("InterstitialAd found: Ads"), withInterstitial ? 1 : 0);
        // The listener is attached only once an interstitial has been found, which is why the
        // click below is harmless without one.
        EXPECT_EQ(button->onClick.listenerCount(), withInterstitial ? 1 : 0);
        game.Within([&] { button->onClick.Invoke(); });
        // No ad has been loaded, so a request that gets through ends in this error; its presence
        // shows that the click reached the interstitial.
        EXPECT_EQ(game.Count("Interstitial ad is not ready yet.", LogLevel::Error), withInterstitial ? 1 : 0)
            << "a click is a show request";
    }
}

}  // namespace
