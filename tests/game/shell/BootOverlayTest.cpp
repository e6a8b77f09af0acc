// Boot and overlay: the hand-over to the menu, what survives scene loads, the loading text and the
// frame-rate overlay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "game/Ads/InterstitialAd.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/Shell/FPSCounter.h"
#include "game/Shell/GlobalCanvas.h"
#include "game/Shell/InternetChecker.h"
#include "game/Shell/LoadMenu.h"
#include "game/Shell/LoadingPanel.h"
#include "game/Shell/SFXManager.h"
#include "tests/game/shell/ShellTestSupport.h"

namespace {

using namespace ta;
using shell_test::QuietGame;

// Exact in binary, so sums of frames land on the half seconds without rounding.
constexpr double kEighth = 0.125;

TEST(Boot, HandsOverToTheMenuAndTurnsVerticalSyncOff) {
    QuietGame quiet;
    auto& game = quiet.game;
    // A value that boot has to overwrite: without it, the -1 expected below might simply have been
    // there from the start.
    game->application.targetFrameRate = 30;
    EXPECT_EQ(game->activeSceneName(), "Boot");

    game->Step(kEighth);
    EXPECT_EQ(game->activeSceneName(), "Menu");
    EXPECT_EQ(game->application.vSyncCount, 0);
    EXPECT_EQ(game->application.targetFrameRate, -1);
    EXPECT_EQ(game->FindObjectOfType<LoadMenu>(true), nullptr) << "the boot scene is gone";
    EXPECT_FALSE(game.log->Contains(LogLevel::Warning, ""));
    EXPECT_FALSE(game.log->Contains(LogLevel::Error, ""));
}

TEST(Boot, OverlayWatchdogAndSoundPlayerSurviveEveryLaterLoad) {
    QuietGame quiet;
    auto& game = quiet.game;
    game->Step(kEighth);
    // Instance() takes no app, so it is called through Within, which runs it for this game.
    auto* overlay = game.Within([] { return GlobalCanvas::Instance(); });
    auto* watchdog = game.Within([] { return InternetChecker::Instance(); });
    auto* sounds = game.Within([] { return SFXManager::Instance(); });
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(watchdog, nullptr);
    ASSERT_NE(sounds, nullptr);
    // Held as Ref rather than as plain pointers, so the loop can ask whether the panels still
    // exist without touching freed memory.
    Ref<GameObject> loading = overlay->loadingScreenPanel;
    Ref<GameObject> black = overlay->blackScreenPanel;

    // "Menu" comes twice in a row to cover reloading the scene that is already active.
    for (const char* scene : {"Game", "Menu", "Menu", "Game"}) {
        game->LoadScene(scene);
        // One frame for the load, and one more for the new menu to hand over the panel checked at
        // the end of the loop.
        game->Step(kEighth);
        game->Step(kEighth);
        ASSERT_EQ(game->activeSceneName(), scene);
        EXPECT_EQ(game.Within([] { return GlobalCanvas::Instance(); }), overlay) << scene;
        EXPECT_EQ(game.Within([] { return InternetChecker::Instance(); }), watchdog) << scene;
        EXPECT_EQ(game.Within([] { return SFXManager::Instance(); }), sounds) << scene;
        EXPECT_TRUE(loading && black) << "the panels go with their canvas";
        // The same pointer as before would not reveal a second copy beside it, so the objects are
        // counted as well.
        EXPECT_EQ(game->FindObjectsOfType<GlobalCanvas>(true).size(), 1u);
        EXPECT_EQ(game->FindObjectsOfType<InternetChecker>(true).size(), 1u);
        EXPECT_EQ(game->FindObjectsOfType<SFXManager>(true).size(), 1u);
        EXPECT_FALSE(loading->activeSelf()) << "the loading panel hides itself at its first start";
        EXPECT_FALSE(black->activeSelf());
        // Each scene's stand-in menu hands over its own no-internet panel.
        Transform* panel = game->Find("Canvas")->transform().Find("NoInternetPanel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(watchdog->noInternetPanel.get(), &panel->gameObject()) << scene;
    }
}

// The interstitial component is made by the boot scene, so it exists at the launch: the launch's focus
// gain is its first, and the first return to the app shows a ready ad.
TEST(Boot, TheFirstReturnToTheAppShowsAReadyInterstitial) {
    QuietGame quiet;
    auto& game = quiet.game;
    game->Step(kEighth);
    InterstitialAd* ad = game.Within([] { return InterstitialAd::instance(); });
    ASSERT_NE(ad, nullptr);
    game.Within([&] { ad->LoadInterstitialAd(); });
    ASSERT_TRUE(shell_test::PollUntil(*game, [&] { return game.Within([] { return InterstitialCanBeShown(); }); }));
    GameObject& loading = *game.Within([] { return GlobalCanvas::Instance(); })->loadingScreenPanel;
    ASSERT_FALSE(loading.activeSelf());

    game->SetFocus(false);
    game->SetFocus(true);
    EXPECT_TRUE(loading.activeSelf()) << "the ad's loading second";
    EXPECT_FALSE(ad->AdClosed);
}

// Keeps plain pointers to the panel and its text, which is sound because their canvas outlives
// scene loads. SetUp's one step brings the game to the menu, where the panel has already hidden
// itself, so each test begins with it hidden.
class LoadingText : public ::testing::Test {
protected:
    QuietGame quiet;
    shell_test::Game& game = quiet.game;
    GameObject* panel = nullptr;
    Text* text = nullptr;

    void SetUp() override {
        game->Step(kEighth);
        panel = game.Within([] { return GlobalCanvas::Instance(); })->loadingScreenPanel.get();
        ASSERT_NE(panel, nullptr);
        text = panel->GetComponent<LoadingPanel>()->loadingText.get();
        ASSERT_NE(text, nullptr);
    }
    // Takes no frame: what the panel does on being shown has to happen inside the call, as the
    // tests read the text straight afterwards.
    void Show(bool show) {
        game.Within([&] { panel->SetActive(show); });
    }
    void Advance(double seconds) { ta::test::StepFor(seconds, kEighth, *game); }
};

TEST_F(LoadingText, ShowsLoadingAtOnceThenADotEveryHalfSecond) {
    // Frames of 1/64 s put 0.5 s on frame 32, so a step a frame short or long of it shows.
    constexpr double kFine = 1.0 / 64;
    text->text = "stale";
    Show(true);
    EXPECT_EQ(text->text, "LOADING") << "in the frame it is shown";
    const std::vector<std::string> expected = {"LOADING",       "LOADING .", "LOADING . .",
                                               "LOADING . . .", "LOADING",   "LOADING ."};
    for (size_t k = 1; k < expected.size(); ++k) {
        ta::test::StepFor(0.5 - kFine, kFine, *game);
        EXPECT_EQ(text->text, expected[k - 1]) << "a frame before " << 0.5 * k << " s";
        game->Step(kFine);
        EXPECT_EQ(text->text, expected[k]) << "at " << 0.5 * k << " s";
    }
}

TEST_F(LoadingText, HidingAndShowingRestartsTheCycleAndASecondShowKeepsIt) {
    Show(true);
    Advance(1.0);
    ASSERT_EQ(text->text, "LOADING . .");
    Show(false);
    // Long enough for six changes if the cycle were still running.
    Advance(3.0);
    EXPECT_EQ(text->text, "LOADING . .") << "hidden, it stands still";

    Show(true);
    EXPECT_EQ(text->text, "LOADING");
    // 0.75 s after the restart one dot is due, from 0.5 s; the second follows at 1 s.
    Advance(0.75);
    EXPECT_EQ(text->text, "LOADING .");
    Show(true);  // already shown
    EXPECT_EQ(text->text, "LOADING .");
    // A second cycle started now would read "LOADING ." at 1.25 s and "LOADING . ." at 1.75 s.
    Advance(0.5);
    // Now 1.25 s after the restart, so the first cycle has shown its second dot since 1 s.
    EXPECT_EQ(text->text, "LOADING . .");
    Advance(0.5);
    EXPECT_EQ(text->text, "LOADING . . .");
}

// The overlay's template on a canvas of its own, without the rest of the game.
class FrameRate : public ::testing::Test {
protected:
    std::unique_ptr<App> app = test::MakeApp("fps");
    Text* text = nullptr;

    // Also called by hand in the table test below, once per fresh app, so it looks everything up
    // again and keeps nothing from the app before.
    void SetUp() override {
        RegisterScenes(*app);
        auto& canvas = ui::CreateCanvas(*app, "Canvas");
        AddFrameRateOverlay(*app, canvas.transform());
        auto* counter = app->FindObjectOfType<FPSCounter>();
        ASSERT_NE(counter, nullptr);
        text = counter->gameObject().GetComponent<Text>();
        ASSERT_NE(text, nullptr);
    }
};

TEST_F(FrameRate, RefreshesOnTheFirstFrameAQuarterSecondAfterTheLast) {
    app->Step(kEighth);  // starts: the interval begins now
    app->Step(kEighth);
    EXPECT_EQ(text->text, "") << "0.125 s after the start";
    app->Step(kEighth);
    // The number is one over the frame's length: 1 / 0.125 = 8.
    EXPECT_EQ(text->text, "8") << "0.25 s after the start";

    // 1/64 s frames: the 16th is the first at 0.25 s.
    for (int i = 0; i < 15; ++i) app->Step(1.0 / 64);
    // Fifteen frames of 1/64 s make 0.234 s since the last refresh, just too early for a new
    // number.
    EXPECT_EQ(text->text, "8");
    app->Step(1.0 / 64);
    EXPECT_EQ(text->text, "64");
}

TEST_F(FrameRate, ShowsTheRefreshFrameRoundedHalfToEvenInTrafficLightColours) {
    const Color red{1, 0, 0, 1};
    const Color yellow{1, 0.921568632f, 0.0156862754f, 1};
    const Color green{0, 1, 0, 1};
    struct Case {
        double fastFrames;  // frames of 1/120 s that come first, after the start frame
        double refreshFrame;
        std::string shown;
        Color color;
    };
    const std::vector<Case> cases = {
        {0, 1 / 59.5, "60", green}, {0, 1 / 58.5, "58", yellow}, {0, 1 / 29.5, "30", yellow},
        {0, 1 / 29.4, "29", red},   {0, 1 / 72.6, "73", green},  {24, 0.1, "10", red},
        {0, 1 / 59.0, "59", yellow}, {0, 1 / 30.0, "30", yellow},
        // Longer than the cap of a frame's game time (1/3 s): the rate is that of the real frame.
        {0, 0.5, "2", red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        app = test::MakeApp("fps");
        SetUp();
        app->Step(kEighth);
        if (c.fastFrames == 0) {
            app->Step(0.24);  // just short of a refresh
        } else {
            for (int i = 0; i < c.fastFrames; ++i) app->Step(1.0 / 120);
        }
        ASSERT_EQ(text->text, "");
        app->Step(c.refreshFrame);
        EXPECT_EQ(text->text, c.shown);
        EXPECT_EQ(text->color, c.color);
    }
}

}  // namespace
