#include "services/server/Relay.h"

#include <enet/enet.h>
#include <pthread.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

#include "services/protocol/RelayWire.h"
#include "services/server/Random.h"
#include "services/server/RelayGate.h"
#include "services/server/RelayOutbox.h"

namespace ta::services {
namespace {

constexpr Duration kHousekeepingInterval{100};
constexpr Duration kDropReportInterval{10'000};
constexpr enet_uint32 kServiceWaitMs = 5;
// The source id of the relay's own answers to a bind, which follow nobody's traffic.
constexpr std::uint32_t kRelaySource = relay::kAllClients;

// ENet's intercept hook has no user data; the gate of the relay whose thread is servicing.
thread_local RelayGate* currentGate = nullptr;

int ENET_CALLBACK Intercept(ENetHost* host, ENetEvent*) {
    return currentGate != nullptr && currentGate->Intercept(host) ? 1 : 0;
}

// An Unbound peer may only send a bind, and a Bound one data or a drop request. A Closing peer is
// ignored while the packets queued for it still go out.
enum class Phase { Unbound, Bound, Closing };

// The fields from allocation down hold nothing useful until OnBind accepts the peer.
struct PeerState {
    TimePoint connectedAt;
    Phase phase = Phase::Unbound;
    std::uint64_t allocation = 0;
    bool isHost = false;
    std::uint32_t clientId = 0;
    relay::AllocationIdBytes idBytes{};
};

// The pointers belong to ENet, which reuses its peer slots: one left here after a disconnect could
// later stand for a stranger. host is null while no host is bound.
struct Session {
    ENetPeer* host = nullptr;
    std::unordered_map<std::uint32_t, ENetPeer*> clients;
};

std::string Describe(const ENetAddress& address) {
    char ip[64] = "?";
    enet_address_get_host_ip(&address, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(address.port);
}

relay::RefuseReason ReasonOf(BindStatus status) {
    switch (status) {
        case BindStatus::Full:
            return relay::RefuseReason::Full;
        case BindStatus::AlreadyBound:
            return relay::RefuseReason::AlreadyBound;
        // OnBind handles Accepted and Rejected before it asks for a reason, so neither gets here.
        default:
            return relay::RefuseReason::HostNotConnected;
    }
}

}  // namespace

struct Relay::Impl {
    Impl(AllocationStore& a, const Clock& c, const Logger& l, RelaySettings s)
        : allocations(a), clock(c), log(l), settings(std::move(s)), gate(a, c, settings.bindTimeout) {}

    // Held by reference, so all three must outlive the relay.
    AllocationStore& allocations;
    const Clock& clock;
    const Logger& log;
    RelaySettings settings;

    ENetHost* host = nullptr;
    std::uint16_t port = 0;
    std::thread thread;
    std::atomic<bool> stopping{false};
    // Touched by the relay thread only.
    std::unordered_map<ENetPeer*, PeerState> peers;
    std::unordered_map<std::uint64_t, Session> sessions;
    TimePoint nextHousekeeping{};
    RelayGate gate;
    RelayOutbox outbox;
    std::size_t droppedUnreliable = 0;
    std::size_t droppedConnects = 0;
    TimePoint nextDropReport{};

    void Run() {
        pthread_setname_np(pthread_self(), "ta-relay");
        currentGate = &gate;
        while (!stopping.load(std::memory_order_relaxed)) {
            ENetEvent event;
            // ENet's acknowledgements raise no event, so a wait would hold up what waits in the outbox
            // for the window they open.
            int ready = enet_host_service(host, &event, outbox.HasWaiting() ? 0 : kServiceWaitMs);
            while (ready > 0) {
                Handle(event);
                ready = enet_host_check_events(host, &event);
            }
            if (ready < 0) log.Warning("relay: socket error while servicing peers");
            // What was just forwarded leaves now, not after the next pass has received and
            // acknowledged more.
            outbox.Pump();
            enet_host_flush(host);
            const TimePoint now = clock.Now();
            if (now >= nextHousekeeping) {
                nextHousekeeping = now + kHousekeepingInterval;
                Housekeeping(now);
            }
        }
        for (auto& [peer, state] : peers) {
            outbox.Forget(peer);
            enet_peer_disconnect_now(peer, 0);
        }
        enet_host_flush(host);
        currentGate = nullptr;
        peers.clear();
        sessions.clear();
    }

    void Handle(const ENetEvent& event) {
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT:
                // Assigns rather than inserts, so a reused peer slot starts Unbound with a fresh
                // time.
                peers[event.peer] = PeerState{.connectedAt = clock.Now()};
                break;
            case ENET_EVENT_TYPE_RECEIVE:
                OnReceive(event.peer, event.channelID, event.packet);
                // Each successful enet_peer_send takes a reference, and ENet frees the packet
                // after the last one. A count of zero means no queue took it, so it has to be
                // freed here.
                if (event.packet->referenceCount == 0) enet_packet_destroy(event.packet);
                break;
            case ENET_EVENT_TYPE_DISCONNECT:
                OnDisconnect(event.peer);
                break;
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }

    void OnReceive(ENetPeer* peer, std::uint8_t channel, ENetPacket* packet) {
        const auto it = peers.find(peer);
        if (it == peers.end()) return;
        switch (it->second.phase) {
            case Phase::Unbound:
                OnBind(peer, it->second, {packet->data, packet->dataLength});
                break;
            case Phase::Bound:
                if (relay::PeekType({packet->data, packet->dataLength}) == relay::MessageType::DropClient)
                    OnDropClient(it->second, {packet->data, packet->dataLength});
                else
                    Forward(it->second, channel, packet);
                break;
            case Phase::Closing:
                break;
        }
    }

    void OnBind(ENetPeer* peer, PeerState& state, ByteView message) {
        const auto bind = relay::DecodeBind(message);
        const BindOutcome outcome = bind ? allocations.Bind(*bind, clock.Now()) : BindOutcome{};
        if (outcome.status == BindStatus::Rejected) {
            // Silence beyond ENet's own disconnect: a forged bind learns nothing and
            // cannot make the relay send more than it received.
            log.Info("relay: dropped an invalid bind from " + Describe(peer->address));
            Drop(peer);
            return;
        }
        if (outcome.status != BindStatus::Accepted) {
            SendControl(peer, {.type = relay::MessageType::BindRefused, .reason = ReasonOf(outcome.status)},
                        kRelaySource);
            // A client that came before its host may bind again on this connection (within the bind
            // timeout); any other refusal ends it.
            if (outcome.status != BindStatus::HostNotConnected) {
                state.phase = Phase::Closing;
                outbox.DisconnectWhenDrained(peer);
            }
            log.Info("relay: refused a bind from " + Describe(peer->address) + " (" +
                     std::to_string(static_cast<int>(ReasonOf(outcome.status))) + ")");
            return;
        }
        state.phase = Phase::Bound;
        state.allocation = outcome.allocation;
        state.isHost = outcome.isHost;
        state.clientId = outcome.clientId;
        state.idBytes = bind->request.allocationId;
        Session& session = sessions[outcome.allocation];
        if (outcome.isHost) {
            session.host = peer;
        } else {
            session.clients[outcome.clientId] = peer;
        }
        SendControl(peer, {.type = relay::MessageType::BindAccepted, .clientId = outcome.clientId}, kRelaySource);
        // In the client's own turn at the host, so that its data never overtakes the notice.
        if (!outcome.isHost && session.host)
            SendControl(session.host, {.type = relay::MessageType::ClientJoined, .clientId = outcome.clientId},
                        outcome.clientId);
        log.Info(
            "relay: " + FormatGuid(state.idBytes) +
            (outcome.isHost ? " bound as host" : " bound as client " + std::to_string(outcome.clientId)));
    }

    void Forward(const PeerState& from, std::uint8_t channel, ENetPacket* packet) {
        const auto data = relay::DecodeData({packet->data, packet->dataLength});
        if (!data) return;
        const auto sessionIt = sessions.find(from.allocation);
        if (sessionIt == sessions.end()) return;
        Session& session = sessionIt->second;
        // The header is rewritten in place from target to source, so the one packet
        // (with its channel and reliability) goes on to every target without a copy.
        if (from.isHost) {
            relay::WriteDataHeader(packet->data, relay::kHostClientId);
            if (data->peerId == relay::kAllClients) {
                for (const auto& [id, client] : session.clients) SendOn(client, relay::kHostClientId, channel, packet);
            } else if (const auto client = session.clients.find(data->peerId);
                       client != session.clients.end()) {
                SendOn(client->second, relay::kHostClientId, channel, packet);
            }
        } else if (data->peerId == relay::kHostClientId && session.host) {
            relay::WriteDataHeader(packet->data, from.clientId);
            SendOn(session.host, from.clientId, channel, packet);
        }
    }

    // The client's id is looked up in the sender's own session, so a host can only name its own
    // clients; from a client the message is dropped like any other it may not send.
    void OnDropClient(const PeerState& from, ByteView message) {
        const auto clientId = relay::DecodeDropClient(message);
        if (!clientId || !from.isHost) return;
        const auto sessionIt = sessions.find(from.allocation);
        if (sessionIt == sessions.end()) return;
        const auto client = sessionIt->second.clients.find(*clientId);
        if (client == sessionIt->second.clients.end()) return;
        ENetPeer* peer = client->second;
        const auto state = peers.find(peer);
        if (state == peers.end()) return;
        // Later, not now: what the host sent that client before the drop (its goodbye) still goes out.
        // Closing stops its own traffic at once, and its disconnect is then no second departure.
        state->second.phase = Phase::Closing;
        outbox.DisconnectWhenDrained(peer);
        ClientGone(state->second, "dropped by its host");
    }

    // The host hears of it on the control channel, after everything the client sent before it.
    void ClientGone(const PeerState& state, const std::string& how) {
        if (const auto sessionIt = sessions.find(state.allocation); sessionIt != sessions.end()) {
            sessionIt->second.clients.erase(state.clientId);
            if (sessionIt->second.host)
                SendControl(sessionIt->second.host, {.type = relay::MessageType::ClientLeft, .clientId = state.clientId},
                            state.clientId);
        }
        allocations.ReleaseClient(state.idBytes);
        log.Info("relay: client " + std::to_string(state.clientId) + " (" + FormatGuid(state.idBytes) + ") " +
                 how);
    }

    void SendOn(ENetPeer* target, std::uint32_t source, std::uint8_t channel, ENetPacket* packet) {
        if (channel >= target->channelCount) return;
        if (outbox.Send(target, source, channel, packet, clock.Now()) == RelayOutbox::Result::Dropped)
            ++droppedUnreliable;
    }

    void OnDisconnect(ENetPeer* peer) {
        outbox.Forget(peer);
        const auto it = peers.find(peer);
        if (it == peers.end()) return;
        const PeerState state = it->second;
        peers.erase(it);
        if (state.phase != Phase::Bound) return;
        if (state.isHost) {
            if (const auto sessionIt = sessions.find(state.allocation); sessionIt != sessions.end()) {
                for (const auto& [id, client] : sessionIt->second.clients) {
                    SendControl(client, {.type = relay::MessageType::HostLeft}, relay::kHostClientId);
                    outbox.DisconnectWhenDrained(client);
                    if (const auto c = peers.find(client); c != peers.end()) c->second.phase = Phase::Closing;
                }
                sessions.erase(sessionIt);
            }
            allocations.ReleaseHost(state.allocation);
            log.Info("relay: host " + FormatGuid(state.idBytes) + " left; allocation freed");
            return;
        }
        ClientGone(state, "left");
    }

    void Housekeeping(TimePoint now) {
        std::vector<ENetPeer*> late;
        for (const auto& [peer, state] : peers)
            if (state.phase == Phase::Unbound && now - state.connectedAt >= settings.bindTimeout)
                late.push_back(peer);
        for (ENetPeer* peer : late) {
            log.Info("relay: dropped " + Describe(peer->address) + ", no bind in time");
            Drop(peer);
        }
        CutOffFlooders(now);
        allocations.Sweep(now);
        gate.Sweep(now);
        droppedConnects += gate.TakeDroppedConnects();
        if (now >= nextDropReport && (droppedConnects > 0 || droppedUnreliable > 0)) {
            nextDropReport = now + kDropReportInterval;
            if (droppedConnects > 0)
                log.Warning("relay: dropped " + std::to_string(droppedConnects) +
                            " connection attempts from sources that showed no grant");
            if (droppedUnreliable > 0)
                log.Warning("relay: dropped " + std::to_string(droppedUnreliable) +
                            " unreliable messages for targets whose queue from that source was full");
            droppedConnects = droppedUnreliable = 0;
        }
    }

    // A source whose traffic to one target stays over its bound: when a client floods its host, that
    // client is cut off; when a host's traffic backs up at one of its clients, that client cannot keep
    // up and is cut off. The host is never cut off for one slow client.
    void CutOffFlooders(TimePoint now) {
        for (const auto& [target, source] : outbox.Overflows(now)) {
            const auto targetState = peers.find(target);
            if (targetState == peers.end() || targetState->second.phase != Phase::Bound) continue;
            const bool fromHost = source == relay::kHostClientId && !targetState->second.isHost;
            ENetPeer* client = target;
            if (!fromHost) {
                const auto session = sessions.find(targetState->second.allocation);
                if (session == sessions.end()) continue;
                const auto c = session->second.clients.find(source);
                if (c == session->second.clients.end()) continue;
                client = c->second;
            }
            const auto state = peers.find(client);
            if (state == peers.end() || state->second.phase != Phase::Bound) continue;
            log.Warning("relay: client " + std::to_string(state->second.clientId) + " (" +
                        FormatGuid(state->second.idBytes) + ") cut off: " +
                        (fromHost ? "it did not keep up with its host's traffic"
                                  : "its traffic to its host stayed over its bound"));
            outbox.Discard(target, source);
            state->second.phase = Phase::Closing;
            outbox.Forget(client);
            enet_peer_disconnect_later(client, 0);
            ClientGone(state->second, "cut off");
        }
    }

    // `source`: whose traffic to this peer the notice must not overtake.
    void SendControl(ENetPeer* peer, const relay::ControlMessage& message, std::uint32_t source) {
        const Bytes bytes = relay::EncodeControl(message);
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        const auto result = outbox.Send(peer, source, relay::kControlChannel, packet, clock.Now());
        if (result == RelayOutbox::Result::Refused) enet_packet_destroy(packet);
    }

    void Drop(ENetPeer* peer) {
        peers.erase(peer);
        outbox.Forget(peer);
        enet_peer_disconnect_now(peer, 0);
    }
};

Relay::Relay(AllocationStore& allocations, const Clock& clock, const Logger& log, RelaySettings settings)
    : impl_(new Impl(allocations, clock, log, std::move(settings))) {}

// Destroying a std::thread that is still joinable would end the process, so the relay is stopped
// first.
Relay::~Relay() {
    Stop();
}

void Relay::Start() {
    if (impl_->host) return;
    if (enet_initialize() != 0) throw std::runtime_error("cannot start ENet");
    ENetAddress address{};
    if (enet_address_set_host_ip(&address, impl_->settings.listenAddress.c_str()) != 0)
        throw std::runtime_error("bad relay listen address " + impl_->settings.listenAddress);
    address.port = impl_->settings.port;
    impl_->host = enet_host_create(&address, impl_->settings.maxPeers, 0, 0, 0);
    if (!impl_->host)
        throw std::runtime_error("cannot bind the relay to " + impl_->settings.listenAddress + ":" +
                                 std::to_string(impl_->settings.port));
    impl_->port = impl_->host->address.port;
    impl_->host->intercept = Intercept;
    impl_->gate.Attach(impl_->host);
    impl_->stopping = false;
    impl_->thread = std::thread([this] { impl_->Run(); });
}

void Relay::Stop() {
    if (!impl_->host) return;
    impl_->stopping = true;
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->gate.Detach();
    enet_host_destroy(impl_->host);
    impl_->host = nullptr;
    enet_deinitialize();
}

// Zero until a Start has succeeded; after Stop it keeps the last port.
std::uint16_t Relay::Port() const {
    return impl_->port;
}

}  // namespace ta::services
