/*
 * Works out the default addresses; a probeEndpoint that is set is used unchanged.
 */
#include "game/GameSettings.h"

#include "services/protocol/Api.h"

std::string GameSettings::ProbeEndpoint() const {
    return probeEndpoint.empty() ? ConnectivityEndpoint(servicesAddress) : probeEndpoint;
}

std::string GameSettings::DefaultServicesAddress() {
    return "http://127.0.0.1:" + std::to_string(ta::services::kDefaultHttpPort);
}

// Trailing slashes are dropped first: "host:80//" gives "host:80/generate_204".
std::string ConnectivityEndpoint(std::string_view servicesAddress) {
    while (servicesAddress.ends_with('/')) servicesAddress.remove_suffix(1);
    return std::string(servicesAddress) + "/generate_204";
}
