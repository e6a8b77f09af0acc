#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "services/server/AllocationStore.h"
#include "services/server/Clock.h"
#include "services/server/LobbyStore.h"
#include "services/server/Log.h"
#include "services/server/PlayerStore.h"
#include "services/server/RateLimiter.h"

namespace ta::services {

enum class Route {
    SignIn,
    GetMe,
    SetName,
    CreateAllocation,
    JoinCode,
    JoinRelay,
    CreateLobby,
    QueryLobbies,
    GetLobby,
    Heartbeat,
    JoinLobby,
    RemovePlayer,
    DeleteLobby,
};

// A request as the handlers see it, free of the HTTP library.
struct ApiRequest {
    std::vector<std::string> params;  // path segments the route captured, in order
    std::string body;
    std::string authorization;  // the Authorization header, as sent
    std::string remoteAddress;
    std::optional<std::string> count;  // the "count" query parameter
};

struct ApiResponse {
    int status = 200;
    std::string body;  // JSON, empty for 204
    std::optional<long> retryAfterSeconds;
};

// A refusal with its HTTP status, its kind and a message for the caller.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, std::string kind, const std::string& message)
        : std::runtime_error(message), status_(status), kind_(std::move(kind)) {}
    int Status() const { return status_; }
    const std::string& Kind() const { return kind_; }

private:
    int status_;
    std::string kind_;
};

ApiResponse ErrorResponse(int status, const std::string& kind, const std::string& message);

struct ApiSettings {
    std::string relayHost;  // advertised in allocations
    std::uint16_t relayPort = 0;
    // Sign-ins from everyone together: each one is a new player row, so an attacker with many
    // addresses must not be able to grow the store at any rate it likes.
    RateLimit signInLimit{.perSecond = 100, .burst = 200};
};

// The REST API's logic: authentication, rate limits, validation, the stores.
class Api {
public:
    Api(PlayerStore& players, LobbyStore& lobbies, AllocationStore& allocations, RateLimiter& limiter,
        const Clock& clock, const Logger& log, ApiSettings settings)
        : players_(players),
          lobbies_(lobbies),
          allocations_(allocations),
          limiter_(limiter),
          clock_(clock),
          log_(log),
          settings_(std::move(settings)),
          signIns_(settings_.signInLimit) {}

    // Never throws: every failure becomes an error answer.
    ApiResponse Handle(Route route, const ApiRequest& request);

private:
    Player Authenticate(const ApiRequest& request);
    std::optional<ApiResponse> Throttle(RateLimiter& limiter, const std::string& key, TimePoint now);
    ApiResponse Dispatch(Route route, const ApiRequest& request, TimePoint now);

    ApiResponse SignIn(const ApiRequest& request, TimePoint now);
    ApiResponse GetMe(const Player& player);
    ApiResponse SetName(const Player& player, const ApiRequest& request);
    ApiResponse CreateAllocation(const Player& player, const ApiRequest& request, TimePoint now);
    ApiResponse JoinCode(const Player& player, const ApiRequest& request, TimePoint now);
    ApiResponse JoinRelay(const ApiRequest& request, TimePoint now);
    ApiResponse CreateLobby(const Player& player, const ApiRequest& request, TimePoint now);
    ApiResponse QueryLobbies(const ApiRequest& request, TimePoint now);
    ApiResponse GetLobby(const ApiRequest& request, TimePoint now);
    ApiResponse Heartbeat(const Player& player, const ApiRequest& request, TimePoint now);
    ApiResponse JoinLobby(const Player& player, const ApiRequest& request, TimePoint now);
    ApiResponse RemovePlayer(const Player& player, const ApiRequest& request, TimePoint now);
    ApiResponse DeleteLobby(const Player& player, const ApiRequest& request, TimePoint now);

    PlayerStore& players_;
    LobbyStore& lobbies_;
    AllocationStore& allocations_;
    RateLimiter& limiter_;
    const Clock& clock_;
    const Logger& log_;
    ApiSettings settings_;
    RateLimiter signIns_;
};

}  // namespace ta::services
