#pragma once
#include <filesystem>
#include <string>

namespace ta::services {

// Where the SDK finds the daemon and keeps its session. Set by the platform layer before the game
// initialises the online services (see services/embedded/ServicesStartup.h).
struct ServicesConfig {
    std::string address;                // "http://host:port"; empty: not configured
    std::filesystem::path sessionFile;  // empty: "services-session.json" in the user data directory
    double connectTimeout = 5;          // seconds
    double requestTimeout = 15;         // seconds for a whole request
};

}  // namespace ta::services
