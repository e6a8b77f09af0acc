// Lobbies: publishing a hosted match, its heartbeat, the server list, joining and deleting.
#include "engine/core/App.h"
#include "engine/ui/Text.h"
#include "game/Scripts/UI/MainMenu/MenuUI.h"
#include "game/Scripts/UI/MainMenu/RelayManager.h"
#include "game/Scripts/UI/MainMenu/ServerInstanceBtn.h"
#include "services/client/AuthenticationService.h"
#include "services/client/LobbyService.h"

using ta::services::LobbyService;
using ta::services::LobbyServiceException;

namespace {
constexpr float kHeartbeatSeconds = 10;
}  // namespace

void RelayManager::CreateLobby() {
    PublishLobby().Forget();
}

ta::Task<> RelayManager::PublishLobby() {
    try {
        std::string name = joinCode;
        const ta::services::Lobby created =
            co_await app().Get<LobbyService>().CreateLobby(std::move(name), maxPlayers_, {});
        lobby_ = created;
        hostLobby = created;
        joinLobby_.reset();
        app().log.Info("Lobby created: " + created.name + " Max Players: " + std::to_string(created.maxPlayers));
        // A schedule already running goes on beside this one; DeleteLobby ends them all.
        InvokeRepeating("Heartbeat", kHeartbeatSeconds, kHeartbeatSeconds, &RelayManager::Heartbeat);
    } catch (const LobbyServiceException& e) {
        app().log.Error(std::string("Failed to create lobby: ") + e.what());
    }
}

// Beats do not wait for each other.
void RelayManager::Heartbeat() {
    SendHeartbeat().Forget();
}

ta::Task<> RelayManager::SendHeartbeat() {
    if (!hostLobby) co_return;
    if (hostLobby->hostId != app().Get<ta::services::AuthenticationService>().PlayerId()) co_return;
    try {
        auto& lobbies = app().Get<LobbyService>();
        std::string id = hostLobby->id;
        ta::services::Lobby read = co_await lobbies.GetLobby(std::move(id));
        hostLobby = std::move(read);
        std::string pinged = hostLobby->id;
        co_await lobbies.SendHeartbeatPing(std::move(pinged));
        // A lobby join meanwhile emptied the hosted lobby: that beat has nothing left to report.
        if (hostLobby) app().log.Info("Heartbeat sent for lobby: " + hostLobby->name);
    } catch (const LobbyServiceException& e) {
        app().log.Error(std::string("Failed to send lobby heartbeat: ") + e.what());
    }
}

void RelayManager::ListLobbies() {
    QueryLobbies().Forget();
}

ta::Task<> RelayManager::QueryLobbies() {
    try {
        const ta::services::LobbyList list = co_await app().Get<LobbyService>().QueryLobbies({});
        app().log.Info("Lobbies: " + std::to_string(list.results.size()));
        // The menu scene was replaced while the query ran: no list is left to rebuild.
        MenuUI* menu = menuUI.get();
        ta::GameObject* content = menu ? menu->serverListContent.get() : nullptr;
        if (content == nullptr || menu->serverInstanceBtn == nullptr) co_return;
        const std::vector<ta::Transform*> rows = content->transform().children();
        for (ta::Transform* child : rows) ta::Destroy(child->gameObject());
        for (const ta::services::Lobby& entry : list.results) {
            ta::GameObject& row = ta::Instantiate(*menu->serverInstanceBtn, &content->transform());
            auto* btn = row.GetComponent<ServerInstanceBtn>();
            btn->serverCode->text = entry.name;
            btn->lobbyId = entry.id;
            btn->currentPlayers->text = std::to_string(entry.players.size());
            btn->maxPlayers->text = std::to_string(entry.maxPlayers);
        }
    } catch (const LobbyServiceException& e) {
        app().log.Error(std::string("Failed to list lobbies: ") + e.what());
    }
}

void RelayManager::JoinLobby(std::string lobbyId) {
    EnterLobby(std::move(lobbyId)).Forget();
}

ta::Task<> RelayManager::EnterLobby(std::string lobbyId) {
    try {
        const ta::services::Lobby joined = co_await app().Get<LobbyService>().JoinLobbyById(std::move(lobbyId));
        joinLobby_ = joined;
        hostLobby.reset();
    } catch (const LobbyServiceException& e) {
        app().log.Error(std::string("Failed to join lobby: ") + e.what());
    }
}

void RelayManager::DeleteLobby() {
    RemoveLobby().Forget();
}

// A failed deletion reaches the log as unhandled. The match is over all the same: its heartbeat stops,
// or it would keep the lobby listed for a match nobody hosts once the service is reachable again (a host
// that left on losing its connection); unbeaten, the service drops the lobby by itself.
ta::Task<> RelayManager::RemoveLobby() {
    if (!hostLobby) co_return;
    std::string id = hostLobby->id;
    try {
        co_await app().Get<LobbyService>().DeleteLobby(std::move(id));
    } catch (...) {
        CancelInvoke("Heartbeat");
        throw;
    }
    CancelInvoke("Heartbeat");
}
