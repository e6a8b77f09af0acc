#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "net/transport/LoopbackHub.h"
#include "net/transport/NetworkSimulator.h"
#include "net/transport/Transport.h"

namespace ta::net {

struct LoopbackConfig {
    // Where a server listens and a client connects, within its hub.
    std::string address = "loopback";
    // Applied to what this transport sends; give both ends one to make both ways bad.
    NetworkSimulatorConfig simulator;
    std::size_t maxPacketBytes = 64 * 1024;
    TransportLog log;
};

// An in-process transport for tests: a host and its clients as separate Apps in one process,
// each with its own LoopbackTransport on a shared hub. Deterministic for a seed: what
// arrives, and when, depends only on the configs and the times passed to Update.
//
// A packet is stamped with the sender's time of its last Update plus the simulated delay and
// comes out of the receiver's Update once the receiver's time reaches it. The simulator
// loses, duplicates and reorders unreliable packets only; a reliable packet is delayed
// instead of lost and never overtakes an earlier one on its connection, so the reliable
// channel stays reliable and ordered on any settings. Handshake and close packets travel
// the reliable way too.
class LoopbackTransport final : public ITransport {
public:
    explicit LoopbackTransport(std::shared_ptr<LoopbackHub> hub, LoopbackConfig config = {});
    ~LoopbackTransport() override;
    LoopbackTransport(const LoopbackTransport&) = delete;
    LoopbackTransport& operator=(const LoopbackTransport&) = delete;

    // The address for the next start (a client that wants to join another host).
    void SetAddress(std::string address) { config_.address = std::move(address); }
    const LoopbackConfig& Config() const { return config_; }

    bool StartServer() override;
    bool StartClient() override;
    void Update(double now) override;
    std::optional<TransportEvent> Poll() override;
    SendResult Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) override;
    void Flush() override {}
    void DisconnectPeer(PeerId peer) override;
    void Shutdown() override;
    TransportState State() const override { return state_; }
    std::optional<double> RoundTripTime(PeerId peer) const override;
    std::size_t MaxPacketSize() const override { return config_.maxPacketBytes; }

private:
    using Packet = LoopbackHub::Packet;
    using PacketKind = LoopbackHub::PacketKind;

    struct Connection {
        std::uint64_t id = 0;
        LoopbackHub::EndpointId remote = 0;
        bool established = false;
        double reliableTail = 0;  // arrival time of the last reliable packet sent on it
        std::uint64_t nextSequence = 0;
        std::optional<std::uint64_t> lastUnreliable;  // newest unreliable sequence delivered
    };

    void Log(TransportLogLevel level, std::string_view text) const;
    void Post(Connection& c, PacketKind kind, Channel channel, std::span<const std::uint8_t> bytes);
    void Receive(Packet&& p);
    void OnConnect(Packet&& p);
    void Ended(PeerId peer, DisconnectReason reason);
    Connection* Find(PeerId peer);
    std::optional<PeerId> PeerOf(std::uint64_t connection) const;
    void Register();
    void Unregister();

    std::shared_ptr<LoopbackHub> hub_;
    LoopbackConfig config_;
    NetworkSimulator simulator_;
    LoopbackHub::EndpointId endpoint_ = 0;
    TransportState state_ = TransportState::Stopped;
    double now_ = 0;
    bool connectFailed_ = false;
    std::map<PeerId, Connection> peers_;
    std::deque<TransportEvent> events_;
    PeerId nextPeer_ = 1;
};

}  // namespace ta::net
