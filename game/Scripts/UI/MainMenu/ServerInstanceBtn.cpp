/*
 * Turns a click on a server list row into an attempt to join that match. The click handler
 * compares the player counts shown in the row, then a routine plays an ad if one is ready, starts
 * the relay and lobby joins and allows them ten seconds. Neither join reports back here: success
 * shows only in the match scene replacing the menu, which ends the routine.
 */
#include "game/Scripts/UI/MainMenu/ServerInstanceBtn.h"

#include "engine/core/App.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/Scripts/UI/MainMenu/LoadingScreen.h"
#include "game/Scripts/UI/MainMenu/MenuAds.h"
#include "game/Scripts/UI/MainMenu/MenuUI.h"
#include "game/Scripts/UI/MainMenu/RelayManager.h"
#include "game/Scripts/UI/MainMenu/WholeNumber.h"
#include "game/Shell/SFXManager.h"
#include "net/manager/NetworkManager.h"

namespace {
constexpr float kJoinTimeoutSeconds = 10;
constexpr int kClickSound = 7;
}  // namespace

void ServerInstanceBtn::Start() {
    thisBtn = gameObject().GetComponent<ta::Button>();
    if (ta::Button* button = thisBtn.get()) button->onClick.AddListener([this] { OnButtonClick(); });
}

void ServerInstanceBtn::OnButtonClick() {
    if (SFXManager* sfx = SFXManager::Instance()) sfx->PlaySFX({0, 0, 0}, kClickSound);
    try {
        // The counts date from the last list query. "3" of "4" goes on, "4" of "4" is refused, and
        // text that does not parse lands in the catch, so no join starts.
        const std::int32_t players = ParseInt32(currentPlayers->text);
        const std::int32_t capacity = ParseInt32(maxPlayers->text);
        if (players < capacity)
            StartCoroutine(ShowInterstitialAd(), "ShowInterstitialAd");
        else
            app().log.Info("Server is full, Please wait or Join another server");
    } catch (const std::exception& e) {
        app().log.Info(std::string("Error: ") + e.what());
    }
}

// Ends with the row: a rebuild of the list, a hidden panel or the match scene replacing the menu.
ta::Routine ServerInstanceBtn::ShowInterstitialAd() {
    rm = RelayManager::Instance();
    if (auto closed = menu_ads::ShowInterstitialIfReady(true)) co_await ta::WaitUntil(*closed);
    ShowLoadingScreen(true);
    // Checked again because the manager may have gone while the ad was showing.
    if (RelayManager* relay = rm.get()) {
        // Both calls return at their first request, so the two joins run side by side and a
        // failure of one does not stop the other.
        relay->JoinRelay(serverCode->text);
        relay->JoinLobby(lobbyId);
    }
    co_await ta::WaitForSeconds(kJoinTimeoutSeconds);
    // Reached only if the row still exists after the wait, so the attempt counts as failed. The
    // refresh below rebuilds the list, destroying this row too.
    if (auto* manager = ta::net::NetworkManager::Singleton()) manager->Shutdown();
    ShowLoadingScreen(false);
    if (MenuUI* menu = MenuUI::Instance()) menu->RefreshLobbies();
}
