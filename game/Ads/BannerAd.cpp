/*
 * Holds at most one banner view: making a new one destroys the old one first. Start requests
 * initialisation if the SDK has not reported it, then creates and loads the view without waiting
 * for that report.
 */
#include "game/Ads/BannerAd.h"

#include "ads/mobile/MobileAds.h"
#include "engine/core/Log.h"
#include "game/Shell/Instance.h"

BannerAd* BannerAd::instance() {
    return InstanceSlot<BannerAd>::Read();
}

void BannerAd::Start() {
    if (!isInitialized()) InitAds();
    InstanceSlot<BannerAd>::Write(*this);
    CreateBannerView();
    LoadAd();
}

void BannerAd::OnDestroy() {
    // Destroyed explicitly, because view() lets others hold the pointer and dropping ours might
    // not end the view.
    if (bannerView) bannerView->Destroy();
    bannerView.reset();
}

void BannerAd::CreateBannerView() {
    ta::Debug::Log("Creating banner view");
    if (bannerView) DestroyView();
    bannerView = Sdk().CreateBannerView(BannerAdUnitId, ta::ads::mobile::AdSize::Banner(), adPosition);
}

void BannerAd::LoadAd() {
    if (!bannerView) CreateBannerView();
    ta::ads::mobile::AdRequest request;
    ta::Debug::Log("Loading banner ad.");
    bannerView->LoadAd(request);
}

void BannerAd::DestroyAd() {
    if (bannerView) DestroyView();
    CreateBannerView();
}

void BannerAd::ShowAd(bool show) {
    // With no view held the request is dropped, not remembered for a later view.
    if (!bannerView) return;
    if (show) {
        bannerView->Show();
    } else {
        bannerView->Hide();
    }
}

void BannerAd::DestroyView() {
    ta::Debug::Log("Destroying banner view.");
    bannerView->Destroy();
    bannerView.reset();
}
