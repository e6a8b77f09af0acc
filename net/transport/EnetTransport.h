#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/transport/Transport.h"

typedef struct _ENetEvent ENetEvent;

namespace ta::net {

struct EnetConfig {
    // Server: the address to bind. Client: the server's address (a name or dotted IPv4).
    std::string address = "127.0.0.1";
    // Server: 0 lets the system pick one (read it back with BoundPort). Client: the server's.
    std::uint16_t port = 0;
    std::size_t maxClients = 32;
    // Seconds without an answer before a connection, or a connect attempt, is given up.
    double timeout = 5.0;
    // A connection with nothing to say pings this often (at most every timeout / 2), and a
    // reliable packet left unacknowledged for timeout less this interval ends it: a peer that
    // dies is given up within `timeout` of its last packet, and an idle connection costs one
    // ping and one acknowledgement per interval instead of ENet's default of two a second.
    double keepAliveInterval = 1.5;
    // The longest Shutdown waits for peers to take what was queued and acknowledge the close.
    double shutdownTimeout = 1.0;
    std::size_t maxPacketBytes = 64 * 1024;
    TransportLog log;
};

// Direct UDP through libenet: channel 0 reliable ordered, channel 1 unreliable sequenced
// (ENet drops an unreliable packet older than one already delivered on its channel).
// The time passed to Update is not used: ENet keeps its own clock for retransmissions.
// RoundTripTime is ENet's smoothed estimate, in whole milliseconds; the framework's time
// sync measures finer. Shutdown blocks for at most shutdownTimeout while peers acknowledge.
class EnetTransport final : public ITransport {
public:
    explicit EnetTransport(EnetConfig config = {});
    ~EnetTransport() override;
    EnetTransport(const EnetTransport&) = delete;
    EnetTransport& operator=(const EnetTransport&) = delete;

    // Where the next start binds or connects.
    void SetEndpoint(std::string address, std::uint16_t port);
    const EnetConfig& Config() const { return config_; }
    // The port a running server listens on; 0 otherwise.
    std::uint16_t BoundPort() const;
    // Client: a datagram sent as it is, from this transport's socket, to the server right before the
    // connect and again every 250 ms until the connection is up: a proof that a server may ask for
    // before it gives a connection a slot. Empty: none.
    void SetConnectPreamble(std::vector<std::uint8_t> datagram);

    bool StartServer() override;
    bool StartClient() override;
    void Update(double now) override;
    std::optional<TransportEvent> Poll() override;
    SendResult Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
    void Flush() override;
    void DisconnectPeer(PeerId peer) override;
    void Shutdown() override;
    TransportState State() const override { return state_; }
    std::optional<double> RoundTripTime(PeerId peer) const override;
    std::size_t MaxPacketSize() const override { return config_.maxPacketBytes; }

    // What this side's socket has sent since it started: UDP payload bytes (ENet's headers
    // included, the IP and UDP headers not) and datagrams.
    struct SocketCounts {
        std::uint64_t bytes = 0;
        std::uint64_t datagrams = 0;
    };
    SocketCounts SentAtSocket() const;

private:
    struct Impl;

    void Log(TransportLogLevel level, std::string_view text) const;
    bool CanStart() const;
    void Take(ENetEvent& event);

    EnetConfig config_;
    TransportState state_ = TransportState::Stopped;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ta::net
