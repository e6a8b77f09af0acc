/*
 * Hands out relay allocations in three steps: a player creates one, asks for its join code by
 * allocation id, and whoever holds that code trades it for a grant. Ownership and expiry are left
 * to the allocation store, while the relay's host and port come from the settings. Both kinds of
 * grant go through ToAllocation, so creator and joiner get the same form.
 */
#include "services/server/ApiHelpers.h"
#include "services/server/JoinCode.h"

namespace ta::services {
namespace {

constexpr std::int32_t kMaxConnections = 100;

Allocation ToAllocation(const RelayGrant& grant, const ApiSettings& settings) {
    return {.allocationId = grant.allocationId,
            .relayServer = {settings.relayHost, settings.relayPort},
            .allocationIdBytes = Bytes(grant.allocationIdBytes.begin(), grant.allocationIdBytes.end()),
            .key = grant.key,
            .connectionData = grant.connectionData};
}

}  // namespace

ApiResponse Api::CreateAllocation(const Player& player, const ApiRequest& request, TimePoint now) {
    const auto wanted = FromJson<AllocationRequest>(request.body);
    if (wanted.maxConnections < 1 || wanted.maxConnections > kMaxConnections)
        throw BadRequest("maxConnections must be from 1 to " + std::to_string(kMaxConnections) + ", not " +
                         std::to_string(wanted.maxConnections));
    const RelayGrant grant = allocations_.Create(player.id, wanted.maxConnections, now);
    log_.Info("allocation " + grant.allocationId + " for " + std::to_string(wanted.maxConnections) +
              " connections created by " + player.id);
    return JsonResponse(ToAllocation(grant, settings_));
}

ApiResponse Api::JoinCode(const Player& player, const ApiRequest& request, TimePoint now) {
    std::string code;
    switch (allocations_.JoinCode(request.params.at(0), player.id, now, code)) {
        case AllocationStatus::Ok:
            return JsonResponse(JoinCodeAnswer{code});
        case AllocationStatus::Forbidden:
            throw Forbidden("only the player who created the allocation may ask for its join code");
        case AllocationStatus::NotFound:
            // Leaves the switch for the throw below, so a missing allocation does not end without
            // an answer.
            break;
    }
    throw NotFound("no such allocation, or it has expired");
}

ApiResponse Api::JoinRelay(const ApiRequest& request, TimePoint now) {
    const auto wanted = FromJson<JoinRequest>(request.body);
    const auto code = NormaliseJoinCode(wanted.joinCode);
    // A code of the wrong length or alphabet never reaches the store, and gets the same 404 as an
    // unknown one.
    const auto grant = code ? allocations_.Join(*code, now) : std::nullopt;
    if (!grant) throw NotFound("join code not found; it may have expired");
    // Only this answer adds hostConnectionData to the common allocation fields.
    return JsonResponse(JoinAllocation{ToAllocation(*grant, settings_), grant->hostConnectionData});
}

}  // namespace ta::services
