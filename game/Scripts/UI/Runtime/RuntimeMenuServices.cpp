/*
 * Looks up the relay manager, the network manager or the ad at each call and keeps no state of its
 * own. A missing manager gives an empty join code or makes the deletion do nothing.
 */
#include "game/Scripts/UI/Runtime/RuntimeMenuServices.h"

#include "engine/core/GameObject.h"
#include "game/Ads/InterstitialAd.h"
#include "game/Scripts/UI/MainMenu/RelayManager.h"
#include "net/manager/NetworkManager.h"

namespace runtime_menu {

std::string CurrentJoinCode() {
    const RelayManager* relay = RelayManager::Instance();
    return relay != nullptr ? relay->joinCode : std::string();
}

void DeleteHostedLobby() {
    // The one on the networking manager's object, which outlives the match scene.
    ta::net::NetworkManager* nm = ta::net::NetworkManager::Singleton();
    if (nm == nullptr) return;
    if (auto* relay = nm->gameObject().GetComponent<RelayManager>()) relay->DeleteLobby();
}

bool ShowInterstitialIfReady() {
    // False means that no ad was requested, so the caller must not wait for InterstitialClosed().
    if (!InterstitialCanBeShown()) return false;
    InterstitialAd::instance()->ShowInterstitialAd();
    return true;
}

bool InterstitialClosed() {
    return InterstitialAdClosed();
}

}  // namespace runtime_menu
