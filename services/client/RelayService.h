#pragma once
#include <optional>
#include <string>

#include "engine/core/Task.h"
#include "services/client/ServiceClient.h"

namespace ta::services {

// Relay allocations and their join codes, for the signed-in player. Every failure is a
// RelayServiceException with the service's message.
class RelayService {
public:
    explicit RelayService(App& app) : app_(app), client_(app) {}

    // maxConnections counts the clients besides the host; no region lets the service choose.
    Task<Allocation> CreateAllocation(int maxConnections, std::optional<std::string> region = std::nullopt);
    Task<std::string> GetJoinCode(std::string allocationId);
    // The code goes to the service as given; it matches codes without regard to case.
    Task<ta::services::JoinAllocation> JoinAllocation(std::string joinCode);

private:
    const std::string& Token() const;

    App& app_;
    ServiceClient<RelayServiceException> client_;
};

}  // namespace ta::services
