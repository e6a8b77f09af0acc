// The relay under the attacks it must shrug off, against the real executable: a flood of ENet
// handshakes from one socket, datagrams from sources that proved nothing, and a client that floods
// its host while another match plays.

#include <arpa/inet.h>
#include <enet/enet.h>
#include <enet/protocol.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "ApiClient.h"
#include "DaemonProcess.h"
#include "RelayPeer.h"

namespace ta::services::test {
namespace {

using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

// A plain UDP socket on 127.0.0.1 that speaks to the relay without ENet.
class UdpSocket {
public:
    explicit UdpSocket(std::uint16_t relayPort) : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        relay_.sin_family = AF_INET;
        relay_.sin_port = htons(relayPort);
        inet_pton(AF_INET, "127.0.0.1", &relay_.sin_addr);
    }
    ~UdpSocket() { close(fd_); }
    void Send(const Bytes& datagram) {
        sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&relay_), sizeof relay_);
    }
    // Every byte that comes back within `wait` of the last one.
    std::size_t BytesReceived(std::chrono::milliseconds wait) {
        std::size_t total = 0;
        std::uint8_t buffer[2048];
        pollfd p{.fd = fd_, .events = POLLIN, .revents = 0};
        while (poll(&p, 1, static_cast<int>(wait.count())) > 0) {
            const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            total += static_cast<std::size_t>(n);
        }
        return total;
    }

private:
    int fd_;
    sockaddr_in relay_{};
};

// ENet's 52-byte CONNECT, as a client's first datagram, with a connect id of its own.
Bytes ConnectDatagram(std::uint32_t connectId) {
    ENetProtocolHeader header{};
    header.peerID = ENET_HOST_TO_NET_16(static_cast<enet_uint16>(int{ENET_PROTOCOL_MAXIMUM_PEER_ID} | int{ENET_PROTOCOL_HEADER_FLAG_SENT_TIME}));
    header.sentTime = ENET_HOST_TO_NET_16(1);
    ENetProtocolConnect connect{};
    connect.header.command =
        static_cast<enet_uint8>(int{ENET_PROTOCOL_COMMAND_CONNECT} | int{ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE});
    connect.header.channelID = 0xFF;
    connect.header.reliableSequenceNumber = ENET_HOST_TO_NET_16(1);
    connect.outgoingPeerID = ENET_HOST_TO_NET_16(0);
    connect.incomingSessionID = connect.outgoingSessionID = 0xFF;
    connect.mtu = ENET_HOST_TO_NET_32(1392);
    connect.windowSize = ENET_HOST_TO_NET_32(32768);
    connect.channelCount = ENET_HOST_TO_NET_32(2);
    connect.packetThrottleInterval = ENET_HOST_TO_NET_32(5000);
    connect.packetThrottleAcceleration = ENET_HOST_TO_NET_32(2);
    connect.packetThrottleDeceleration = ENET_HOST_TO_NET_32(2);
    connect.connectID = connectId;
    Bytes datagram(sizeof header + sizeof connect);
    std::memcpy(datagram.data(), &header, sizeof header);
    std::memcpy(datagram.data() + sizeof header, &connect, sizeof connect);
    return datagram;
}

// A thread that is told to stop and joined however the test ends.
struct Background {
    std::atomic<bool> stop{false};
    std::thread thread;
    template <class F>
    explicit Background(F f) : thread([this, f] { f(stop); }) {}
    ~Background() { Stop(); }
    void Stop() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
};

class DaemonRelayUnderAttack : public ::testing::Test {
protected:
    explicit DaemonRelayUnderAttack(std::vector<std::string> options = {}) : daemon(std::move(options)) {}
    DaemonProcess daemon;
    ApiClient api{"127.0.0.1", daemon.HttpPort()};

    // A host and one client bound to a new allocation; the host has heard of the client (id 1).
    struct Pair {
        RelayPeer host, client;
        explicit Pair(std::uint16_t port) : host(port), client(port) {}
    };
    std::unique_ptr<Pair> BindPair() {
        const std::string token = api.SignIn().sessionToken;
        const auto grant = FromJson<Allocation>(
            api.Call("POST", "/v1/relay/allocations", ToJson(AllocationRequest{1, std::nullopt}), token).body);
        const auto code = FromJson<JoinCodeAnswer>(
            api.Call("POST", "/v1/relay/allocations/" + grant.allocationId + "/joincode", "", token).body);
        const auto join = FromJson<JoinAllocation>(
            api.Call("POST", "/v1/relay/join", ToJson(JoinRequest{code.joinCode}), api.SignIn().sessionToken).body);
        auto pair = std::make_unique<Pair>(daemon.RelayPort());
        const auto hostBound = pair->host.Bind(grant);
        const auto clientBound = pair->client.Bind(join.allocation, join.hostConnectionData);
        const auto joined = pair->host.ReceiveControl();
        const bool ok = hostBound && hostBound->type == relay::MessageType::BindAccepted && clientBound &&
                        clientBound->type == relay::MessageType::BindAccepted && joined &&
                        joined->type == relay::MessageType::ClientJoined;
        return ok ? std::move(pair) : nullptr;
    }
};

class SmallRelay : public DaemonRelayUnderAttack {
protected:
    SmallRelay() : DaemonRelayUnderAttack({"--relay-peers", "64"}) {}
};

TEST_F(SmallRelay, AConnectFloodFromOneSocketTakesNoSlotAndDrawsNoAnswer) {
    UdpSocket flood(daemon.RelayPort());
    std::atomic<std::uint32_t> sent{0};
    // Far more connects than the relay has slots, and on through the binds below.
    Background flooder([&](const std::atomic<bool>& stop) {
        for (std::uint32_t id = 1; !stop; ++id) {
            flood.Send(ConnectDatagram(id));
            sent = id;
            if (id % 64 == 0) std::this_thread::sleep_for(1ms);
        }
    });
    while (sent < 3000) std::this_thread::sleep_for(1ms);
    const auto pair = BindPair();
    ASSERT_TRUE(pair) << "a host binds and a client joins while the flood runs";
    pair->client.SendData(relay::kHostClientId, "hello");
    const auto got = pair->host.Receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(AsData(*got), (std::pair<std::uint32_t, std::string>{1, "hello"}));
    flooder.Stop();
    EXPECT_EQ(flood.BytesReceived(300ms), 0u) << "not one byte to the flooding source";
}

TEST_F(DaemonRelayUnderAttack, ASourceThatProvedNothingGetsNoReplyAtAll) {
    const std::string token = api.SignIn().sessionToken;
    const auto grant = FromJson<Allocation>(
        api.Call("POST", "/v1/relay/allocations", ToJson(AllocationRequest{1, std::nullopt}), token).body);
    relay::BindRequest request = RelayPeer::BindRequestOf(grant, {});
    Bytes forgedKey = grant.key;
    forgedKey[0] ^= 1;
    const std::vector<std::pair<const char*, std::vector<Bytes>>> cases = {
        {"one ENet connect (52 bytes)", {ConnectDatagram(7)}},
        {"a hello with a forged MAC, then a connect", {relay::EncodeHello(request, forgedKey), ConnectDatagram(8)}},
        {"a bare bind, no ENet around it", {relay::EncodeBind(request, grant.key)}},
        {"noise", {Bytes(1200, 0xAB), Bytes(1, 0)}},
    };
    for (const auto& [what, datagrams] : cases) {
        UdpSocket source(daemon.RelayPort());
        for (const Bytes& d : datagrams) source.Send(d);
        EXPECT_EQ(source.BytesReceived(300ms), 0u) << what;
    }
    // A hello that verifies opens the door to exactly the ENet handshake, no more.
    UdpSocket honest(daemon.RelayPort());
    honest.Send(relay::EncodeHello(request, grant.key));
    honest.Send(ConnectDatagram(9));
    EXPECT_GT(honest.BytesReceived(300ms), 0u) << "the relay answers the connect of a proven source";
}

// A hello travels in the clear and cannot name its source (peers sit behind NATs), so a copy of one
// from any address, spoofed or not, must not buy a slot and an answer per copy.
TEST_F(DaemonRelayUnderAttack, AGrantAdmitsOneConnectionAtATimeAndABoundOneNone) {
    const std::string token = api.SignIn().sessionToken;
    const auto grant = FromJson<Allocation>(
        api.Call("POST", "/v1/relay/allocations", ToJson(AllocationRequest{1, std::nullopt}), token).body);
    const Bytes hello = relay::EncodeHello(RelayPeer::BindRequestOf(grant, {}), grant.key);
    auto first = std::make_unique<RelayPeer>(daemon.RelayPort());
    ASSERT_TRUE(first->Connect(hello));

    // Copies from other sources while that connection lives: no slot, not a byte back.
    std::vector<std::unique_ptr<UdpSocket>> copies;
    for (std::uint32_t i = 0; i < 6; ++i) {
        copies.push_back(std::make_unique<UdpSocket>(daemon.RelayPort()));
        copies.back()->Send(hello);
        copies.back()->Send(ConnectDatagram(100 + i));
        std::this_thread::sleep_for(10ms);  // one after the other, as a flood of copies comes
    }
    for (std::size_t i = 0; i < copies.size(); ++i)
        EXPECT_EQ(copies[i]->BytesReceived(300ms), 0u) << "copy " << i;

    // Once that connection is gone the grant may connect again (a transport that started over).
    first.reset();
    RelayPeer host(daemon.RelayPort());
    ASSERT_EQ(host.Bind(grant), (relay::ControlMessage{.type = relay::MessageType::BindAccepted}));

    // A bound grant binds no more: its hello opens nothing, from anywhere.
    UdpSocket replay(daemon.RelayPort());
    replay.Send(hello);
    replay.Send(ConnectDatagram(200));
    EXPECT_EQ(replay.BytesReceived(300ms), 0u) << "a copy of a bound grant's hello";
}

TEST_F(DaemonRelayUnderAttack, AFloodingClientDoesNotHoldUpAnotherPairsPingPongAndIsCutOff) {
    const auto flooding = BindPair();
    const auto playing = BindPair();
    ASSERT_TRUE(flooding && playing);
    // Reliable 64-byte messages as fast as the client's ENet sends them, to a host that has stopped
    // reading: everything piles up at the relay.
    Background flooder([&](const std::atomic<bool>& stop) {
        const Bytes message = relay::EncodeData(relay::kHostClientId, Bytes(64, 0x5A));
        for (std::size_t queued = 0; !stop;) {
            for (int i = 0; i < 256 && queued < 400'000; ++i, ++queued) flooding->client.Queue(message);
            flooding->client.PumpDiscarding();
            std::this_thread::sleep_for(100us);
        }
    });
    std::this_thread::sleep_for(200ms);  // the flood in full swing

    // The bound: every round trip of the other pair within 100 ms while the flood runs (one takes
    // ~0.2 ms on an idle machine), the median within 10 ms.
    std::vector<double> ms;
    const auto end = SteadyClock::now() + 1500ms;
    while (SteadyClock::now() < end) {
        const auto t0 = SteadyClock::now();
        playing->client.SendData(relay::kHostClientId, "ping");
        const auto ping = playing->host.Receive(1000ms);
        ASSERT_TRUE(ping && AsData(*ping)) << "ping " << ms.size() << " lost";
        playing->host.SendData(1, "pong");
        const auto pong = playing->client.Receive(1000ms);
        ASSERT_TRUE(pong && AsData(*pong)) << "pong " << ms.size() << " lost";
        ms.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - t0).count());
    }
    flooder.Stop();
    std::sort(ms.begin(), ms.end());
    EXPECT_LT(ms.back(), 100.0) << "slowest round trip";
    EXPECT_LT(ms[ms.size() / 2], 10.0) << "median round trip";
    EXPECT_NE(daemon.Log().find("relay: client 1 ("), std::string::npos);
    EXPECT_NE(daemon.Log().find(") cut off: its traffic to its host stayed over its bound"), std::string::npos)
        << daemon.Log();
}

}  // namespace
}  // namespace ta::services::test
