#pragma once
#include <memory>

#include "ads/mobile/AdTypes.h"
#include "ads/mobile/BannerView.h"
#include "game/Ads/AdsInitializer.h"

// The first network's banner: created and loaded when the component starts, shown and hidden by the
// main menu, destroyed with the component. Everything runs on the main thread.
class BannerAd : public AdsInitializer {
public:
    // Set when it starts; never cleared (one destroyed with its scene reads as absent).
    static BannerAd* instance();

    // Scene data.
    ta::ads::mobile::AdPosition adPosition = ta::ads::mobile::AdPosition::bottom;

    void Start() override;
    void OnDestroy() override;

    void CreateBannerView();
    void LoadAd();
    void DestroyAd();
    void ShowAd(bool show);

    // The view now held; empty until created.
    const std::shared_ptr<ta::ads::mobile::BannerView>& view() const { return bannerView; }

private:
    void DestroyView();

    std::shared_ptr<ta::ads::mobile::BannerView> bannerView;
};
