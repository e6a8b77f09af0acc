/*
 * Checks the configuration, builds the daemon's parts in dependency order, and takes them down
 * again. Start hands the player, lobby and allocation stores to the API, and gives the relay the
 * same allocation store, so the two sides meet there. The HTTP front is built on the API and
 * starts last, once everything a request can reach exists. Stop works on a half-built server as
 * well, which is how a failed Start cleans up after itself.
 */
#include "services/server/Server.h"

#include <arpa/inet.h>
#include <signal.h>

#include <optional>

#include "services/server/AllocationStore.h"
#include "services/server/Api.h"
#include "services/server/HttpFront.h"
#include "services/server/LobbyStore.h"
#include "services/server/PlayerStore.h"
#include "services/server/RateLimiter.h"
#include "services/server/Relay.h"

namespace ta::services {
namespace {

// inet_pton takes only the dotted form with four numbers, so "localhost", "::1" and an empty
// string all fail here.
bool IsIpv4(const std::string& text) {
    in_addr addr{};
    return inet_pton(AF_INET, text.c_str(), &addr) == 1;
}

// Runs in Impl's constructor, before Validate, so the result may still be unusable; Validate
// checks this derived address rather than the configured one.
std::string AdvertisedRelayAddress(const ServerConfig& config) {
    if (!config.relayAddress.empty()) return config.relayAddress;
    return config.listenAddress == "0.0.0.0" ? "127.0.0.1" : config.listenAddress;
}

// Throws at the first rule broken. Start calls it before building anything, so a bad configuration
// leaves nothing to undo.
void Validate(const ServerConfig& config, const std::string& relayAddress) {
    if (!IsIpv4(config.listenAddress))
        throw ServerError("listen address must be an IPv4 address, not '" + config.listenAddress + "'");
    if (!IsIpv4(relayAddress) || relayAddress == "0.0.0.0")
        throw ServerError("relay address must be an IPv4 address that peers can reach, not '" + relayAddress +
                          "'");
    if (config.lobbyExpiry.count() <= 0 || config.allocationBindTimeout.count() <= 0)
        throw ServerError("expiry times must be positive");
    // Equal times pass: a lobby may be deleted at the moment it expires.
    if (config.lobbyDeleteAfter < config.lobbyExpiry)
        throw ServerError("lobbies cannot be deleted before they expire");
    for (const RateLimit& limit : {config.rateLimit, config.signInLimit})
        if (!(limit.perSecond > 0) || !(limit.burst >= 1))
            throw ServerError("a rate limit must allow at least one request");
    if (config.lobbiesPerPlayer < 2) throw ServerError("a player must be allowed at least two lobbies");
    if (config.maxBodyBytes == 0) throw ServerError("the body size limit must be positive");
}

}  // namespace

struct Server::Impl {
    Impl(ServerConfig c, std::shared_ptr<const Clock> k, LogSink sink)
        : config(std::move(c)),
          clock(k ? std::move(k) : std::make_shared<SystemClock>()),
          log(sink ? std::move(sink) : StderrLogSink(), config.logLevel),
          relayAddress(AdvertisedRelayAddress(config)) {}

    // Has to stay ahead of log and relayAddress: members are initialised in declaration order, and
    // both read this one after the constructor's argument has been moved from.
    ServerConfig config;
    std::shared_ptr<const Clock> clock;
    Logger log;
    std::string relayAddress;

    // Built by Start, in dependency order, and torn down in reverse by Stop.
    std::optional<PlayerStore> players;
    std::optional<LobbyStore> lobbies;
    std::optional<AllocationStore> allocations;
    std::optional<RateLimiter> limiter;
    std::optional<Relay> relay;
    std::optional<Api> api;
    std::optional<HttpFront> http;
    bool running = false;
};

Server::Server(ServerConfig config, std::shared_ptr<const Clock> clock, LogSink sink)
    : impl_(new Impl(std::move(config), std::move(clock), std::move(sink))) {}

Server::~Server() {
    Stop();
}

// Does nothing while running. After Stop it can be called again, because emplace builds each part
// afresh from the kept config.
void Server::Start() {
    Impl& s = *impl_;
    if (s.running) return;
    Validate(s.config, s.relayAddress);
    // The HTTP library writes to sockets without MSG_NOSIGNAL: a client that hangs up
    // mid-answer would otherwise end the whole process. A handler the program set stays.
    struct sigaction current {};
    // Passing null as the new action only reads the current one. The setting holds for the whole
    // process, and Stop leaves it in place.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
    try {
        s.players.emplace(s.config.dbPath);
        s.lobbies.emplace(
            LobbySettings{s.config.lobbyExpiry, s.config.lobbyDeleteAfter, s.config.lobbiesPerPlayer});
        s.allocations.emplace(AllocationSettings{s.config.allocationBindTimeout});
        s.limiter.emplace(s.config.rateLimit);
        s.relay.emplace(*s.allocations, *s.clock, s.log,
                        RelaySettings{.listenAddress = s.config.listenAddress,
                                      .port = s.config.relayPort,
                                      .maxPeers = s.config.relayMaxPeers,
                                      .bindTimeout = s.config.allocationBindTimeout});
        // Has to come before the API is built, which takes the port from relay->Port(): with
        // relayPort 0 the number is known only after binding.
        s.relay->Start();
        s.api.emplace(*s.players, *s.lobbies, *s.allocations, *s.limiter, *s.clock, s.log,
                      ApiSettings{s.relayAddress, s.relay->Port(), s.config.signInLimit});
        s.http.emplace(*s.api, s.log,
                       HttpSettings{.listenAddress = s.config.listenAddress,
                                    .port = s.config.httpPort,
                                    .maxBodyBytes = s.config.maxBodyBytes,
                                    .threads = s.config.httpThreads,
                                    .maxConnections = s.config.httpMaxConnections,
                                    .maxConnectionsPerAddress = s.config.httpConnectionsPerAddress,
                                    .requestTimeout = s.config.requestTimeout,
                                    .keepAliveTimeout = s.config.keepAliveTimeout});
        s.http->Start();
    } catch (const std::exception& e) {
        // running is still false here, so this releases whatever was built without logging
        // "stopped". The error then goes on as a ServerError with the same text, giving callers
        // one type to catch.
        Stop();
        throw ServerError(e.what());
    }
    s.running = true;
    s.log.Info("listening: http " + s.config.listenAddress + ":" + std::to_string(HttpPort()) +
               ", relay udp " + s.config.listenAddress + ":" + std::to_string(RelayPort()) +
               " (advertised as " + s.relayAddress + ")");
}

// HTTP goes first so that requests end before the API and stores behind them disappear. The relay
// goes before the allocation store it was given. On a server that never started, the resets find
// empty optionals and do nothing.
void Server::Stop() {
    Impl& s = *impl_;
    const bool wasRunning = s.running;
    s.running = false;
    s.http.reset();
    s.api.reset();
    s.relay.reset();
    s.limiter.reset();
    s.allocations.reset();
    s.lobbies.reset();
    s.players.reset();
    if (wasRunning) s.log.Info("stopped");
}

bool Server::IsRunning() const {
    return impl_->running;
}
// 0 before Start and after Stop, when there is no front to ask.
std::uint16_t Server::HttpPort() const {
    return impl_->http ? impl_->http->Port() : 0;
}
std::uint16_t Server::RelayPort() const {
    return impl_->relay ? impl_->relay->Port() : 0;
}
// Worked out in the constructor, so it can be read before Start.
const std::string& Server::RelayAddress() const {
    return impl_->relayAddress;
}
const ServerConfig& Server::Config() const {
    return impl_->config;
}

}  // namespace ta::services
