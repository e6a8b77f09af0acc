/*
 * Runs a server or client whose sends become time-stamped packets in the shared hub. Send, the
 * handshake and the closes all go through Post, which asks the simulator for copies and delays;
 * Update takes due packets from the hub and Receive turns them into queued events for Poll.
 * Nothing arrives without Update, which also sets the clock that outgoing packets are stamped
 * with. A client's connection ends by unregistering its endpoint, while a server goes on listening
 * when a peer leaves.
 */
#include "net/transport/LoopbackTransport.h"

#include <algorithm>
#include <string>

namespace ta::net {

LoopbackTransport::LoopbackTransport(std::shared_ptr<LoopbackHub> hub, LoopbackConfig config)
    : hub_(std::move(hub)), config_(std::move(config)), simulator_(config_.simulator) {}

LoopbackTransport::~LoopbackTransport() {
    Shutdown();
}

void LoopbackTransport::Log(TransportLogLevel level, std::string_view text) const {
    if (config_.log) config_.log(level, text);
}

void LoopbackTransport::Register() {
    // The hub keeps this side's mean delay so that the other end's RoundTripTime can add it to its
    // own.
    endpoint_ = hub_->Register(simulator_.MeanOneWay());
}

void LoopbackTransport::Unregister() {
    if (endpoint_ != 0) hub_->Unregister(endpoint_);
    endpoint_ = 0;
}

bool LoopbackTransport::StartServer() {
    if (state_ != TransportState::Stopped) {
        Log(TransportLogLevel::Error, "loopback: cannot start a server, the transport is running");
        return false;
    }
    Register();
    // Listen needs an endpoint id, so registration comes first and is undone when the address is
    // taken.
    if (!hub_->Listen(config_.address, endpoint_)) {
        Unregister();
        Log(TransportLogLevel::Error, "loopback: address \"" + config_.address + "\" is in use");
        return false;
    }
    state_ = TransportState::Listening;
    return true;
}

bool LoopbackTransport::StartClient() {
    if (state_ != TransportState::Stopped) {
        Log(TransportLogLevel::Error, "loopback: cannot start a client, the transport is running");
        return false;
    }
    // Drops events of an earlier run that were not polled, such as its final Disconnected.
    events_.clear();
    Register();
    state_ = TransportState::Connecting;
    const auto server = hub_->FindListener(config_.address);
    if (!server) {
        // Reported from the next Update, as a real connect fails after the call returns.
        connectFailed_ = true;
        return true;
    }
    // The entry exists before the server answers, but established stays false, so Send returns
    // UnknownPeer or NotRunning until Accept arrives.
    Connection& c = peers_[kServerPeer];
    c.id = hub_->NewConnectionId();
    c.remote = *server;
    Post(c, PacketKind::Connect, Channel::ReliableOrdered, {});
    return true;
}

void LoopbackTransport::Post(Connection& c, PacketKind kind, Channel channel,
                             std::span<const std::uint8_t> bytes) {
    const SimulatedDelivery plan = simulator_.Plan(channel);
    for (int i = 0; i < plan.copies; ++i) {
        Packet p;
        p.deliverAt = now_ + plan.delay[i];
        if (channel == Channel::ReliableOrdered) {
            // If the last reliable packet lands at 1.30 and this one would land at 1.15, it is
            // moved to 1.30, and the hub's posting order keeps it second.
            p.deliverAt = std::max(p.deliverAt, c.reliableTail);
            c.reliableTail = p.deliverAt;
        }
        p.from = endpoint_;
        p.connection = c.id;
        p.kind = kind;
        p.channel = channel;
        p.sequence = c.nextSequence;
        p.bytes.assign(bytes.begin(), bytes.end());
        hub_->Post(c.remote, std::move(p));
    }
    // Raised once per call, not per copy: both copies of a duplicate share a number, which lets
    // the receiver drop the second. A lost packet uses up a number too, and the receiver accepts
    // the gap.
    ++c.nextSequence;
}

void LoopbackTransport::Update(double now) {
    now_ = now;
    if (connectFailed_) {
        connectFailed_ = false;
        Ended(kServerPeer, DisconnectReason::ConnectFailed);
    }
    // endpoint_ is tested on every pass because a Close taken here can end a client's connection
    // and unregister it in the middle of the loop.
    while (endpoint_ != 0) {
        auto p = hub_->Take(endpoint_, now_);
        if (!p) break;
        Receive(std::move(*p));
    }
}

std::optional<PeerId> LoopbackTransport::PeerOf(std::uint64_t connection) const {
    // Both ends share the hub's connection id but number their peers separately, so an incoming
    // packet has to be matched by connection.
    for (const auto& [peer, c] : peers_) {
        if (c.id == connection) return peer;
    }
    return std::nullopt;
}

LoopbackTransport::Connection* LoopbackTransport::Find(PeerId peer) {
    const auto it = peers_.find(peer);
    return it == peers_.end() ? nullptr : &it->second;
}

void LoopbackTransport::OnConnect(Packet&& p) {
    if (state_ != TransportState::Listening) return;
    const PeerId peer = nextPeer_++;
    Connection& c = peers_[peer];
    c.id = p.connection;
    c.remote = p.from;
    c.established = true;
    // Accept goes out before the server can send data, so reliable data lands behind it.
    // Unreliable data can overtake it, and the client drops that while not yet established.
    Post(c, PacketKind::Accept, Channel::ReliableOrdered, {});
    events_.push_back(TransportEvent::Connected(peer));
}

void LoopbackTransport::Receive(Packet&& p) {
    // Handled before the lookup, since a new connection has no entry here yet.
    if (p.kind == PacketKind::Connect) {
        OnConnect(std::move(p));
        return;
    }
    const auto peer = PeerOf(p.connection);
    if (!peer) return;  // a connection that already ended here
    Connection& c = peers_[*peer];
    switch (p.kind) {
        case PacketKind::Accept:
            if (state_ == TransportState::Connecting && !c.established) {
                c.established = true;
                state_ = TransportState::Connected;
                events_.push_back(TransportEvent::Connected(*peer));
            }
            break;
        case PacketKind::Data:
            if (!c.established) return;
            if (p.channel == Channel::UnreliableSequenced) {
                // After sequence 7, a second 7 or a late 5 is dropped and 9 is accepted. Reliable
                // packets draw from the same counter, so gaps are normal.
                if (c.lastUnreliable && p.sequence <= *c.lastUnreliable) return;
                c.lastUnreliable = p.sequence;
            }
            events_.push_back(TransportEvent::Data(*peer, p.channel, std::move(p.bytes)));
            break;
        case PacketKind::Close:
            // A Close that comes before Accept is a refusal, so the client reports a failed
            // connect and not a remote close.
            Ended(*peer, c.established ? DisconnectReason::RemoteClosed : DisconnectReason::ConnectFailed);
            break;
        case PacketKind::Connect:
            break;
    }
}

// Erases the peer, so a Connection reference or pointer to it is invalid afterwards. On a client
// it also stops the transport, yet the Disconnected event stays queued and Poll can still return
// it.
void LoopbackTransport::Ended(PeerId peer, DisconnectReason reason) {
    peers_.erase(peer);
    events_.push_back(TransportEvent::Disconnected(peer, reason));
    if (state_ == TransportState::Connecting || state_ == TransportState::Connected) {
        Unregister();
        state_ = TransportState::Stopped;
    }
}

std::optional<TransportEvent> LoopbackTransport::Poll() {
    if (events_.empty()) return std::nullopt;
    TransportEvent e = std::move(events_.front());
    events_.pop_front();
    return e;
}

SendResult LoopbackTransport::Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
    if (state_ != TransportState::Listening && state_ != TransportState::Connected)
        return SendResult::NotRunning;
    Connection* c = Find(peer);
    if (c == nullptr || !c->established) return SendResult::UnknownPeer;
    if (bytes.size() > config_.maxPacketBytes) return SendResult::TooLarge;
    // Sent means handed to the simulator, which may still plan zero copies of an unreliable
    // packet.
    Post(*c, PacketKind::Data, channel, bytes);
    return SendResult::Sent;
}

void LoopbackTransport::DisconnectPeer(PeerId peer) {
    Connection* c = Find(peer);
    if (c == nullptr) return;
    // Must come before Ended, which erases the connection and on a client resets the endpoint id
    // that Post stamps as sender.
    Post(*c, PacketKind::Close, Channel::ReliableOrdered, {});
    Ended(peer, DisconnectReason::LocalRequest);
}

void LoopbackTransport::Shutdown() {
    // A client whose connection already ended returns here, so its last events remain for Poll.
    if (state_ == TransportState::Stopped && endpoint_ == 0) return;
    for (auto& [peer, c] : peers_) Post(c, PacketKind::Close, Channel::ReliableOrdered, {});
    peers_.clear();
    // Clients whose connect is still on its way would otherwise wait for an answer forever.
    for (Packet& p : hub_->TakeAll(endpoint_)) {
        // Other leftovers belong to connections that were closed above or had already ended.
        if (p.kind != PacketKind::Connect) continue;
        Connection refused;
        refused.id = p.connection;
        refused.remote = p.from;
        Post(refused, PacketKind::Close, Channel::ReliableOrdered, {});
    }
    // Comes last because TakeAll and the closes above still use endpoint_.
    Unregister();
    events_.clear();
    connectFailed_ = false;
    state_ = TransportState::Stopped;
}

std::optional<double> LoopbackTransport::RoundTripTime(PeerId peer) const {
    const auto it = peers_.find(peer);
    if (it == peers_.end() || !it->second.established) return std::nullopt;
    const auto remote = hub_->MeanOneWay(it->second.remote);
    // Computed from settings, not measured: means of 0.05 here and 0.03 there give 0.08. A remote
    // that has left the hub adds 0.
    return simulator_.MeanOneWay() + remote.value_or(0.0);
}

}  // namespace ta::net
