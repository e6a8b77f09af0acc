/*
 * Runs the ways out of a match and the in-match buttons. A quitting host sets the networked flag;
 * its change handler makes clients leave at once, while the host waits for them in a coroutine
 * before leaving itself. Clients also listen for the end of their connection, in case the flag
 * never reaches them. These paths meet in DisconnectClient, except a client's own quit, which
 * shuts down directly; both set leaving_ first, so the disconnect callback does not start a second
 * leave.
 */
#include "game/Scripts/UI/Runtime/RuntimeMenu.h"

#include "engine/core/App.h"
#include "engine/ui/Text.h"
#include "game/Scripts/GameManager.h"
#include "game/Scripts/UI/Runtime/RuntimeMenuServices.h"
#include "game/Scripts/UI/Runtime/ScoreboardHandler.h"
#include "game/Shell/Instance.h"
#include "game/Shell/InternetChecker.h"
#include "game/Shell/SFXManager.h"
#include "net/manager/NetworkManager.h"

namespace {
constexpr int kClickSlot = 7;
}  // namespace

RuntimeMenu* RuntimeMenu::Instance() {
    return InstanceSlot<RuntimeMenu>::Read();
}

void RuntimeMenu::RegisterNetworkVariables() {
    Register<match::rm::serverDisconnected>(serverDisconnected);
}

void RuntimeMenu::OnNetworkSpawn() {
    // Another spawn of this object replaces the earlier handler; with two connected, one change
    // would run the leave twice. An id of 0 means nothing is connected.
    if (changeSubscription_ != 0) serverDisconnected.OnValueChanged.Disconnect(changeSubscription_);
    changeSubscription_ =
        serverDisconnected.OnValueChanged.Connect([this](bool previous, bool current) { OnServerDisconnectedChanged(previous, current); });
    if (IsHost()) return;
    // A host that closes the game or drops off without ending the match ends this client's connection
    // instead; a player on the death panel (no menu button, no respawn left) would otherwise be stuck.
    StopHearingTheHost();
    hostGoneSource_ = GetNetworkManager();
    // The callback belongs to the network manager, not to this menu, so it holds a Ref and checks
    // it before each use.
    hostGoneSubscription_ = hostGoneSource_->OnClientDisconnectCallback.Connect(
        [self = ta::Ref<RuntimeMenu>(this)](std::uint64_t) {
            if (RuntimeMenu* menu = self.get()) menu->OnLeftTheHost();
        });
    // A client that joins after the host ended the match takes the flag with the spawn, which raises
    // no change: it would stay in a match whose host is leaving.
    if (serverDisconnected.Value()) DisconnectClient();
}

void RuntimeMenu::OnLeftTheHost() {
    if (!leaving_) DisconnectClient();
}

void RuntimeMenu::StopHearingTheHost() {
    // Disconnects from the manager the handler was connected to, which need not be the current
    // singleton. Calling this with no subscription does nothing but clear the fields again, so
    // OnNetworkSpawn can call it before connecting.
    if (ta::net::NetworkManager* nm = hostGoneSource_.get()) nm->OnClientDisconnectCallback.Disconnect(hostGoneSubscription_);
    hostGoneSource_.reset();
    hostGoneSubscription_ = 0;
}

void RuntimeMenu::OnDestroy() {
    StopHearingTheHost();
}

void RuntimeMenu::Start() {
    if (!gm) {
        if (ta::GameObject* go = app().Find("GameManager")) gm = go->GetComponent<GameManager>();
    }
    InstanceSlot<RuntimeMenu>::Write(*this);
    if (InternetChecker* watchdog = InternetChecker::Instance()) {
        // The watchdog is reached through its own instance, so each match's menu hands over its
        // own panel and leave action.
        watchdog->noInternetPanel = noInternetPanel;
        watchdog->leaveMatch = {this, [this] { DisconnectClient(); }};
    }
    codeText->text = runtime_menu::CurrentJoinCode();
}

void RuntimeMenu::OnServerDisconnectedChanged(bool, bool current) {
    if (!current) return;
    if (!IsHost()) DisconnectClient();
    // The host must keep the session up for now: shutting down at once could cut clients off
    // before the flag reaches them.
    if (IsHost()) StartCoroutine(WaitForClientsToDisconnect(), "WaitForClientsToDisconnect");
}

ta::Routine RuntimeMenu::WaitForClientsToDisconnect() {
    const double start = app().time.time;
    co_await ta::WaitUntil([this, start] {
        const ta::net::NetworkManager* nm = ta::net::NetworkManager::Singleton();
        // The one id left is the host's own. Without a manager the count is unknown, and the wait
        // runs to its time limit: started at 100 s, it ends at 105 s.
        const bool alone = nm != nullptr && nm->ConnectedClientsIds().size() == 1;
        return alone || app().time.time - start >= kClientsLeaveSeconds;
    });
    DisconnectClient();
}

void RuntimeMenu::DisconnectClient() {
    // Set before Shutdown, because the disconnect callback that a shutdown may raise tests it in
    // OnLeftTheHost.
    leaving_ = true;
    // A failed lobby deletion is reported on its own and must not keep this player in the match.
    try {
        runtime_menu::DeleteHostedLobby();
    } catch (...) {
        app().ReportUnhandled(std::current_exception());
    }
    if (ta::net::NetworkManager* nm = ta::net::NetworkManager::Singleton()) nm->Shutdown();
    app().LoadScene("Menu");
}

void RuntimeMenu::MenuBtn() {
    quitConfirmUI->SetActive(true);
}

void RuntimeMenu::CancelQuit() {
    quitConfirmUI->SetActive(false);
}

void RuntimeMenu::ConfrimQuit() {
    if (IsServer() || IsHost()) {
        // Only raises the flag; the host's own change handler then starts the wait and, after it,
        // DisconnectClient.
        serverDisconnected.SetValue(true);
        return;
    }
    // A client hosts no lobby, so it leaves without the deletion step.
    leaving_ = true;
    if (ta::net::NetworkManager* nm = ta::net::NetworkManager::Singleton()) nm->Shutdown();
    app().LoadScene("Menu");
}

void RuntimeMenu::RespawnBtn() {
    if (!gm) gm = GameManager::Instance();
    StartCoroutine(SpawnPlayerAfterAd(), "SpawnPlayerAfterAd");
}

ta::Routine RuntimeMenu::SpawnPlayerAfterAd() {
    // When no ad can be shown there is no close to wait for, and the respawn is requested straight
    // away.
    if (runtime_menu::ShowInterstitialIfReady()) co_await ta::WaitUntil([] { return runtime_menu::InterstitialClosed(); });
    const ta::net::NetworkManager* nm = ta::net::NetworkManager::Singleton();
    gm->RespawnClientServerRpc(nm != nullptr ? nm->LocalClientId() : 0);
}

void RuntimeMenu::ScoreboardOpenBtn() {
    scoreboard->SetActive(true);
    // This throws when a connected client has no tank; the buttons are hidden only afterwards, so
    // they stay visible in that case.
    scoreboard->GetComponent<ScoreboardHandler>()->UpdateScoreboard();
    menuBtn->SetActive(false);
    scoreBoardBtn->SetActive(false);
}

void RuntimeMenu::ScoreboardCloseBtn() {
    menuBtn->SetActive(true);
    scoreBoardBtn->SetActive(true);
    scoreboard->SetActive(false);
}

void RuntimeMenu::ClickSound() {
    if (SFXManager* sfx = SFXManager::Instance()) sfx->PlaySFX({0, 0, 0}, kClickSlot);
}
