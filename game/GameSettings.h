#pragma once
#include <string>
#include <string_view>

// What the platform layer tells the game before the boot scene loads; the game reads no file for it.
// One per App (app.Get<GameSettings>()), read by the scene builders.
struct GameSettings {
    // The online services daemon, "http://host:port".
    std::string servicesAddress = DefaultServicesAddress();
    // The connectivity watchdog's probe; empty: the daemon's connectivity endpoint.
    std::string probeEndpoint;
    // A probe that has not completed by then counts as failed; 0: no limit.
    float probeTimeoutSeconds = 10;

    std::string ProbeEndpoint() const;
    // The embedded daemon's address on this machine.
    static std::string DefaultServicesAddress();
};

// The daemon's endpoint that answers 204 with an empty body.
std::string ConnectivityEndpoint(std::string_view servicesAddress);
