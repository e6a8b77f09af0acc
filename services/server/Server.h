#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "services/protocol/Api.h"
#include "services/server/Clock.h"
#include "services/server/Log.h"
#include "services/server/RateLimiter.h"

namespace ta::services {

struct ServerConfig {
    std::string listenAddress = "127.0.0.1";      // IPv4; the relay speaks IPv4 only
    std::uint16_t httpPort = kDefaultHttpPort;    // 0: pick a free port
    std::uint16_t relayPort = kDefaultRelayPort;  // 0: pick a free port
    // The relay's IPv4 address as allocations advertise it. Empty: the listen address,
    // or 127.0.0.1 when listening on every interface.
    std::string relayAddress;
    std::string dbPath = "tankarena-services.db";  // ":memory:" keeps nothing
    Duration lobbyExpiry{30'000};
    Duration lobbyDeleteAfter{60'000};
    Duration allocationBindTimeout{10'000};
    RateLimit rateLimit{};
    RateLimit signInLimit{.perSecond = 100, .burst = 200};  // all sign-ins together
    std::size_t lobbiesPerPlayer = 2;                        // at least 2
    std::size_t maxBodyBytes = 16 * 1024;
    std::size_t httpThreads = 0;  // HTTP workers; 0: one per core, at least 4
    std::size_t httpMaxConnections = 2048;
    std::size_t httpConnectionsPerAddress = 64;
    Duration requestTimeout{10'000};   // a request's head and body, whole
    Duration keepAliveTimeout{5'000};  // an idle connection
    std::size_t relayMaxPeers = 1024;
    LogLevel logLevel = LogLevel::Info;
};

class ServerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole daemon in one object: REST API, relay and store. The executable runs
// one; the game can start one in its own process on 127.0.0.1, and tests start
// several with free ports and a ManualClock.
class Server {
public:
    // No clock: the system clock. No sink: standard error. The sink is called from
    // several threads.
    explicit Server(ServerConfig config, std::shared_ptr<const Clock> clock = nullptr,
                    LogSink sink = nullptr);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Opens the database and binds both ports; throws ServerError when any of it fails.
    void Start();
    // Idempotent; also done by the destructor.
    void Stop();
    bool IsRunning() const;

    // The ports actually bound (meaningful once started).
    std::uint16_t HttpPort() const;
    std::uint16_t RelayPort() const;
    // The relay address that allocations advertise.
    const std::string& RelayAddress() const;
    const ServerConfig& Config() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ta::services
