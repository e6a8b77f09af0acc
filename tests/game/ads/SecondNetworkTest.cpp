// The second network: the manager's start-up and logs, the banner's close-button cycle and the
// executor, with the SDK's thread and the Android UI thread real.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuild.h"
#include "game/Ads/AdsExecutor.h"
#include "game/Ads/BannerHide.h"
#include "game/Ads/OrviaAdsAgent.h"
#include "game/Ads/OrviaAdsManager.h"
#include "tests/game/ads/AdsGame.h"

namespace {

using ads_test::AdsGame;
using ta::LogLevel;
namespace orvia = ta::ads::orvia;

// Boots a game with an ad manager in "Menu" and checks what the manager logs and what the SDK
// shows. Options set through game.orvia() have to be in place before Begin(), because
// initialisation starts when the manager wakes. Two clocks run side by side: Step() and Advance()
// move game time, which drives the start-up show and the banner timer, while SettleLog() waits in
// real time for the SDK's and the UI thread. A test therefore waits for the log line it builds on
// before it moves the game clock.
constexpr ta::ads::ScreenSize kScreen{1280, 720};

class SecondNetwork : public ::testing::Test {
protected:
    AdsGame game;
    OrviaAdsManager* manager = nullptr;
    BannerHide* closer = nullptr;

    // The manager, and with `closeButton` its banner's close button, in "Menu".
    void Begin(bool closeButton = false) {
        // Boot() runs this callback while it builds "Menu", so it has to be set first. `closer`
        // stays null without the close button, and CloseButtonShown() may then not be called.
        game.menu = [this, closeButton](ta::App& app) {
            auto& m = app.CreateGameObject("OrviaAdsManager").AddComponent<OrviaAdsManager>();
            m.bannerPosition = orvia::BannerPosition::topRight;
            if (!closeButton) return;
            ta::Canvas& canvas = ta::ui::CreateCanvas(app, "AdsCanvas");
            ta::Button& button = ta::ui::CreateButton(canvas.transform(), "CloseBannerBtn", "X",
                                                      ta::RectDef::At({1, 1}, {-8, -58}, {44, 44}));
            closer = &canvas.gameObject().AddComponent<BannerHide>();
            closer->closeBannerBtn = &button;
            closer->time = 3;
        };
        game.Boot("Menu");
        // Begin() leaves the game clock at 0.125 s, so advancing 4.875 s from here ends at 5 s.
        game.Step();
        manager = game.app->FindObjectOfType<OrviaAdsManager>();
        ASSERT_NE(manager, nullptr);
    }
    ta::ads::orvia::OrviaAds& Sdk() { return AdsContext::Of(*game.app).Orvia(); }
    bool BannerShown() {
        for (const auto& s : Sdk().Surfaces(kScreen))
            if (s.kind == ta::ads::AdKind::banner) return true;
        return false;
    }
    bool CloseButtonShown() { return closer->closeBannerBtn->gameObject().activeSelf(); }
};

TEST_F(SecondNetwork, WakingStartsTheSdkWithTheBuildsGameIdAndLoadsEverything) {
    Begin();
    EXPECT_EQ(manager->GAME_ID, manager->ANDROID_GAME_ID);
    EXPECT_EQ(manager->ANDROID_GAME_ID.size(), 7u);
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, "Banner loaded"));
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, "Load Success: ", 2));
    // The SDK's thread and the UI thread interleave; each message comes once, "Init Success" first.
    const std::vector<std::string> lines = game.Lines({"Init", "Load Success", "banner", "Banner"});
    // "Init Success" and the five messages below make six; the total catches a repeated message or
    // one that the list lacks.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Init Success");
    for (const char* m : {"Attempting to load banner", "Load Success: Interstitial_Android",
                          "Load Success: Rewarded_Android", "Banner loading on UI thread.", "Banner loaded"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), m), 1) << m;
    EXPECT_EQ(game.Lines({"Init"}), (std::vector<std::string>{"Init Success"}));
    EXPECT_TRUE(manager->SdkInitialized());
}

TEST_F(SecondNetwork, ShowCompletedGivesTheStateMessageAndOneMoreForTheKnownStates) {
    game.orvia().supported = false;  // no initialisation, so no other message comes meanwhile
    Begin();
    struct Case {
        int state;
        std::vector<std::string> lines;
    };
    // State 2 is a known state called unknown and gets both messages. 7 lies outside the known
    // states: its first line reads [unknown] as well, but no second line follows.
    const std::vector<Case> cases = {
        {0, {"OnOrviaAdsShowComplete: [skipped]: Rewarded_Android", "Ad Skipped"}},
        {1, {"OnOrviaAdsShowComplete: [completed]: Rewarded_Android", "Ad Completed"}},
        {2, {"OnOrviaAdsShowComplete: [unknown]: Rewarded_Android", "Ad Unknown"}},
        {7, {"OnOrviaAdsShowComplete: [unknown]: Rewarded_Android"}},
    };
    std::vector<std::string> raised;
    std::mutex raisedMutex;
    auto id = game.Within([&] {
        return OrviaAdsManager::SubscribeDebugLog([&](const std::string& msg) {
            std::lock_guard lock(raisedMutex);
            raised.push_back(msg);
        });
    });
    for (const Case& c : cases) {
        {
            std::lock_guard lock(raisedMutex);
            raised.clear();
        }
        // The messages are raised before this call returns, so no wait follows. The mutex must be
        // free during the call, because the handler takes it on the same thread and would
        // otherwise deadlock.
        manager->agent()->OnShowComplete("Rewarded_Android", static_cast<orvia::ShowCompletionState>(c.state));
        std::lock_guard lock(raisedMutex);
        EXPECT_EQ(raised, c.lines) << "state " << c.state;
    }
    // The handler refers to this function's locals, so it has to go before they do.
    game.Within([&] { OrviaAdsManager::UnsubscribeDebugLog(id); });
}

TEST_F(SecondNetwork, LoadFailedNamesTheKindAndPlacementInsideTheBracketsAndTheMessageBehind) {
    game.orvia().fill.mode = ta::ads::FillMode::none;
    Begin();
    // The line is built as [error:placement] followed by the SDK's own message; the banner's
    // failure has a line of its own without brackets.
    EXPECT_TRUE(game.SettleLog(
        LogLevel::Info, "Load Failed: [noFill:Interstitial_Android] No fill for placement 'Interstitial_Android'."));
    EXPECT_TRUE(game.SettleLog(LogLevel::Info, "Banner Error: No fill for banner placement 'Banner_Android'."));
}

TEST_F(SecondNetwork, TheStartUpShowBeforeAnyLoadHasEndedFailsAndTheLoadsGoOn) {
    // Loads take 3 s of real time; the 5 s of game time pass in a few milliseconds.
    game.orvia().loadDelay = std::chrono::milliseconds(3000);
    Begin();
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, "Init Success"));
    game.Advance(4.75);  // it woke at 0 s, before the first frame
    EXPECT_EQ(game.Count("OnOrviaAdsShowFailure"), 0);
    game.Advance(0.125);
    // This wait has to end well inside the 3 s of real loading, or the zero count below would no
    // longer hold.
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, "OnOrviaAdsShowFailure: [notReady]: "));
    EXPECT_EQ(game.Count("Load Success"), 0) << "nothing had loaded yet";
    // The start-up's load and the show's, besides the initialisation's.
    EXPECT_TRUE(game.SettleLog(LogLevel::Info, "Load Success: Interstitial_Android", 3));
}

TEST_F(SecondNetwork, ToggleBannerTwiceShowsThenHides) {
    Begin();
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, "Banner loaded"));
    ASSERT_FALSE(BannerShown());
    game.Within([&] { manager->ToggleBanner(); });
    EXPECT_TRUE(BannerShown());
    game.Within([&] { manager->ToggleBanner(); });
    EXPECT_FALSE(BannerShown());
    EXPECT_TRUE(Sdk().Banner().IsLoaded()) << "hidden, not destroyed";
}

// In game seconds: the banner shows at 5, the button at 8, closing hides both at 8, the banner is
// back at 35 and the button at 38. The banner timer thus repeats every 30 s, and closing the
// banner does not restart it.
TEST_F(SecondNetwork, TheCloseButtonHidesTheBannerUntilTheTimersNextRun) {
    Begin(/*closeButton=*/true);
    EXPECT_FALSE(CloseButtonShown()) << "hidden at its start";
    EXPECT_EQ(manager->bh.get(), closer);
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, "Banner loaded"));
    game.Advance(4.875);  // to 5 s: the start-up interstitial, then the banner timer's first run
    ASSERT_TRUE(BannerShown());
    game.Quiet();  // the shown report reaches the main thread
    game.Advance(2.875);
    EXPECT_FALSE(CloseButtonShown());
    game.Advance(0.125);
    EXPECT_TRUE(CloseButtonShown()) << "3 s after the show";

    game.Within([&] { closer->HideBannerBtn(); });
    EXPECT_FALSE(BannerShown());
    EXPECT_FALSE(CloseButtonShown());
    game.Advance(26.875);  // to 34.875 s
    EXPECT_FALSE(BannerShown());
    game.Advance(0.125);
    EXPECT_TRUE(BannerShown()) << "the timer's run at 35 s";
    // The button's countdown begins when the shown report arrives, so the report has to be
    // delivered before game time moves on.
    game.Quiet();
    game.Advance(3.0);
    EXPECT_TRUE(CloseButtonShown());
}

class Executor : public SecondNetwork, public ::testing::WithParamInterface<bool> {};

TEST_P(Executor, ShowsTheBannerAtItsStartOnlyWhenTheSdkIsInitialised) {
    const bool initialised = GetParam();
    // An hour outlasts the test, so the initialisation stays pending instead of failing.
    if (!initialised) game.orvia().initDelay = std::chrono::hours(1);
    Begin();
    if (initialised) {
        ASSERT_TRUE(game.SettleLog(LogLevel::Info, "Banner loaded"));
    }
    auto* executor = game.Within([&]() -> AdsExecutor* {
        auto& e = game.app->CreateGameObject("AdsExecutor").AddComponent<AdsExecutor>();
        e.onSceneLoad = true;
        e.selectedOption = "Banner";
        return &e;
    });
    game.Step();
    EXPECT_EQ(executor->uam.get(), manager);
    EXPECT_EQ(BannerShown(), initialised);
    EXPECT_TRUE(manager->IsInvoking("ShowBannerAd")) << "its own banner timer, on the manager";
    // When initialised there are two attempts, one from the initialisation and one from the
    // executor. Otherwise the executor's is the single one, logged even though the SDK is not
    // ready.
    EXPECT_EQ(game.Count("Attempting to load banner"), initialised ? 2 : 1) << "and one more banner load";
}

INSTANTIATE_TEST_SUITE_P(SdkInitialised, Executor, ::testing::Bool());

TEST_F(SecondNetwork, OnAnUnsupportedPlatformNothingInitialisesWhileTheStartUpStillCallsTheSdk) {
    game.orvia().supported = false;
    Begin();
    game.Quiet();
    EXPECT_EQ(game.Count("Init"), 0);
    game.Advance(5.0);
    EXPECT_TRUE(game.SettleLog(LogLevel::Info, "OnOrviaAdsShowFailure: [notInitialized]: "));
    // Two loads fail, the start-up's and the show's; with a working SDK the initialisation adds a
    // third.
    EXPECT_TRUE(game.SettleLog(LogLevel::Info, "Load Failed: [notInitialized:Interstitial_Android] ", 2));
    EXPECT_TRUE(manager->IsInvoking("ShowBannerAd"));
}

TEST_F(SecondNetwork, AFailedInitialisationIsLoggedAndLoadsNothingOnItsOwn) {
    game.orvia().initFailure = orvia::InitFailure{};
    Begin();
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, "Init Failed: [internalError]: Test mode: initialisation failed."));
    game.Quiet();
    // These counts are read before 5 s of game time have passed, so the start-up's own calls have
    // added no lines yet.
    EXPECT_EQ(game.Count("Attempting to load banner"), 0);
    EXPECT_EQ(game.Count("Load "), 0);
}

TEST_F(SecondNetwork, TheDebugEventCarriesEveryDebugMessageButNotTheBannerCallbacksLines) {
    // Shared with the handler, which stays subscribed until the App goes: the SDK's threads may still
    // raise the event after the test's own locals are gone.
    struct Raised {
        std::mutex mutex;
        std::vector<std::string> lines;
    };
    auto raised = std::make_shared<Raised>();
    // Subscribed before Begin(), so that messages raised while the manager wakes are caught too.
    game.Within([&] {
        OrviaAdsManager::SubscribeDebugLog([raised](const std::string& msg) {
            std::lock_guard lock(raised->mutex);
            raised->lines.push_back(msg);
        });
    });
    Begin();
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, "Banner loaded"));
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, "Load Success: ", 2));
    std::lock_guard lock(raised->mutex);
    auto has = [&](const std::string& m) {
        return std::find(raised->lines.begin(), raised->lines.end(), m) != raised->lines.end();
    };
    EXPECT_TRUE(has("Init Success"));
    EXPECT_TRUE(has("Attempting to load banner"));
    EXPECT_TRUE(has("Banner loading on UI thread."));
    EXPECT_TRUE(has("Load Success: Rewarded_Android"));
    // The log already holds this line, so its absence here means that it is logged without raising
    // the event.
    EXPECT_FALSE(has("Banner loaded"));
}

TEST_F(SecondNetwork, TheBannerGoesWithItsManager) {
    Begin();
    ASSERT_TRUE(game.SettleLog(LogLevel::Info, "Banner loaded"));
    game.Within([&] { manager->ShowBannerAd(); });
    ASSERT_TRUE(BannerShown());
    // The change happens in the next Step(), which destroys the manager. `manager` dangles from
    // then on, so the check asks the SDK instead.
    game.app->LoadScene("Other");
    game.Step();
    EXPECT_FALSE(BannerShown());
}

}  // namespace
