#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "services/client/ServicesConfig.h"
#include "services/protocol/Api.h"
#include "services/server/Log.h"

namespace ta::services {

class Server;

// The variable that names a daemon elsewhere: TANKARENA_SERVICES=http://host:port.
inline constexpr const char* kServicesAddressVariable = "TANKARENA_SERVICES";

struct ServicesStartupOptions {
    // A daemon elsewhere: used as it is, nothing is started.
    std::optional<std::string> address;
    // Where the embedded daemon listens on 127.0.0.1, and where another game's is looked for.
    std::uint16_t httpPort = kDefaultHttpPort;
    std::uint16_t relayPort = kDefaultRelayPort;
    // Players and names of the embedded daemon; empty: "services.db" in the user data directory.
    std::filesystem::path database;
    // Handed on to the SDK; empty: the SDK's default.
    std::filesystem::path sessionFile;
    // The embedded daemon's log lines; empty: standard error.
    LogSink log;
    // How long the look for another game's daemon waits for its answer.
    double probeTimeout = 2;
};

// The options as the game's environment gives them (kServicesAddressVariable).
ServicesStartupOptions StartupOptionsFromEnvironment();

class ServicesStartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ServicesOrigin {
    Configured,    // the address of a daemon elsewhere
    StartedHere,   // the embedded daemon runs in this process
    FoundRunning,  // another game's embedded daemon on this machine
};

// What the game executable sets up before its first frame: which daemon the SDK talks to, and the
// embedded one when this process runs it. Keep it for the whole run: it stops that daemon when it goes.
class ServicesStartup {
public:
    // Throws ServicesStartupError when no daemon can be had: the ports are taken by something that is
    // not a Tank Arena daemon, or the embedded one cannot start.
    static ServicesStartup Start(ServicesStartupOptions options);

    ServicesStartup(ServicesStartup&&) noexcept;
    ServicesStartup& operator=(ServicesStartup&&) noexcept;
    ~ServicesStartup();

    // For OnlineServices::Configure.
    const ServicesConfig& config() const { return config_; }
    ServicesOrigin origin() const { return origin_; }

private:
    ServicesStartup() = default;
    ServicesConfig config_;
    ServicesOrigin origin_ = ServicesOrigin::Configured;
    std::unique_ptr<Server> server_;
};

// True when a Tank Arena daemon answers at the address ("http://host:port") within the time.
bool AnswersAsServices(const std::string& address, double timeoutSeconds);

}  // namespace ta::services
