/*
 * Takes a REST request from raw input to an answer. Handle reads the clock once and passes that
 * instant to Dispatch, which identifies the caller, charges a rate limit and then calls the
 * handler for the route. Handlers refuse by throwing, and Handle turns what they throw into an
 * error answer with a status, so a refusal can come from any depth.
 */
#include "services/server/Api.h"

#include <algorithm>
#include <cctype>

#include "services/protocol/Api.h"

namespace ta::services {
namespace {

// The scheme matches in any letter case and includes its space: "Bearer abc" gives "abc". A header
// of seven characters or fewer has no room for a token and gives an empty string, which
// Authenticate refuses.
std::string BearerToken(const std::string& header) {
    constexpr std::string_view kScheme = "bearer ";
    if (header.size() <= kScheme.size()) return {};
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(header[i])) != kScheme[i]) return {};
    return header.substr(kScheme.size());
}

}  // namespace

ApiResponse ErrorResponse(int status, const std::string& kind, const std::string& message) {
    ApiResponse response;
    response.status = status;
    response.body = ToJson(ErrorAnswer{kind, message});
    return response;
}

ApiResponse Api::Handle(Route route, const ApiRequest& request) {
    try {
        return Dispatch(route, request, clock_.Now());
    } catch (const ApiError& e) {
        // ApiError is itself a std::exception, so its handler must stand before the general one or
        // every refusal would become a 500.
        return ErrorResponse(e.Status(), e.Kind(), e.what());
    } catch (const ProtocolError& e) {
        return ErrorResponse(400, "bad_request", e.what());
    } catch (const std::exception& e) {
        // The details go to the log alone; the caller gets a fixed text.
        log_.Error(std::string("request failed: ") + e.what());
        return ErrorResponse(500, "internal", "the service failed to answer");
    }
}

Player Api::Authenticate(const ApiRequest& request) {
    const std::string token = BearerToken(request.authorization);
    if (token.empty()) throw ApiError(401, "unauthorized", "sign in first: no bearer token");
    auto player = players_.FindBySessionToken(token);
    if (!player) throw ApiError(401, "unauthorized", "the session token is not valid");
    return *player;
}

std::optional<ApiResponse> Api::Throttle(RateLimiter& limiter, const std::string& key, TimePoint now) {
    const auto wait = limiter.Take(key, now);
    if (!wait) return std::nullopt;
    // Rounds milliseconds up to whole seconds, at least 1: a wait of 1200 ms gives 2, and 0 ms
    // gives 1. Rounding down would invite a retry that is still too early.
    const long seconds = std::max<long>(1, static_cast<long>((wait->count() + 999) / 1000));
    ApiResponse response =
        ErrorResponse(429, "rate_limited", "too many requests; retry in " + std::to_string(seconds) + " s");
    response.retryAfterSeconds = seconds;
    return response;
}

ApiResponse Api::Dispatch(Route route, const ApiRequest& request, TimePoint now) {
    // Before sign-in there is no player to count against, so the address stands in.
    if (route == Route::SignIn) {
        // The "addr:" and "player:" prefixes keep the two sorts of key apart within one limiter.
        if (auto refused = Throttle(limiter_, "addr:" + request.remoteAddress, now)) return *refused;
        // One fixed key makes all sign-ins draw on the same allowance. The address check runs
        // first, so a sign-in it refuses takes nothing from that allowance.
        if (auto refused = Throttle(signIns_, "all", now)) return *refused;
        return SignIn(request, now);
    }
    // Must precede the throttle, whose key is the player's id.
    const Player player = Authenticate(request);
    if (auto refused = Throttle(limiter_, "player:" + player.id, now)) return *refused;
    switch (route) {
        // Already answered above; listed so that the switch names every route.
        case Route::SignIn:
            break;
        case Route::GetMe:
            return GetMe(player);
        case Route::SetName:
            return SetName(player, request);
        case Route::CreateAllocation:
            return CreateAllocation(player, request, now);
        case Route::JoinCode:
            return JoinCode(player, request, now);
        case Route::JoinRelay:
            return JoinRelay(request, now);
        case Route::CreateLobby:
            return CreateLobby(player, request, now);
        case Route::QueryLobbies:
            return QueryLobbies(request, now);
        case Route::GetLobby:
            return GetLobby(request, now);
        case Route::Heartbeat:
            return Heartbeat(player, request, now);
        case Route::JoinLobby:
            return JoinLobby(player, request, now);
        case Route::RemovePlayer:
            return RemovePlayer(player, request, now);
        case Route::DeleteLobby:
            return DeleteLobby(player, request, now);
    }
    throw ApiError(404, "not_found", "no such endpoint");
}

}  // namespace ta::services
