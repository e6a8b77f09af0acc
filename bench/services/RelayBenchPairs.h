/*
 * Each pair sets up both of its ends in its constructor and reports through `ok` whether they can
 * be used; a failed wait gives up after a bounded number of rounds. The hosts are then handed to
 * the measuring code, which services them itself, because ENet does nothing in the background. A
 * relay pair first gets its allocation and join data over HTTP, then greets, connects and binds
 * each end over UDP. A direct pair only connects, with the forwarder's own thread between the ends
 * when asked for. The destructors free the ENet hosts.
 */
#pragma once

// The ends the relay benchmark measures: two ENet hosts bound through the daemon's relay, talking
// straight to each other, or through a plain UDP forwarder written for the benchmark (the least any
// relay hop can cost).

#include <enet/enet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "BenchServer.h"
#include "services/protocol/Api.h"
#include "services/protocol/RelayWire.h"

namespace ta::services {

// Owns nothing itself: the pair that holds it destroys the host, and the peer lives inside that
// host.
struct Endpoint {
    ENetHost* host = nullptr;
    ENetPeer* peer = nullptr;  // towards the relay, or towards the other end
};

// The port is in host byte order, as ENet expects; 0 lets the system choose a free one.
inline ENetAddress Loopback(std::uint16_t port) {
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = port;
    return address;
}

// Connects, after a raw hello when one is given (the relay wants one).
inline ENetPeer* Connect(ENetHost* host, std::uint16_t port, const Bytes& hello = {}) {
    ENetAddress address = Loopback(port);
    if (!hello.empty()) {
        // ENetBuffer wants a pointer to writable data, hence the copy.
        Bytes datagram = hello;
        ENetBuffer buffer{.data = datagram.data(), .dataLength = datagram.size()};
        // Goes out through ENet's own socket, so the hello comes from the same address and port as
        // the connection that follows.
        enet_socket_send(host->socket, &address, &buffer, 1);
    }
    ENetPeer* peer = enet_host_connect(host, &address, 2, 0);
    ENetEvent event;
    // At most 300 waits of 10 ms, about 3 seconds. A peer that did not connect is freed with its
    // host.
    for (int i = 0; i < 300; ++i)
        if (enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) return peer;
    return nullptr;
}

// Waits for one received packet and hands its bytes back.
inline Bytes ReceiveOne(ENetHost* host) {
    // Other events are dropped while waiting. After about 3 seconds without a packet the result is
    // empty, so callers can tell a timeout from a message.
    ENetEvent event;
    for (int i = 0; i < 300; ++i) {
        if (enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
            Bytes bytes(event.packet->data, event.packet->data + event.packet->dataLength);
            enet_packet_destroy(event.packet);
            return bytes;
        }
    }
    return {};
}

// Queues a copy of the bytes on channel 0; they leave when the peer's host is next serviced or
// flushed.
inline void Send(ENetPeer* peer, const Bytes& bytes) {
    enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
}

inline std::string Post(httplib::Client& client, const std::string& path, const std::string& token,
                        const std::string& body = "{}") {
    return client.Post(path, {{"Authorization", "Bearer " + token}}, body, "application/json")->body;
}

// Host and client bound to an allocation of the relay; the host's peer id of the client is 1.
struct RelayPair {
    Endpoint host, client;
    bool ok = false;

    explicit RelayPair(const Server& server) {
        httplib::Client api("127.0.0.1", server.HttpPort());
        api.set_tcp_nodelay(true);
        const std::string token = FromJson<SignInAnswer>(api.Post("/v1/auth/anonymous")->body).sessionToken;
        const auto grant =
            FromJson<Allocation>(Post(api, "/v1/relay/allocations", token, R"({"maxConnections":1})"));
        const auto code = FromJson<JoinCodeAnswer>(
            Post(api, "/v1/relay/allocations/" + grant.allocationId + "/joincode", token));
        const auto join =
            FromJson<JoinAllocation>(Post(api, "/v1/relay/join", token, ToJson(JoinRequest{code.joinCode})));
        // One peer, two channels and no bandwidth limits, on a port the system picks.
        host.host = enet_host_create(nullptr, 1, 2, 0, 0);
        client.host = enet_host_create(nullptr, 1, 2, 0, 0);
        // The host has no other host to name, so its host data stays empty; the client passes the
        // data it got by joining.
        const relay::BindRequest hostBind = Request(grant, {});
        const relay::BindRequest clientBind = Request(join.allocation, join.hostConnectionData);
        host.peer = Connect(host.host, server.RelayPort(), relay::EncodeHello(hostBind, grant.key));
        client.peer = Connect(client.host, server.RelayPort(), relay::EncodeHello(clientBind, join.allocation.key));
        // `ok` stays false, and the destructor still frees both hosts.
        if (!host.peer || !client.peer) return;
        // The order matters: the host binds first, then the client, and then the host takes the
        // notice about it. Left in the queue, the notice would count as a message in Stream and be
        // answered as a ping in PingPong.
        ok = Bind(host, hostBind, grant.key) && Bind(client, clientBind, join.allocation.key) &&
             !ReceiveOne(host.host).empty();  // the client-joined notice
    }
    ~RelayPair() {
        enet_host_destroy(host.host);
        enet_host_destroy(client.host);
    }

    static relay::BindRequest Request(const Allocation& grant, const Bytes& hostData) {
        relay::BindRequest request;
        // The grant must hold at least kAllocationIdSize id bytes, as the copy does not check.
        std::copy_n(grant.allocationIdBytes.begin(), relay::kAllocationIdSize, request.allocationId.begin());
        request.connectionData = grant.connectionData;
        request.hostConnectionData = hostData;
        return request;
    }
    static bool Bind(Endpoint& end, const relay::BindRequest& request, const Bytes& key) {
        Send(end.peer, relay::EncodeBind(request, key));
        // A timeout, an unreadable answer or any type but BindAccepted counts as failure.
        const auto answer = relay::DecodeControl(ReceiveOne(end.host));
        return answer && answer->type == relay::MessageType::BindAccepted;
    }
};

// A plain UDP forwarder: what comes from the host goes to the client and everything else to the host.
class UdpForwarder {
public:
    explicit UdpForwarder(std::uint16_t hostPort) : fd_(socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in self{};
        self.sin_family = AF_INET;
        self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still 0 here, so the system picks one; getsockname then reads back which.
        bind(fd_, reinterpret_cast<sockaddr*>(&self), sizeof self);
        socklen_t length = sizeof self;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&self), &length);
        port_ = ntohs(self.sin_port);
        host_.sin_family = AF_INET;
        host_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        host_.sin_port = htons(hostPort);
        // Started last, when the socket and the host's address are set.
        thread_ = std::thread([this] { Run(); });
    }
    ~UdpForwarder() {
        // The thread sees the flag within one 5 ms poll, and the socket is closed only after it
        // has ended.
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    std::uint16_t Port() const { return port_; }

private:
    void Run() {
        // Larger than ENet's default packet size, so its datagrams are not cut off.
        std::uint8_t buffer[2048];
        pollfd p{.fd = fd_, .events = POLLIN, .revents = 0};
        while (!stop_) {
            if (poll(&p, 1, 5) <= 0) continue;
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
            if (n <= 0) continue;
            // Both sides share one socket and are told apart by source port, compared in network
            // order. With the host on port 40000, a datagram from 40000 goes to the client; one
            // from 51000 is remembered as the client's and goes to the host.
            const bool fromHost = from.sin_port == host_.sin_port;
            // The client speaks first by connecting, so its address is known before the host has
            // anything to answer.
            if (!fromHost) client_ = from;
            const sockaddr_in& to = fromHost ? client_ : host_;
            sendto(fd_, buffer, static_cast<std::size_t>(n), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        }
    }

    int fd_;
    std::uint16_t port_ = 0;
    sockaddr_in host_{}, client_{};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Two ENet hosts talking to each other, straight or through a forwarder.
struct DirectPair {
    Endpoint host, client;
    // Null when the two ends talk straight to each other.
    std::unique_ptr<UdpForwarder> forwarder;
    bool ok = false;

    explicit DirectPair(bool forwarded = false) {
        ENetAddress address = Loopback(0);
        host.host = enet_host_create(&address, 1, 2, 0, 0);
        client.host = enet_host_create(nullptr, 1, 2, 0, 0);
        // ENet stores the port the system chose, which the client or the forwarder needs.
        std::uint16_t port = host.host->address.port;
        if (forwarded) {
            forwarder = std::make_unique<UdpForwarder>(port);
            port = forwarder->Port();
        }
        ENetAddress target = Loopback(port);
        client.peer = enet_host_connect(client.host, &target, 2, 0);
        ENetEvent event;
        // One thread services both ends in turn, since the handshake needs answers from each. The
        // client's side is judged by its state and the host's by its connect event, which also
        // supplies the peer to answer through.
        for (int i = 0; i < 300 && !(client.peer->state == ENET_PEER_STATE_CONNECTED && host.peer); ++i) {
            if (enet_host_service(host.host, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT)
                host.peer = event.peer;
            enet_host_service(client.host, &event, 1);
        }
        ok = host.peer && client.peer->state == ENET_PEER_STATE_CONNECTED;
    }
    ~DirectPair() {
        enet_host_destroy(host.host);
        enet_host_destroy(client.host);
    }
};

}  // namespace ta::services
