/*
 * Plays one ENet client of the relay for tests, without a thread: packets move only while a method
 * services or flushes the host. Bind sends a hello, connects, sends the bind request and returns
 * the relay's control answer. Incoming packets are copied into an inbox that Receive empties in
 * order of arrival, and a disconnect event sets a flag that ends the waiting loops.
 * PumpDiscarding, WaitDisconnected and Leave throw packets away, so anything a test wants to see
 * must be received before them.
 */
#include "RelayPeer.h"

#include <enet/enet.h>

#include <algorithm>
#include <stdexcept>

namespace ta::services::test {

// How long a bind waits for the relay to take its connection: it answers at once on loopback, and
// it never answers a source whose hello did not verify.
constexpr std::chrono::milliseconds kBindConnectWait{1000};

RelayPeer::RelayPeer(std::uint16_t relayPort) : relayPort_(relayPort) {
    enet_initialize();
    // No address means a client host on a port the system picks, with room for one peer and no
    // bandwidth limit.
    host_ = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (!host_) throw std::runtime_error("cannot create an ENet host");
}

// Sends the hello as a bare datagram through ENet's own socket, so that the relay sees it come
// from the same address and port as the connection attempt that follows. An empty hello sends
// nothing, which lets a test connect without one.
bool RelayPeer::Connect(ByteView hello, std::chrono::milliseconds timeout) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = relayPort_;
    Bytes datagram(hello.begin(), hello.end());
    ENetBuffer buffer{.data = datagram.data(), .dataLength = datagram.size()};
    if (!datagram.empty()) enet_socket_send(host_->socket, &address, &buffer, 1);
    peer_ = enet_host_connect(host_, &address, kChannels, 0);
    ENetEvent event;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (enet_host_service(host_, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) return true;
    }
    // Frees the host's single peer slot, without which a later attempt would find no room. The
    // null pointer makes Send and Queue do nothing.
    enet_peer_reset(peer_);
    peer_ = nullptr;
    return false;
}

relay::BindRequest RelayPeer::BindRequestOf(const Allocation& grant, const Bytes& hostConnectionData) {
    relay::BindRequest request;
    std::copy_n(grant.allocationIdBytes.begin(), relay::kAllocationIdSize, request.allocationId.begin());
    request.connectionData = grant.connectionData;
    request.hostConnectionData = hostConnectionData;
    return request;
}

RelayPeer::~RelayPeer() {
    // Tells the relay at once without waiting for an answer, and only on a connection that is
    // still up. After Leave there is nothing left to announce.
    if (peer_ && !disconnected_ && peer_->state == ENET_PEER_STATE_CONNECTED) enet_peer_disconnect_now(peer_, 0);
    enet_host_flush(host_);
    enet_host_destroy(host_);
}

void RelayPeer::Send(ByteView data, std::uint8_t channel, bool reliable) {
    if (!peer_) return;
    Queue(data, channel, reliable);
    enet_host_flush(host_);
}

// Leaves the packet with ENet until the next flush or service, so several can be gathered and go
// out together; Send is this plus a flush. ENet owns the packet once enet_peer_send succeeds, and
// it is ours to destroy only when that fails.
void RelayPeer::Queue(ByteView data, std::uint8_t channel, bool reliable) {
    if (!peer_) return;
    ENetPacket* packet = enet_packet_create(data.data(), data.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(peer_, channel, packet) != 0) enet_packet_destroy(packet);  // the relay cut it off
}

// Takes what is there without waiting and returns how many packets came. It also sends what Queue
// has gathered, since servicing a host works in both directions.
std::size_t RelayPeer::PumpDiscarding() {
    std::size_t received = 0;
    ENetEvent event;
    while (enet_host_service(host_, &event, 0) > 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            ++received;
            enet_packet_destroy(event.packet);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            disconnected_ = true;
        }
    }
    return received;
}

void RelayPeer::SendData(std::uint32_t target, const std::string& payload, std::uint8_t channel,
                         bool reliable) {
    Send(relay::EncodeData(target, AsBytes(payload)), channel, reliable);
}

// Connects only when there is no peer yet, so a test may call Connect first with a hello of its
// own, or bind again on the same connection. An empty result can mean no connection, no answer in
// time or an answer that does not decode.
std::optional<relay::ControlMessage> RelayPeer::Bind(const Allocation& grant,
                                                     const Bytes& hostConnectionData) {
    const relay::BindRequest request = BindRequestOf(grant, hostConnectionData);
    if (!peer_ && !Connect(relay::EncodeHello(request, grant.key), kBindConnectWait)) {
        disconnected_ = true;
        return std::nullopt;
    }
    Send(relay::EncodeBind(request, grant.key));
    return ReceiveControl();
}

void RelayPeer::Service(std::chrono::milliseconds timeout) {
    ENetEvent event;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The body runs at least once, so even a zero timeout picks up what has already arrived. With
    // three packets pending, the first fills the inbox and the other two are then taken with a
    // wait of 0.
    do {
        // Waits only while nothing has come: once something has, what else is there is taken at once.
        while (enet_host_service(host_, &event, inbox_.empty() && !disconnected_ ? 5 : 0) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                inbox_.push_back({event.channelID, (event.packet->flags & ENET_PACKET_FLAG_RELIABLE) != 0,
                                  Bytes(event.packet->data, event.packet->data + event.packet->dataLength)});
                enet_packet_destroy(event.packet);
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                disconnected_ = true;
            }
        }
    } while (inbox_.empty() && !disconnected_ && std::chrono::steady_clock::now() < deadline);
}

// Looks at the network only when the inbox is empty, so packets that came before a disconnect can
// still be read after it.
std::optional<RelayPacket> RelayPeer::Receive(std::chrono::milliseconds timeout) {
    if (inbox_.empty()) Service(timeout);
    if (inbox_.empty()) return std::nullopt;
    RelayPacket packet = std::move(inbox_.front());
    inbox_.pop_front();
    return packet;
}

// Takes the next packet whatever it is. Data still waiting in the inbox would be used up here in
// place of the control message behind it.
std::optional<relay::ControlMessage> RelayPeer::ReceiveControl(std::chrono::milliseconds timeout) {
    const auto packet = Receive(timeout);
    if (!packet) return std::nullopt;
    return relay::DecodeControl(packet->data);
}

bool RelayPeer::WaitDisconnected(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!disconnected_ && std::chrono::steady_clock::now() < deadline) {
        Service(std::chrono::milliseconds(20));
        // Service stops waiting as soon as the inbox holds something, so packets left there would
        // turn this loop into a busy one.
        inbox_.clear();
    }
    return disconnected_;
}

void RelayPeer::Leave() {
    if (!peer_) {
        disconnected_ = true;
        return;
    }
    // This only starts the disconnect. The host must be serviced until the relay confirms it, and
    // packets arriving meanwhile are destroyed because ENet has handed them over. After 3 seconds
    // without confirmation the flag stays false.
    enet_peer_disconnect(peer_, 0);
    ENetEvent event;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!disconnected_ && std::chrono::steady_clock::now() < deadline) {
        if (enet_host_service(host_, &event, 10) <= 0) continue;
        if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT) disconnected_ = true;
    }
}

// Copies the payload into a string, so the result does not depend on the packet's lifetime. A
// packet that is not relay data gives an empty result.
std::optional<std::pair<std::uint32_t, std::string>> AsData(const RelayPacket& packet) {
    const auto data = relay::DecodeData(packet.data);
    if (!data) return std::nullopt;
    return std::make_pair(data->peerId, std::string(data->payload.begin(), data->payload.end()));
}

}  // namespace ta::services::test
