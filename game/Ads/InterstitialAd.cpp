/*
 * Runs the load, show and close cycle of an interstitial across the main thread and the SDK's. The
 * component waits for a showable ad, puts up the loading panel and calls Show; the SDK's callbacks
 * work on Shared, whose ad slot and closed flag are the component's own. A close or a failed show
 * requests the next ad and then sets the flag, which releases flows polling
 * InterstitialAdClosed().
 */
#include "game/Ads/InterstitialAd.h"

#include <optional>

#include "ads/mobile/MobileAds.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/PlayerPrefs.h"
#include "game/Ads/AdsContext.h"
#include "game/Ads/MainThreadDispatcher.h"
#include "game/Shell/GlobalCanvas.h"
#include "game/Shell/Instance.h"
#include "game/Shell/InternetChecker.h"

namespace {

using MobileInterstitial = ta::ads::mobile::InterstitialAd;

void SetBlackPanel(bool shown) {
    // The canvas is looked up when the action runs, not when it is queued, so the lookup stays on
    // the main thread.
    MainThreadDispatcher::Enqueue([shown] {
        GlobalCanvas* canvas = GlobalCanvas::Instance();
        if (canvas && canvas->blackScreenPanel) canvas->blackScreenPanel->SetActive(shown);
    });
}

// Changes the panel directly, so call it on the main thread only.
void SetLoadingPanel(bool shown) {
    GlobalCanvas* canvas = GlobalCanvas::Instance();
    if (canvas && canvas->loadingScreenPanel) canvas->loadingScreenPanel->SetActive(shown);
}

bool Showable(const std::shared_ptr<MobileInterstitial>& ad) {
    return ad && ad->CanShowAd();
}

}  // namespace

// What the SDK's callbacks use: copies of the component's shared fields, the ad unit id and the SDK,
// which stops its thread before it goes.
struct InterstitialAd::Shared {
    ta::ads::mobile::MobileAds& sdk;
    std::string adUnitId;
    SharedValue<std::shared_ptr<MobileInterstitial>> ad;
    SharedFlag closed;

    static void Load(const std::shared_ptr<Shared>& self);
    static void OnLoaded(const std::shared_ptr<Shared>& self, std::shared_ptr<MobileInterstitial> ad,
                         const std::optional<ta::ads::mobile::LoadAdError>& error);
};

// Does nothing while a showable ad is held. A held ad that can no longer be shown is destroyed and
// the slot emptied before the new request, so readers do not pick up the old one meanwhile.
void InterstitialAd::Shared::Load(const std::shared_ptr<Shared>& self) {
    std::shared_ptr<MobileInterstitial> held = self->ad.Load();
    if (Showable(held)) {
        ta::Debug::Log("Interstitial ad is already loaded and can be shown.");
        return;
    }
    if (held) {
        held->Destroy();
        self->ad.Store(nullptr);
    }
    ta::Debug::Log("Loading the interstitial ad.");
    ta::ads::mobile::AdRequest request;
    self->sdk.LoadInterstitialAd(self->adUnitId, request,
                                 [self](std::shared_ptr<MobileInterstitial> ad,
                                        std::optional<ta::ads::mobile::LoadAdError> error) {
                                     OnLoaded(self, std::move(ad), error);
                                 });
}

void InterstitialAd::Shared::OnLoaded(const std::shared_ptr<Shared>& self, std::shared_ptr<MobileInterstitial> ad,
                                      const std::optional<ta::ads::mobile::LoadAdError>& error) {
    // A failed load stores nothing and asks for no retry here; the next attempt comes from another
    // call to Load.
    if (!ad || error) {
        ta::Debug::LogError("interstitial ad failed to load an ad with error : " +
                            (error ? error->ToString() : std::string()));
        return;
    }
    auto response = ad->GetResponseInfo();
    ta::Debug::Log("Interstitial ad loaded with response : " + (response ? response->ToString() : std::string()));
    // The ad keeps its handlers; they keep the shared state only weakly, so neither keeps the other.
    std::weak_ptr<Shared> weak = self;
    ad->OnFullScreenOpened([weak] {
        if (auto s = weak.lock()) s->closed = false;
        SetBlackPanel(true);
    });
    ad->OnFullScreenClosed([weak] {
        // Queued before the weak lock is tried, so the black panel comes down even when the
        // component has gone.
        SetBlackPanel(false);
        if (auto s = weak.lock()) {
            // Load goes before the flag: when a waiting flow sees the close, an ad that can no
            // longer be shown has already left the slot.
            Load(s);
            s->closed = true;
        }
    });
    // A show that could not open ends the handshake as a close would, so no waiting flow hangs.
    ad->OnFullScreenFailed([weak](const ta::ads::mobile::AdError& failure) {
        ta::Debug::LogError("Interstitial ad failed to show with error : " + failure.ToString());
        SetBlackPanel(false);
        if (auto s = weak.lock()) {
            Load(s);
            s->closed = true;
        }
    });
    // Stored last, so the main thread cannot show an ad whose handlers are not yet attached.
    self->ad.Store(std::move(ad));
}

InterstitialAd::InterstitialAd() {
    wantsUpdate = false;
}

InterstitialAd* InterstitialAd::instance() {
    return InstanceSlot<InterstitialAd>::Read();
}

void InterstitialAd::Awake() {
    // The copied fields share their values with the component's, so a store on either side is seen
    // by both. Until this runs, LoadInterstitialAd does nothing.
    shared_ = std::make_shared<Shared>(Shared{Sdk(), InterstitialAdUnitId, interstitialAd, AdClosed});
}

void InterstitialAd::Start() {
    InstanceSlot<InterstitialAd>::Write(*this);
    StartCoroutine(Init(), "Init");
}

ta::Routine InterstitialAd::Init() {
    // Each test comes first, then a frame's wait: a component that starts in "Menu" goes on at once.
    while (app().activeSceneName() != "Menu") co_await ta::NextFrame();
    // Written again so that instance() means this component once the menu is up, even if another
    // one started in between.
    InstanceSlot<InterstitialAd>::Write(*this);
    InternetChecker* watchdog = InternetChecker::Instance();
    if (isInitialized() && watchdog && watchdog->isConnected)
        InvokeRepeating("LoadInterstitialAd", 1, 30, &InterstitialAd::LoadInterstitialAd);
    // A missing or 0 firstLaunch ends the routine with no automatic show; with 1 it goes on and
    // waits, without a limit, for a showable ad.
    if (ta::PlayerPrefs::GetInt("firstLaunch", 0) < 1) co_return;
    while (!Showable(interstitialAd.Load())) co_await ta::NextFrame();
    ShowInterstitialAd();
}

void InterstitialAd::OnApplicationFocus(bool focus) {
    if (!focus) return;
    // The first focus gained counts as the launch itself and only clears the flag; each later one
    // shows an ad if one is ready.
    if (onLaunch) {
        onLaunch = false;
        return;
    }
    if (Showable(interstitialAd.Load())) ShowInterstitialAd();
}

void InterstitialAd::ShowInterstitialAd() {
    if (!Showable(interstitialAd.Load())) {
        ta::Debug::LogError("Interstitial ad is not ready yet.");
        return;
    }
    // Cleared before the delay, not at the opening: a flow that starts polling now would otherwise
    // read the true left by the previous ad and go on during the loading panel.
    AdClosed = false;
    StartCoroutine(ShowAdwithDelay(), "ShowAdwithDelay");
}

void InterstitialAd::LoadInterstitialAd() {
    if (shared_) Shared::Load(shared_);
}

ta::Routine InterstitialAd::ShowAdwithDelay() {
    SetLoadingPanel(true);
    co_await ta::WaitForSeconds(1);
    SetLoadingPanel(false);
    // Read and tested again because a second has passed since the show was accepted. The local
    // pointer also keeps this ad alive through Show if the slot changes on the SDK's thread.
    std::shared_ptr<MobileInterstitial> ad = interstitialAd.Load();
    if (!Showable(ad)) {
        // Nothing will open, so nothing would ever close: end the handshake here.
        ta::Debug::LogError("Interstitial ad is no longer ready to be shown; the show is given up.");
        AdClosed = true;
        co_return;
    }
    ad->Show();
}

bool InterstitialCanBeShown() {
    InterstitialAd* ads = InterstitialAd::instance();
    if (!ads) return false;
    // One read into a local, so the null test and CanShowAd() concern the same ad.
    auto ad = ads->interstitialAd.Load();
    return ad && ad->CanShowAd();
}

bool InterstitialAdClosed() {
    InterstitialAd* ads = InterstitialAd::instance();
    return !ads || ads->AdClosed;
}
