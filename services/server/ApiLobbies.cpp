/*
 * Answers the lobby routes of the Api class. Each handler reads its input from the path, query or
 * body, calls the lobby store on behalf of the signed-in player where one matters, and turns the
 * result into JSON or an empty answer. Store refusals pass through Check, which throws the
 * matching error for Api::Handle to convert, so code after a Check runs only on success.
 */
#include <charconv>

#include "services/server/ApiHelpers.h"
#include "services/server/PlayerName.h"

namespace ta::services {
namespace {

constexpr std::int32_t kMaxLobbyPlayers = 100;
// Used when the request has no count parameter; a count above the maximum is refused, not lowered.
constexpr std::size_t kDefaultQueryCount = 10;
constexpr std::size_t kMaxQueryCount = 100;

// Builds the wire form of a stored record: times become ISO 8601 text and each player id becomes
// an entry of its own, in the record's order.
Lobby ToLobby(const LobbyRecord& record) {
    Lobby lobby;
    lobby.id = record.id;
    lobby.name = record.name;
    lobby.maxPlayers = record.maxPlayers;
    lobby.isPrivate = record.isPrivate;
    lobby.hostId = record.hostId;
    lobby.created = FormatIso8601(record.created);
    lobby.lastHeartbeat = FormatIso8601(record.lastHeartbeat);
    for (const auto& id : record.players) lobby.players.push_back({id});
    return lobby;
}

// Turns a store refusal into its answer; Ok falls through to the caller.
void Check(LobbyStatus status, const char* forbidden) {
    // No default case, so a compiler that warns about unhandled enumerators can point here when a
    // status is added. `forbidden` is the one text that depends on the operation.
    switch (status) {
        case LobbyStatus::Ok:
            return;
        case LobbyStatus::NotFound:
            throw NotFound("no such lobby");
        case LobbyStatus::Forbidden:
            throw Forbidden(forbidden);
        case LobbyStatus::Full:
            throw Conflict("the lobby is full");
        case LobbyStatus::NotMember:
            throw NotFound("that player is not in the lobby");
    }
}

std::size_t QueryCount(const std::optional<std::string>& text) {
    if (!text) return kDefaultQueryCount;
    std::size_t count = 0;
    const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), count);
    // Requires the number to fill the whole text. "25" gives 25; "25x" stops before the x and is
    // refused, as are "", "-1", "0", "101" and a number too large for size_t.
    if (error != std::errc() || end != text->data() + text->size() || count < 1 || count > kMaxQueryCount)
        throw BadRequest("count must be a whole number from 1 to " + std::to_string(kMaxQueryCount));
    return count;
}

}  // namespace

ApiResponse Api::CreateLobby(const Player& player, const ApiRequest& request, TimePoint now) {
    const auto wanted = FromJson<LobbyCreateRequest>(request.body);
    // Name and size are checked before the store is called, so a bad request creates nothing.
    if (const auto problem = CheckLobbyName(wanted.name)) throw BadRequest(*problem);
    if (wanted.maxPlayers < 1 || wanted.maxPlayers > kMaxLobbyPlayers)
        throw BadRequest("maxPlayers must be from 1 to " + std::to_string(kMaxLobbyPlayers) + ", not " +
                         std::to_string(wanted.maxPlayers));
    const auto lobby = lobbies_.Create(player.id, wanted.name, wanted.maxPlayers, wanted.isPrivate, now);
    // An empty result means the host is at its limit. The error is built here to carry its own
    // kind, which a client can tell from other conflicts.
    if (!lobby)
        throw ApiError(409, "too_many_lobbies",
                       "a player may host at most " + std::to_string(lobbies_.MaxPerHost()) +
                           " lobbies at once; delete one first");
    log_.Info("lobby " + lobby->id + " created by " + player.id);
    return JsonResponse(ToLobby(*lobby));
}

ApiResponse Api::QueryLobbies(const ApiRequest& request, TimePoint now) {
    LobbyList list;
    for (const auto& lobby : lobbies_.Query(QueryCount(request.count), now))
        list.results.push_back(ToLobby(lobby));
    return JsonResponse(list);
}

ApiResponse Api::GetLobby(const ApiRequest& request, TimePoint now) {
    LobbyRecord lobby;
    // The record is filled through the last argument and read only once Check has passed. A
    // missing path segment makes at() throw, which Handle answers with a 500.
    Check(lobbies_.Get(request.params.at(0), now, lobby), "");
    return JsonResponse(ToLobby(lobby));
}

ApiResponse Api::Heartbeat(const Player& player, const ApiRequest& request, TimePoint now) {
    Check(lobbies_.Heartbeat(request.params.at(0), player.id, now),
          "only the lobby's host may send its heartbeat");
    return NoContent();
}

ApiResponse Api::JoinLobby(const Player& player, const ApiRequest& request, TimePoint now) {
    LobbyRecord lobby;
    Check(lobbies_.Join(request.params.at(0), player.id, now, lobby), "");
    return JsonResponse(ToLobby(lobby));
}

ApiResponse Api::RemovePlayer(const Player& player, const ApiRequest& request, TimePoint now) {
    // The first segment is the lobby, the second the player to remove; player.id is who asks, and
    // the store decides whether that is allowed.
    Check(lobbies_.RemovePlayer(request.params.at(0), player.id, request.params.at(1), now),
          "only the player itself or the lobby's host may remove a player");
    return NoContent();
}

ApiResponse Api::DeleteLobby(const Player& player, const ApiRequest& request, TimePoint now) {
    Check(lobbies_.Delete(request.params.at(0), player.id, now), "only the lobby's host may delete it");
    // Logged after Check, so a refused deletion leaves no such line.
    log_.Info("lobby " + request.params.at(0) + " deleted by " + player.id);
    return NoContent();
}

}  // namespace ta::services
