/*
 * Wires the button to the interstitial once, at start; if either is missing, no listener is added.
 */
#include "game/Ads/ClickListenerAd.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/Ads/InterstitialAd.h"

void ClickListenerAd::Start() {
    interstitialAd = InterstitialAd::instance();
    button = gameObject().GetComponent<ta::Button>();
    if (!interstitialAd || !button) return;
    ta::Debug::Log("InterstitialAd found: " + interstitialAd->gameObject().name);
    // Captured as a Ref, so a click after the interstitial component has gone does nothing.
    ta::Ref<InterstitialAd> target = interstitialAd;
    button->onClick.AddListener([target] {
        if (target) target->ShowInterstitialAd();
    });
}
