#include "game/Scripts/UI/MainMenu/RelayManager.h"

#include <stdexcept>

#include "engine/core/App.h"
#include "engine/ui/InputField.h"
#include "game/Scripts/UI/MainMenu/LoadingScreen.h"
#include "game/Scripts/UI/MainMenu/MenuUI.h"
#include "game/Shell/Instance.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkTransport.h"
#include "net/relay/RelayTransport.h"
#include "services/client/AuthenticationService.h"
#include "services/client/LobbyService.h"
#include "services/client/OnlineServices.h"

using ta::services::AuthenticationService;
using ta::services::LobbyService;
using ta::services::LobbyServiceException;

RelayManager* RelayManager::Instance() {
    return InstanceSlot<RelayManager>::Read();
}

void RelayManager::OnEnable() {
    // Once: the subscription lasts as long as the networking manager, however often this is enabled.
    if (subscribed_) return;
    auto* manager = gameObject().GetComponent<ta::net::NetworkManager>();
    if (manager == nullptr) manager = ta::net::NetworkManager::Singleton();
    if (manager == nullptr) {
        app().log.Error("RelayManager: no networking manager to hear client disconnections from");
        return;
    }
    subscribed_ = true;
    manager->OnClientDisconnectCallback.Connect([self = ta::Ref<RelayManager>(this)](std::uint64_t clientId) {
        if (RelayManager* rm = self.get()) rm->OnClientDisconnect(clientId);
    });
}

void RelayManager::Start() {
    StartRoutine().Forget();
}

void RelayManager::StartAgain() {
    if (starting_) return;
    StartRoutine().Forget();
}

namespace {
// Clears the flag however the routine ends, unless its component is gone.
struct Starting {
    Starting(const ta::Component& owner, bool& flag) : owner_(owner.life()), flag_(flag) { flag_ = true; }
    ~Starting() {
        if (owner_->alive) flag_ = false;
    }
    Starting(const Starting&) = delete;
    Starting& operator=(const Starting&) = delete;
    std::shared_ptr<ta::Life> owner_;
    bool& flag_;
};
}  // namespace

// Nothing is caught: a failed start leaves the loading panel up and reaches the log as unhandled.
ta::Task<> RelayManager::StartRoutine() {
    const Starting starting(*this, starting_);
    ShowLoadingScreen(true);
    InstanceSlot<RelayManager>::Write(*this);
    co_await app().Get<ta::services::OnlineServices>().Initialize();
    auto& auth = app().Get<AuthenticationService>();
    if (!auth.IsSignedIn()) {
        co_await auth.SignInAnonymously();
        app().log.Info("Player signed in anonymously with ID: " + auth.PlayerId());
    }
    if (auth.IsSignedIn()) app().log.Info("Signed in as: " + auth.PlayerId());
    ShowLoadingScreen(false);
}

void RelayManager::SetUsername(std::string username) {
    ChangeName(std::move(username)).Forget();
}

// Nothing is caught: a refused name leaves the field as it is and reaches the log as unhandled.
ta::Task<> RelayManager::ChangeName(std::string username) {
    ta::InputField& field = *menuUI->username;
    if (username.empty()) {
        field.SetText("Player");
        username = field.text();
    }
    const ta::Ref<ta::InputField> held = &field;
    auto& auth = app().Get<AuthenticationService>();
    const std::string answered = co_await auth.UpdatePlayerName(std::move(username));
    // A menu scene replaced meanwhile has no field left to show it in.
    if (ta::InputField* shown = held.get()) shown->SetText(answered);
    app().log.Info("Player name set to: " + auth.PlayerName());
}

void RelayManager::GetUsername() {
    menuUI->username->SetText(app().Get<AuthenticationService>().PlayerName());
}

void RelayManager::OnClientDisconnect(std::uint64_t clientId) {
    LeaveHeldLobby(clientId).Forget();
}

// A player who joined a lobby leaves it at each disconnection reported here; a host keeps its own.
ta::Task<> RelayManager::LeaveHeldLobby(std::uint64_t clientId) {
    app().log.Info("Client " + std::to_string(clientId) + " disconnected.");
    if (clientId == 0 && app().activeSceneName() == "Menu") ShowLoadingScreen(false);
    const std::optional<ta::services::Lobby> held = hostLobby ? hostLobby : joinLobby_;
    auto& auth = app().Get<AuthenticationService>();
    if (!auth.IsSignedIn() || !held || held->hostId == auth.PlayerId()) co_return;
    try {
        std::string lobbyId = held->id;
        std::string playerId = auth.PlayerId();
        co_await app().Get<LobbyService>().RemovePlayer(std::move(lobbyId), std::move(playerId));
        app().log.Info("Removed player from lobby");
    } catch (const LobbyServiceException& e) {
        app().log.Error(std::string("Error removing player: ") + e.what());
    }
}

ta::net::RelayTransport& RelayManager::Transport() const {
    auto* component = gameObject().GetComponent<ta::net::TransportComponent>();
    auto* relay = component ? component->As<ta::net::RelayTransport>() : nullptr;
    if (relay == nullptr) throw std::logic_error("the object \"" + gameObject().name + "\" has no relay transport");
    return *relay;
}
