// Which scenes carry which ad components, and where the banners sit: never over a control.
#include <gtest/gtest.h>

#include <typeinfo>

#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiLayout.h"
#include "game/Ads/AdsExecutor.h"
#include "game/Ads/AdsInitializer.h"
#include "game/Ads/BannerAd.h"
#include "game/Ads/BannerHide.h"
#include "game/Ads/InterstitialAd.h"
#include "game/Ads/MainThreadDispatcher.h"
#include "game/Ads/OrviaAdsManager.h"
#include "game/Ads/RewardedAd.h"
#include "tests/game/ads/MenuGame.h"

namespace {

using ads_test::MenuGame;
constexpr ta::ads::ScreenSize kScreen{1280, 720};

// Gathers what both networks would draw on a 1280 x 720 screen and keeps only the banners, so an
// open full-screen ad would not be counted.
std::vector<ta::ads::AdSurface> Banners(ta::App& app) {
    std::vector<ta::ads::AdSurface> out;
    auto& ads = AdsContext::Of(app);
    for (auto surfaces : {ads.Mobile().Surfaces(kScreen), ads.Orvia().Surfaces(kScreen)})
        for (const auto& s : surfaces)
            if (s.kind == ta::ads::AdKind::banner) out.push_back(s);
    return out;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: a control
// whose right edge is at x = 960 is clear of a banner that starts at x = 960, because 960 < 960 is
// false.
bool Overlap(const ta::ScreenRect& a, const ta::ads::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.w && a.y < b.y + b.height && b.y < a.y + a.h;
}

// Compares the exact dynamic type, so a component of a class derived from AdsInitializer is passed
// over and only the plain start-up component is counted.
size_t PlainInitializers(ta::App& app) {
    size_t n = 0;
    for (AdsInitializer* c : app.FindObjectsOfType<AdsInitializer>())
        if (typeid(*c) == typeid(AdsInitializer)) ++n;
    return n;
}

TEST(AdsScenes, TheMenuCarriesBothNetworksAndTheInterstitialLivesForTheWholeRun) {
    MenuGame game;
    InterstitialAd* interstitial = game.Within([] { return InterstitialAd::instance(); });
    ASSERT_NE(interstitial, nullptr);
    // Each scene is visited twice: coming back to the menu is where a second interstitial or
    // dispatcher would appear if the scene's own copy were kept beside the surviving one.
    for (const char* scene : {"Menu", "Game", "Menu", "Game"}) {
        SCOPED_TRACE(scene);
        game.app->LoadScene(scene);
        game.app->Step(1.0 / 60);
        game.app->Step(1.0 / 60);
        ASSERT_EQ(game.app->activeSceneName(), scene);
        ta::App& app = *game.app;
        EXPECT_EQ(game.Within([] { return InterstitialAd::instance(); }), interstitial);
        EXPECT_EQ(app.FindObjectsOfType<InterstitialAd>().size(), 1u);
        EXPECT_EQ(app.FindObjectsOfType<MainThreadDispatcher>().size(), 1u) << "the black panel can change";
        // Serves both as the expected number of each menu-only component and, further down, as the
        // condition for looking at the close button's link.
        const size_t inMenu = std::string(scene) == "Menu" ? 1 : 0;
        EXPECT_EQ(PlainInitializers(app), inMenu);
        EXPECT_EQ(app.FindObjectsOfType<BannerAd>().size(), inMenu);
        EXPECT_EQ(app.FindObjectsOfType<RewardedAd>().size(), inMenu);
        EXPECT_EQ(app.FindObjectsOfType<OrviaAdsManager>().size(), inMenu);
        EXPECT_EQ(app.FindObjectsOfType<AdsExecutor>().size(), inMenu);
        auto closers = app.FindObjectsOfType<BannerHide>();
        // An ASSERT, because closers[0] is read next and must exist.
        ASSERT_EQ(closers.size(), inMenu);
        if (inMenu) {
            EXPECT_EQ(closers[0]->uam.get(), app.FindObjectOfType<OrviaAdsManager>());
        }
    }
}

TEST(AdsScenes, NoBannerCoversAControlOfTheMenuAndNoneIsLeftInTheMatch) {
    MenuGame game;
    ta::App& app = *game.app;
    auto* manager = app.FindObjectOfType<OrviaAdsManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(game.Settle([&] { return app.FindObjectOfType<BannerAd>()->view()->IsLoaded(); }));
    ASSERT_TRUE(game.Settle([&] { return AdsContext::Current().Orvia().Banner().IsLoaded(); }));
    game.Within([&] { manager->ShowBannerAd(); });
    // The close button is a control too, once shown.
    game.Within([&] { app.FindObjectOfType<BannerHide>()->closeBannerBtn->gameObject().SetActive(true); });
    const auto banners = Banners(app);
    // Without exactly two banners the overlap loop below would have too little to compare and
    // could pass for nothing.
    ASSERT_EQ(banners.size(), 2u);

    ta::UiLayout layout;
    // Laid out at the size that was given to Banners, so the controls' and the banners' rectangles
    // are in the same coordinates.
    layout.Build(app.FindObjectsOfType<ta::Canvas>(), kScreen.width, kScreen.height);
    int controls = 0;
    for (const ta::UiNode& node : layout.nodes()) {
        // Only objects with a Selectable count as controls; a plain picture or text may lie under
        // a banner.
        if (!node.object->GetComponent<ta::Selectable>()) continue;
        ++controls;
        for (const auto& banner : banners)
            EXPECT_FALSE(Overlap(node.placement.rect, banner.rect))
                << node.object->name << " lies under the banner \"" << banner.label << "\"";
    }
    EXPECT_GE(controls, 1) << "at least the close button was checked";

    // The banners were loaded and shown a moment ago, so an empty list here comes from leaving the
    // menu.
    app.LoadScene("Game");
    app.Step(1.0 / 60);
    EXPECT_TRUE(Banners(app).empty()) << "both banners go with the menu";
}

}  // namespace
