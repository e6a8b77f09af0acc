/*
 * Requests relay allocations, join codes for them, and entry to an allocation by its code. A host
 * creates an allocation and passes its id to GetJoinCode; another player gives the resulting code
 * to JoinAllocation. Each request carries the token of the signed-in player.
 */
#include "services/client/RelayService.h"

#include "services/client/AuthenticationService.h"

namespace ta::services {

// Requests are built in locals before they are awaited (see LobbyService.cpp).

const std::string& RelayService::Token() const {
    // Read afresh for each request, so it follows the current sign-in.
    return app_.Get<AuthenticationService>().AccessToken();
}

Task<Allocation> RelayService::CreateAllocation(int maxConnections, std::optional<std::string> region) {
    std::string path = "/v1/relay/allocations";
    std::string body = ToJson(AllocationRequest{maxConnections, std::move(region)});
    const HttpReply reply =
        co_await client_.Call(HttpMethod::Post, std::move(path), std::move(body), Token());
    co_return client_.Answer<Allocation>(reply);
}

Task<std::string> RelayService::GetJoinCode(std::string allocationId) {
    std::string path =
        "/v1/relay/allocations/" + client_.Segment(allocationId, "allocation id") + "/joincode";
    const HttpReply reply = co_await client_.Call(HttpMethod::Post, std::move(path), {}, Token());
    // Only the code is handed on; the rest of the answer object ends with this statement.
    co_return client_.Answer<JoinCodeAnswer>(reply).joinCode;
}

// Inside the class the plain name means this method, so the result type has to be written with its
// namespace.
Task<ta::services::JoinAllocation> RelayService::JoinAllocation(std::string joinCode) {
    std::string path = "/v1/relay/join";
    std::string body = ToJson(JoinRequest{std::move(joinCode)});
    const HttpReply reply =
        co_await client_.Call(HttpMethod::Post, std::move(path), std::move(body), Token());
    co_return client_.Answer<ta::services::JoinAllocation>(reply);
}

}  // namespace ta::services
