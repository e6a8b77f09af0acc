#pragma once
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "services/client/ServiceClient.h"

namespace ta::services {

struct CreateLobbyOptions {
    bool isPrivate = false;  // a private lobby is not listed by queries
};

struct QueryLobbiesOptions {
    std::optional<int> count;  // empty: the service's default (10); at most 100
};

// Lobbies: the signed-in player creates, lists, reads, keeps alive, joins and leaves them. Every
// failure is a LobbyServiceException with the service's message.
class LobbyService {
public:
    explicit LobbyService(App& app) : app_(app), client_(app) {}

    // The creator is the host and first member; maxPlayers counts the host.
    Task<Lobby> CreateLobby(std::string name, int maxPlayers, CreateLobbyOptions options = {});
    // Public lobbies that still heartbeat, newest first, full ones too.
    Task<LobbyList> QueryLobbies(QueryLobbiesOptions options = {});
    Task<Lobby> GetLobby(std::string lobbyId);
    // Host only.
    Task<> SendHeartbeatPing(std::string lobbyId);
    Task<Lobby> JoinLobbyById(std::string lobbyId);
    // The player itself, or the host for anyone.
    Task<> RemovePlayer(std::string lobbyId, std::string playerId);
    // Host only.
    Task<> DeleteLobby(std::string lobbyId);

private:
    const std::string& Token() const;
    std::string LobbyPath(const std::string& lobbyId, const char* rest = "") const;

    App& app_;
    ServiceClient<LobbyServiceException> client_;
};

}  // namespace ta::services
