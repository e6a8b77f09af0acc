#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Task.h"
#include "services/protocol/Api.h"

class MenuUI;

namespace ta::net {
class RelayTransport;
}

// The matchmaking layer, on the scene object "NetworkManager" beside the networking manager and its
// relay transport: sign-in and the player's name, relay allocations with their join codes, and the
// lobbies that publish hosted matches.
//
// Every service operation runs on the main thread until its first request, returns, and goes on when
// the answer arrives; none hands a result or a failure back. Each catches only its own service's
// failure type and logs it after a fixed prefix; anything else reaches the log as an unhandled error.
class RelayManager : public ta::Component {
public:
    RelayManager() { wantsUpdate = false; }

    // The one that started last; never cleared.
    static RelayManager* Instance();

    // The current match's relay join code: the host's own, or the upper-cased code a client joined with.
    std::string joinCode;
    // The main menu of the current menu scene, linked by its poll.
    ta::Ref<MenuUI> menuUI;
    // The lobby this player hosts (still the deleted one after DeleteLobby).
    std::optional<ta::services::Lobby> hostLobby;

    // Stores the name with the service (an empty one as "Player") and shows the answered form.
    void SetUsername(std::string username);
    // Shows the service's current name in the menu's name field.
    void GetUsername();

    // An allocation for the player count of the menu's field (empty: 2) less the host; publishes its
    // code in joinCode in the same step as the transport is set up as host.
    void CreateRelay();
    // Joins an allocation by code and starts the client.
    void JoinRelay(std::string code);

    // A lobby named joinCode for maxPlayers, kept alive by the timed call "Heartbeat" every 10 s.
    void CreateLobby();
    // Rebuilds the menu's server list, one row per lobby.
    void ListLobbies();
    void JoinLobby(std::string lobbyId);
    // Deletes the hosted lobby and stops every heartbeat; nothing without a hosted lobby.
    void DeleteLobby();

    // Each later load of the menu runs the start routine again, as the menu's own layer would: the
    // loading panel until the services answer, "Signed in as: ", a start that failed tried again.
    void StartAgain();

    void OnEnable() override;
    void Start() override;

    // What the lobby operations hold, for the menus that read them.
    const std::optional<ta::services::Lobby>& joinedLobby() const { return joinLobby_; }
    const std::optional<ta::services::Lobby>& createdLobby() const { return lobby_; }
    std::int32_t maxPlayers() const { return maxPlayers_; }
    // Relay creations that ended without publishing a code (refused, unreachable, a count that does not
    // parse), for a hosting start that would otherwise wait for ever.
    int failedRelayCreations() const { return failedCreations_; }

private:
    ta::Task<> StartRoutine();
    ta::Task<> ChangeName(std::string username);
    ta::Task<> AllocateRelay();
    ta::Task<> JoinAllocation(std::string code);
    ta::Task<> PublishLobby();
    ta::Task<> QueryLobbies();
    ta::Task<> EnterLobby(std::string lobbyId);
    ta::Task<> RemoveLobby();
    void OnClientDisconnect(std::uint64_t clientId);
    ta::Task<> LeaveHeldLobby(std::uint64_t clientId);
    void Heartbeat();
    ta::Task<> SendHeartbeat();

    // The relay transport of this object; throws when the scene left it out.
    ta::net::RelayTransport& Transport() const;

    std::optional<ta::services::Lobby> joinLobby_;
    std::optional<ta::services::Lobby> lobby_;
    std::int32_t maxPlayers_ = 0;
    int failedCreations_ = 0;
    bool subscribed_ = false;
    bool starting_ = false;
};
