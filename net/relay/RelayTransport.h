#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "net/transport/EnetTransport.h"
#include "net/transport/Transport.h"

namespace ta::net {

struct RelayTransportConfig {
    // Seconds without an answer from the relay before the connection to it is given up.
    double timeout = 5.0;
    // The longest Shutdown waits for the relay to take what was queued.
    double shutdownTimeout = 1.0;
    // The largest payload Send accepts (the relay's own header comes on top).
    std::size_t maxPacketBytes = 64 * 1024;
    TransportLog log;
};

enum class RelayRole : std::uint8_t { None, Host, Client };

// The framework's transport through the services' relay: one ENet connection to the relay, bound to a
// relay allocation with its id bytes, connection data and an HMAC made with the allocation's key, over
// which the relay forwards to and from the other peers (docs/relay-protocol.md).
//
// As host (StartServer) its peers are the relay's client ids, 1, 2, ... in order of arrival, never
// reused within an allocation. As client (StartClient) its one peer is the host, kServerPeer; it is
// Connected once the relay has accepted the bind, and a bind the relay refuses or drops ends in
// Disconnected(ConnectFailed). No encryption: the relay offers none.
//
// DisconnectPeer on the host has the relay cut that client off and reports it gone at once; nothing
// from it is delivered after, and the relay's notice of its leaving is not reported again.
class RelayTransport final : public ITransport {
public:
    explicit RelayTransport(RelayTransportConfig config = {});
    ~RelayTransport() override;
    RelayTransport(const RelayTransport&) = delete;
    RelayTransport& operator=(const RelayTransport&) = delete;

    // The host's allocation. Throws std::invalid_argument for secure = true (not offered) and for
    // values the relay cannot take (id bytes other than 16, an empty key, connection data not 1 to 255
    // bytes); a refused set-up leaves the previous one in place.
    void SetHostRelayData(std::string address, std::uint16_t port,
                          std::vector<std::uint8_t> allocationIdBytes, std::vector<std::uint8_t> key,
                          std::vector<std::uint8_t> connectionData, bool isSecure = false);
    // A client's join of an allocation, with the host's connection data; refuses as above.
    void SetClientRelayData(std::string address, std::uint16_t port,
                            std::vector<std::uint8_t> allocationIdBytes, std::vector<std::uint8_t> key,
                            std::vector<std::uint8_t> connectionData,
                            std::vector<std::uint8_t> hostConnectionData, bool isSecure = false);
    RelayRole Role() const { return role_; }
    // True once the relay has accepted this peer's bind (and until the connection ends).
    bool IsBound() const { return phase_ == Phase::Bound; }

    // Needs SetHostRelayData; Listening at once, a failed bind is logged and ends in Stopped.
    bool StartServer() override;
    // Needs SetClientRelayData.
    bool StartClient() override;
    void Update(double now) override;
    std::optional<TransportEvent> Poll() override;
    SendResult Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
    void Flush() override { link_.Flush(); }
    void DisconnectPeer(PeerId peer) override;
    void Shutdown() override;
    TransportState State() const override { return state_; }
    // The round trip to the relay: the hop beyond it is not measured here.
    std::optional<double> RoundTripTime(PeerId peer) const override;
    std::size_t MaxPacketSize() const override { return config_.maxPacketBytes; }

private:
    // Closing: this side is done, the relay connection winds down without blocking the frame.
    enum class Phase : std::uint8_t { Idle, Connecting, Binding, Bound, Closing };
    struct Endpoint {
        std::string address;
        std::uint16_t port = 0;
        std::vector<std::uint8_t> allocationIdBytes;
        std::vector<std::uint8_t> key;
        std::vector<std::uint8_t> connectionData;
        std::vector<std::uint8_t> hostConnectionData;
    };

    void SetUp(RelayRole role, Endpoint endpoint, bool isSecure);
    bool Start(RelayRole role, TransportState startState);
    void OnLinkEvent(TransportEvent event);
    void SendBind();
    void OnControl(std::span<const std::uint8_t> message);
    void OnData(Channel channel, std::span<const std::uint8_t> message);
    void OnLinkLost(DisconnectReason reason);
    void Fail(const std::string& why);
    void CloseLink();
    void EndAll(DisconnectReason reason);
    void Log(TransportLogLevel level, std::string_view text) const;

    RelayTransportConfig config_;
    EnetTransport link_;
    RelayRole role_ = RelayRole::None;
    Endpoint endpoint_;
    Phase phase_ = Phase::Idle;
    TransportState state_ = TransportState::Stopped;
    bool closingLocally_ = false;
    // A client whose host has not bound yet sends its bind again until its timeout.
    std::chrono::steady_clock::time_point startedAt_{};
    std::optional<std::chrono::steady_clock::time_point> rebindAt_;
    std::set<PeerId> clients_;  // host: clients the relay reported and we still deliver
    std::deque<TransportEvent> events_;
};

}  // namespace ta::net
