/*
 * Maps each lobby operation to one HTTP request to the daemon, sent with the signed-in player's
 * token. The methods share one course: build the path and any JSON body, await the client's Call,
 * then hand the reply to Answer for a typed result or to Expect when there is nothing to return.
 * No lobby state is kept here between calls.
 */
#include "services/client/LobbyService.h"

#include "services/client/AuthenticationService.h"

namespace ta::services {

// Every request is built in locals before it is awaited: gcc 12 destroys some temporaries of a
// co_await expression twice.

const std::string& LobbyService::Token() const {
    // Looked up for each request and not kept at construction, so a sign-in made later is picked
    // up.
    return app_.Get<AuthenticationService>().AccessToken();
}

std::string LobbyService::LobbyPath(const std::string& lobbyId, const char* rest) const {
    // The rest is appended as it is and must bring its own leading slash; when empty, the path
    // names the lobby itself.
    return "/v1/lobbies/" + client_.Segment(lobbyId, "lobby id") + rest;
}

// The arguments are taken by value because a coroutine keeps its parameters in its frame, where
// they outlast the caller's own strings while the request is pending.
Task<Lobby> LobbyService::CreateLobby(std::string name, int maxPlayers, CreateLobbyOptions options) {
    std::string path = "/v1/lobbies";
    std::string body = ToJson(LobbyCreateRequest{std::move(name), maxPlayers, options.isPrivate});
    const HttpReply reply =
        co_await client_.Call(HttpMethod::Post, std::move(path), std::move(body), Token());
    co_return client_.Answer<Lobby>(reply);
}

Task<LobbyList> LobbyService::QueryLobbies(QueryLobbiesOptions options) {
    std::string path = "/v1/lobbies";
    // A count of 25 gives "/v1/lobbies?count=25". Without one the parameter is left out, and the
    // service applies its default.
    if (options.count) path += "?count=" + std::to_string(*options.count);
    const HttpReply reply = co_await client_.Call(HttpMethod::Get, std::move(path), {}, Token());
    co_return client_.Answer<LobbyList>(reply);
}

Task<Lobby> LobbyService::GetLobby(std::string lobbyId) {
    std::string path = LobbyPath(lobbyId);
    const HttpReply reply = co_await client_.Call(HttpMethod::Get, std::move(path), {}, Token());
    co_return client_.Answer<Lobby>(reply);
}

Task<> LobbyService::SendHeartbeatPing(std::string lobbyId) {
    std::string path = LobbyPath(lobbyId, "/heartbeat");
    const HttpReply reply = co_await client_.Call(HttpMethod::Post, std::move(path), {}, Token());
    client_.Expect(reply);
}

Task<Lobby> LobbyService::JoinLobbyById(std::string lobbyId) {
    std::string path = LobbyPath(lobbyId, "/join");
    const HttpReply reply = co_await client_.Call(HttpMethod::Post, std::move(path), {}, Token());
    co_return client_.Answer<Lobby>(reply);
}

Task<> LobbyService::RemovePlayer(std::string lobbyId, std::string playerId) {
    // Both ids pass through Segment separately, so the slashes between the parts are added here
    // and not taken from the ids.
    std::string path = LobbyPath(lobbyId, "/players/") + client_.Segment(playerId, "player id");
    const HttpReply reply = co_await client_.Call(HttpMethod::Delete, std::move(path), {}, Token());
    client_.Expect(reply);
}

Task<> LobbyService::DeleteLobby(std::string lobbyId) {
    std::string path = LobbyPath(lobbyId);
    // Same path as GetLobby; only the method tells deleting from reading.
    const HttpReply reply = co_await client_.Call(HttpMethod::Delete, std::move(path), {}, Token());
    client_.Expect(reply);
}

}  // namespace ta::services
