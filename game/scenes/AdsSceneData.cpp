#include "game/scenes/AdsSceneData.h"

#include "engine/core/App.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuild.h"
#include "game/Ads/AdsExecutor.h"
#include "game/Ads/AdsInitializer.h"
#include "game/Ads/BannerAd.h"
#include "game/Ads/BannerHide.h"
#include "game/Ads/InterstitialAd.h"
#include "game/Ads/MainThreadDispatcher.h"
#include "game/Ads/OrviaAdsManager.h"
#include "game/Ads/RewardedAd.h"
#include "game/Shell/DontDestroy.h"

namespace {

// The two banners take the bottom centre and the top right corner, 320 x 50 each; the menu keeps its
// controls out of both strips (a test checks it), and the close button sits just below the second one.
constexpr auto kMobileBannerPosition = ta::ads::mobile::AdPosition::bottom;
constexpr auto kOrviaBannerPosition = ta::ads::orvia::BannerPosition::topRight;
// Above the menu's own canvas, below the global canvas, whose loading and black panels cover it.
constexpr int kAdsCanvasSortingOrder = 50;
constexpr float kCloseButtonDelaySeconds = 3;

void AddOrviaBannerCloseButton(ta::App& app) {
    ta::Canvas& canvas = ta::ui::CreateCanvas(app, "AdsCanvas", kAdsCanvasSortingOrder);
    ta::Button& close =
        ta::ui::CreateButton(canvas.transform(), "CloseBannerBtn", "X", ta::RectDef::At({1, 1}, {-8, -58}, {44, 44}));
    auto& hide = canvas.gameObject().AddComponent<BannerHide>();
    hide.closeBannerBtn = &close;
    hide.time = kCloseButtonDelaySeconds;
    close.onClick.AddListener(&hide, &BannerHide::HideBannerBtn);
}

}  // namespace

void AddPersistentAds(ta::App& app) {
    ta::GameObject& ads = app.CreateGameObject("InterstitialAd");
    ads.AddComponent<DontDestroy>();
    ads.AddComponent<InterstitialAd>();
    ads.AddComponent<MainThreadDispatcher>();
}

void AddMenuAds(ta::App& app) {
    app.CreateGameObject("AdsInitializer").AddComponent<AdsInitializer>();
    app.CreateGameObject("BannerAd").AddComponent<BannerAd>().adPosition = kMobileBannerPosition;
    app.CreateGameObject("RewardedAd").AddComponent<RewardedAd>();

    auto& manager = app.CreateGameObject("OrviaAdsManager").AddComponent<OrviaAdsManager>();
    manager.bannerPosition = kOrviaBannerPosition;
    manager.testMode = true;
    AddOrviaBannerCloseButton(app);

    auto& executor = app.CreateGameObject("AdsExecutor").AddComponent<AdsExecutor>();
    executor.onSceneLoad = true;
    executor.selectedOption = "Banner";
}
