/*
 * Runs the transport on one ENet host, as a server with many peers or as a client with a single
 * one. Update services the host and hands each ENet event to Take, which turns it into a
 * TransportEvent on a queue that Poll empties in order. State shared by the methods sits in Impl,
 * where two maps tie peer ids to ENet peers. Start needs the Stopped state, and a client falls
 * back to it by itself when its connection ends, while a server keeps running until Shutdown.
 */
#include "net/transport/EnetTransport.h"

#include <enet/enet.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <unordered_map>
#include <unordered_set>

namespace ta::net {
namespace {

// Sent with every close we make, so the other side can tell a close from a timeout
// (ENet reports both as a disconnect, a timeout with 0).
constexpr enet_uint32 kCloseCode = 0x7A11;

// The lower clamp keeps the result at 1 ms or more, because ENet reads 0 as "use the default" for
// ping intervals and timeouts. The upper one, 3,600,000 ms, fits the 32-bit type.
enet_uint32 Millis(double seconds) {
    return static_cast<enet_uint32>(std::clamp(seconds, 0.001, 3600.0) * 1000.0);
}

// A connected peer pings after `keepAliveInterval` of silence; a reliable packet (a ping among
// them) unacknowledged for the rest of the timeout ends the connection.
void KeepAlive(ENetPeer* peer, const EnetConfig& config) {
    // With timeout 5 and keepAliveInterval 1.5 this pings after 1500 ms and allows 3500 ms for an
    // acknowledgement, 5 s together. With timeout 2 the interval is cut to 1 s, leaving 1 s for
    // the acknowledgement.
    const double interval = std::max(0.05, std::min(config.keepAliveInterval, config.timeout / 2));
    enet_peer_ping_interval(peer, Millis(interval));
    // Equal minimum and maximum make the time alone decide: ENet's retry-based limit, left at its
    // default by the 0, cannot end the connection earlier.
    enet_peer_timeout(peer, 0, Millis(config.timeout - interval), Millis(config.timeout - interval));
}

// Has the signature of PacketBytes::Release, so a received packet lives exactly as long as the
// PacketBytes that views it.
void DestroyPacket(void* packet) { enet_packet_destroy(static_cast<ENetPacket*>(packet)); }

bool Resolve(const EnetConfig& config, ENetAddress& address) {
    if (enet_address_set_host(&address, config.address.c_str()) != 0) {
        if (config.log)
            config.log(TransportLogLevel::Error, "enet: cannot resolve \"" + config.address + "\"");
        return false;
    }
    address.port = config.port;
    return true;
}

}  // namespace

struct EnetTransport::Impl {
    ENetHost* host = nullptr;
    // The inverse of `ids`; both must change together, as Forget and Destroy do.
    std::map<PeerId, ENetPeer*> peers;
    std::unordered_map<ENetPeer*, PeerId> ids;
    std::unordered_set<ENetPeer*> closing;  // peers we asked to disconnect
    std::deque<TransportEvent> events;
    // Not reset by Destroy, so a restarted server does not hand out the ids of its previous run
    // again.
    PeerId nextPeer = 1;
    bool initialised = false;
    std::vector<std::uint8_t> preamble;
    ENetAddress server{};
    enet_uint32 preambleSentAt = 0;

    // Goes straight to the host's socket, outside ENet's protocol, so it leaves from the same port
    // as the connect that follows and is neither acknowledged nor retransmitted by ENet.
    void SendPreamble() {
        if (preamble.empty() || host == nullptr) return;
        ENetBuffer buffer{.data = preamble.data(), .dataLength = preamble.size()};
        enet_socket_send(host->socket, &server, &buffer, 1);
        preambleSentAt = enet_time_get();
    }

    ENetPeer* Find(PeerId peer) const {
        const auto it = peers.find(peer);
        return it == peers.end() ? nullptr : it->second;
    }
    // The id is read through `ids` first, since erasing there would lose the key into `peers`.
    void Forget(ENetPeer* p) {
        const auto it = ids.find(p);
        if (it != ids.end()) peers.erase(it->second);
        ids.erase(p);
        closing.erase(p);
    }
    // Leaves `events` alone, so a Disconnected event queued just before the host goes can still be
    // polled.
    void Destroy() {
        if (host != nullptr) enet_host_destroy(host);
        host = nullptr;
        peers.clear();
        ids.clear();
        closing.clear();
    }
};

EnetTransport::EnetTransport(EnetConfig config)
    : config_(std::move(config)), impl_(std::make_unique<Impl>()) {
    // Reference-counted inside ENet on the platforms that need it, a no-op elsewhere.
    impl_->initialised = enet_initialize() == 0;
    if (!impl_->initialised) Log(TransportLogLevel::Error, "enet: initialisation failed");
}

EnetTransport::~EnetTransport() {
    Shutdown();
    if (impl_->initialised) enet_deinitialize();
}

void EnetTransport::Log(TransportLogLevel level, std::string_view text) const {
    if (config_.log) config_.log(level, text);
}

void EnetTransport::SetEndpoint(std::string address, std::uint16_t port) {
    config_.address = std::move(address);
    config_.port = port;
}

void EnetTransport::SetConnectPreamble(std::vector<std::uint8_t> datagram) {
    impl_->preamble = std::move(datagram);
}

// The host's own address is read rather than the config, because with port 0 the system's choice
// is known only after the bind.
std::uint16_t EnetTransport::BoundPort() const {
    return state_ == TransportState::Listening && impl_->host != nullptr ? impl_->host->address.port : 0;
}

bool EnetTransport::CanStart() const {
    if (state_ == TransportState::Stopped && impl_->initialised) return true;
    Log(TransportLogLevel::Error, "enet: cannot start, the transport is running or not initialised");
    return false;
}

bool EnetTransport::StartServer() {
    ENetAddress address{};
    if (!CanStart() || !Resolve(config_, address)) return false;
    impl_->host = enet_host_create(&address, config_.maxClients, kChannelCount, 0, 0);
    if (impl_->host == nullptr) {
        Log(TransportLogLevel::Error,
            "enet: cannot listen on " + config_.address + ":" + std::to_string(config_.port));
        return false;
    }
    // Events left unpolled from an earlier run are dropped here, so they cannot be mistaken for
    // this one's.
    impl_->events.clear();
    state_ = TransportState::Listening;
    return true;
}

bool EnetTransport::StartClient() {
    ENetAddress address{};
    if (!CanStart() || !Resolve(config_, address)) return false;
    impl_->host = enet_host_create(nullptr, 1, kChannelCount, 0, 0);
    if (impl_->host == nullptr) {
        Log(TransportLogLevel::Error, "enet: cannot create a client socket");
        return false;
    }
    // Before the connect is queued, so the server sees the preamble first.
    impl_->server = address;
    impl_->SendPreamble();
    ENetPeer* peer = enet_host_connect(impl_->host, &address, kChannelCount, 0);
    if (peer == nullptr) {
        impl_->Destroy();
        Log(TransportLogLevel::Error, "enet: cannot start a connection");
        return false;
    }
    // Covers the connect attempt with the whole timeout; KeepAlive replaces these values once the
    // connection is up.
    enet_peer_timeout(peer, 0, Millis(config_.timeout), Millis(config_.timeout));
    // Registered before the handshake completes, so DisconnectPeer can cancel the attempt and a
    // failed one is reported under this id.
    impl_->peers[kServerPeer] = peer;
    impl_->ids[peer] = kServerPeer;
    impl_->events.clear();
    state_ = TransportState::Connecting;
    return true;
}

EnetTransport::SocketCounts EnetTransport::SentAtSocket() const {
    if (impl_->host == nullptr) return {};
    return {impl_->host->totalSentData, impl_->host->totalSentPackets};
}

void EnetTransport::Update(double) {
    if (impl_->host == nullptr) return;
    constexpr enet_uint32 kPreambleIntervalMs = 250;
    if (state_ == TransportState::Connecting && !impl_->preamble.empty() &&
        enet_time_get() - impl_->preambleSentAt >= kPreambleIntervalMs)
        impl_->SendPreamble();
    // A wait of 0 keeps this from blocking. The host is tested on each turn because Take destroys
    // it when a client's connection ends.
    ENetEvent ev;
    while (impl_->host != nullptr && enet_host_service(impl_->host, &ev, 0) > 0) Take(ev);
}

// An event of ENet's, as ours (none for one we do not report).
void EnetTransport::Take(ENetEvent& ev) {
    switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            PeerId id = kServerPeer;
            if (state_ == TransportState::Listening) {
                id = impl_->nextPeer++;
                impl_->peers[id] = ev.peer;
                impl_->ids[ev.peer] = id;
            } else {
                state_ = TransportState::Connected;
            }
            KeepAlive(ev.peer, config_);
            impl_->events.push_back(TransportEvent::Connected(id));
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            // Data from an unknown peer, or one we are closing, is not reported. ENet has passed
            // ownership of the packet to us, so that branch must destroy it.
            const auto it = impl_->ids.find(ev.peer);
            if (it != impl_->ids.end() && !impl_->closing.contains(ev.peer) &&
                ev.channelID < kChannelCount) {
                // The packet itself goes to the reader, and is destroyed when it is done.
                impl_->events.push_back(TransportEvent::Data(
                    it->second, static_cast<Channel>(ev.channelID),
                    PacketBytes({ev.packet->data, ev.packet->dataLength}, &DestroyPacket, ev.packet)));
            } else {
                enet_packet_destroy(ev.packet);
            }
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            const auto it = impl_->ids.find(ev.peer);
            if (it == impl_->ids.end()) break;  // a handshake we never reported
            // The order of tests matters: a disconnect while connecting is a failed connect
            // whatever its data says, and our own request wins over the other side's close code
            // when both close at once.
            DisconnectReason reason = DisconnectReason::Timeout;
            if (state_ == TransportState::Connecting)
                reason = DisconnectReason::ConnectFailed;
            else if (impl_->closing.contains(ev.peer))
                reason = DisconnectReason::LocalRequest;
            else if (ev.data == kCloseCode)
                reason = DisconnectReason::RemoteClosed;
            // Must come before Forget, which erases the entry `it` points to.
            impl_->events.push_back(TransportEvent::Disconnected(it->second, reason));
            impl_->Forget(ev.peer);
            if (state_ != TransportState::Listening) {
                impl_->Destroy();
                state_ = TransportState::Stopped;
            }
            break;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
    }
}

std::optional<TransportEvent> EnetTransport::Poll() {
    if (impl_->events.empty()) return std::nullopt;
    TransportEvent e = std::move(impl_->events.front());
    impl_->events.pop_front();
    return e;
}

SendResult EnetTransport::Send(PeerId peer, Channel channel, std::span<const std::uint8_t> bytes) {
    if (state_ != TransportState::Listening && state_ != TransportState::Connected)
        return SendResult::NotRunning;
    ENetPeer* p = impl_->Find(peer);
    if (p == nullptr || p->state != ENET_PEER_STATE_CONNECTED || impl_->closing.contains(p)) {
        return SendResult::UnknownPeer;
    }
    if (bytes.size() > config_.maxPacketBytes) return SendResult::TooLarge;
    const enet_uint32 flags = channel == Channel::ReliableOrdered ? ENET_PACKET_FLAG_RELIABLE : 0;
    // ENet copies the bytes here, so the caller may reuse its buffer as soon as Send returns.
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (packet == nullptr) return SendResult::TooLarge;
    // ENet takes the packet over only when this succeeds; after a failure it is still ours to
    // destroy.
    if (enet_peer_send(p, static_cast<enet_uint8>(channel), packet) != 0) {
        enet_packet_destroy(packet);
        return SendResult::UnknownPeer;
    }
    return SendResult::Sent;
}

void EnetTransport::Flush() {
    if (impl_->host != nullptr) enet_host_flush(impl_->host);
}

// Outside the connecting state the peer stays in the maps until ENet reports the disconnect.
// Meanwhile `closing` makes Send refuse it, Take drop its data, and a second call here do nothing.
void EnetTransport::DisconnectPeer(PeerId peer) {
    ENetPeer* p = impl_->Find(peer);
    if (p == nullptr || impl_->closing.contains(p)) return;
    if (state_ == TransportState::Connecting) {
        // ENet drops a connect in progress without any event, so report it here.
        enet_peer_reset(p);
        impl_->events.push_back(TransportEvent::Disconnected(peer, DisconnectReason::LocalRequest));
        impl_->Destroy();
        state_ = TransportState::Stopped;
        return;
    }
    impl_->closing.insert(p);
    // "later": after what is queued has gone out; plain enet_peer_disconnect discards it.
    enet_peer_disconnect_later(p, kCloseCode);
}

void EnetTransport::Shutdown() {
    if (impl_->host == nullptr) {
        state_ = TransportState::Stopped;
        return;
    }
    // Counts only the peers whose acknowledgement is awaited; those in other states are reset at
    // once and do not hold up the loop.
    std::size_t open = 0;
    for (auto& [id, p] : impl_->peers) {
        if (p->state == ENET_PEER_STATE_CONNECTED || p->state == ENET_PEER_STATE_DISCONNECT_LATER) {
            enet_peer_disconnect_later(p, kCloseCode);
            ++open;
        } else {
            enet_peer_reset(p);
        }
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(config_.shutdownTimeout);
    ENetEvent ev;
    while (open > 0 && Clock::now() < deadline) {
        // Waits up to 5 ms per turn for traffic, so the deadline is checked again soon even when
        // nothing arrives.
        if (enet_host_service(impl_->host, &ev, 5) <= 0) continue;
        if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
        // A peer that connects during this loop is never entered in `ids`, so its disconnect does
        // not lower the count.
        if (ev.type == ENET_EVENT_TYPE_DISCONNECT && impl_->ids.contains(ev.peer)) {
            impl_->Forget(ev.peer);
            --open;
        }
    }
    if (open > 0) Log(TransportLogLevel::Warning, "enet: shutdown gave up waiting for peers to acknowledge");
    // Peers that did not answer in time are dropped without a further message.
    for (auto& [id, p] : impl_->peers) enet_peer_reset(p);
    impl_->Destroy();
    // No Disconnected events follow a Shutdown that had a host, and received packets not yet
    // polled are released here.
    impl_->events.clear();
    state_ = TransportState::Stopped;
}

std::optional<double> EnetTransport::RoundTripTime(PeerId peer) const {
    const ENetPeer* p = impl_->Find(peer);
    if (p == nullptr || p->state != ENET_PEER_STATE_CONNECTED) return std::nullopt;
    // ENet keeps milliseconds, the interface seconds: 40 becomes 0.04.
    return p->roundTripTime / 1000.0;
}

}  // namespace ta::net
