// The menu drawn headless with both banners, then with the first network's interstitial open over the
// black panel, closed by a click on its X; checked by pixel. The frames are kept in the case's folder (printed).
#include <gtest/gtest.h>

#include <iostream>

#include "ads/common/Geometry.h"
#include "engine/render/RenderSystem.h"
#include "engine/script/InputScript.h"
#include "engine/script/ScriptedInput.h"
#include "game/Ads/BannerAd.h"
#include "game/Ads/InterstitialAd.h"
#include "game/Ads/OrviaAdsManager.h"
#include "game/Shell/GlobalCanvas.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/game/ads/MenuGame.h"

namespace {

using ads_test::MenuGame;
using ta::test::Rgba;
using ta::test::Shot;

// The overlay's colours for the two networks' creatives.
const Rgba kMobileBanner{33, 115, 217};
const Rgba kOrviaBanner{140, 51, 179};
const Rgba kMobileFullScreen{20, 51, 102};

Shot Frame(MenuGame& game, const std::filesystem::path& file) {
    game.app->Get<ta::RenderSystem>().RequestScreenshot(file);
    game.app->Step(1.0 / 60);
    std::cout << "frame saved: " << file.string() << "\n";
    return Shot(file);
}

auto Is(const Rgba& colour) {
    return [colour](const Rgba& c) { return ta::test::Near(c, colour, 6); };
}

TEST(AdsMenuFrame, TheMenuWithBothBannersThenAnInterstitialOverTheBlackPanel) {
    const auto dir = ta::test::CaseDir();
    MenuGame game(/*screen=*/true);
    ta::App& app = *game.app;
    ASSERT_TRUE(game.Settle([&] { return app.FindObjectOfType<BannerAd>()->view()->IsLoaded(); }));
    ASSERT_TRUE(game.Settle([&] { return AdsContext::Current().Orvia().Banner().IsLoaded(); }));
    game.Within([&] { app.FindObjectOfType<OrviaAdsManager>()->ShowBannerAd(); });
    // With no services configured the menu's sign-in never ends under its loading panel; the frame
    // should show the menu itself.
    GlobalCanvas* canvas = game.Within([] { return GlobalCanvas::Instance(); });
    canvas->loadingScreenPanel->SetActive(false);

    Shot menu = Frame(game, dir / "menu-banners.png");
    ASSERT_TRUE(menu.ok());
    // 320 x 50 each: the first network's at the bottom centre, the second's in the top right corner.
    EXPECT_GT(menu.Count(Is(kMobileBanner), 480, 670, 800, 720), 320 * 50 / 2);
    EXPECT_EQ(menu.Count(Is(kMobileBanner)), menu.Count(Is(kMobileBanner), 480, 670, 800, 720));
    EXPECT_GT(menu.Count(Is(kOrviaBanner), 960, 0, 1280, 50), 320 * 50 / 2);
    EXPECT_EQ(menu.Count(Is(kOrviaBanner)), menu.Count(Is(kOrviaBanner), 960, 0, 1280, 50));

    InterstitialAd* ads = game.Within([] { return InterstitialAd::instance(); });
    game.Within([&] { ads->LoadInterstitialAd(); });
    ASSERT_TRUE(game.Settle([] { return InterstitialCanBeShown(); }));
    game.Within([&] { ads->ShowInterstitialAd(); });
    ta::test::StepFor(1.0, 1.0 / 60, app);
    ASSERT_TRUE(game.Settle([&] { return canvas->blackScreenPanel->activeSelf(); }));

    Shot open = Frame(game, dir / "menu-interstitial.png");
    ASSERT_TRUE(open.ok());
    EXPECT_GT(open.Count(Is(kMobileFullScreen)), 1280 * 720 * 8 / 10) << "the creative covers the screen";
    EXPECT_EQ(open.Count(Is(kMobileBanner)) + open.Count(Is(kOrviaBanner)), 0) << "banners beneath it";
    EXPECT_GT(open.Count([](const Rgba& c) { return c.r > 200 && c.g > 200 && c.b > 200; }, 1100, 0, 1280, 180), 500)
        << "its close button in the top right corner";
    EXPECT_FALSE(ads->AdClosed);

    // The player closes it with its X, under which the second network's banner lies, as a click through
    // the game's event pump.
    const auto x = ta::ads::FullScreenCloseButton({1280, 720});
    app.Get<ta::ScriptedInput>().Play(ta::ParseInputScript(
        "click " + std::to_string(x.x + x.width / 2) + " " + std::to_string(x.y + x.height / 2) + "\n"));
    ASSERT_TRUE(game.Settle([&] { return bool(ads->AdClosed) && !canvas->blackScreenPanel->activeSelf(); }))
        << "the X closes the interstitial";
    EXPECT_FALSE(app.Get<ta::ScriptedInput>().failed());
    Shot closed = Frame(game, dir / "menu-after-close.png");
    EXPECT_EQ(closed.Count(Is(kMobileFullScreen)), 0);
    EXPECT_GT(closed.Count(Is(kMobileBanner)), 0) << "the menu with its banner again";
}

}  // namespace
