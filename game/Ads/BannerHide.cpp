#include "game/Ads/BannerHide.h"

#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "game/Ads/OrviaAdsManager.h"

namespace {

// Holds the button, not the component: the manager runs it, and may outlive this component.
ta::Routine ShowAfter(ta::Ref<ta::Button> button, float seconds) {
    co_await ta::WaitForSeconds(seconds);
    if (button) button->gameObject().SetActive(true);
}

void Hide(const ta::Ref<ta::Button>& button) {
    if (button) button->gameObject().SetActive(false);
}

}  // namespace

void BannerHide::Start() {
    uam = app().FindObjectOfType<OrviaAdsManager>();
    if (uam) uam->bh = this;
    Hide(closeBannerBtn);
}

ta::Routine BannerHide::CloseBanner() {
    return ShowAfter(closeBannerBtn, time);
}

void BannerHide::HideBannerBtn() {
    if (uam) uam->HideBannerAd();
    Hide(closeBannerBtn);
}
