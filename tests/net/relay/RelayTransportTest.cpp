// RelayTransport through the real daemon's relay: binding, refusals, leaving, and the limits of a
// relayed connection. Grants come straight from the REST API.

#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/net/relay/RelayNode.h"
#include "tests/services/server/ApiClient.h"
#include "tests/services/server/DaemonProcess.h"

namespace ta::net::test {
namespace {

using services::Allocation;
using services::JoinAllocation;
using Type = TransportEventType;

// Each test runs against its own daemon. The order of the members matters: the address needs the
// daemon's port, api needs the daemon, and hostToken needs api.
class RelayTransportFixture : public ::testing::Test {
protected:
    services::test::DaemonProcess daemon;
    services::test::ApiClient api{"127.0.0.1", daemon.HttpPort()};
    std::string hostToken = api.SignIn().sessionToken;

    // Creates an allocation as the host's player. The status is checked with EXPECT because a
    // fatal assertion cannot be used in a function that returns a value.
    Allocation Allocate(int maxConnections) {
        const auto a =
            api.Call("POST", "/v1/relay/allocations",
                     services::ToJson(services::AllocationRequest{maxConnections, std::nullopt}), hostToken);
        EXPECT_EQ(a.status, 200) << a.body;
        return services::FromJson<Allocation>(a.body);
    }
    // Makes a join code with the host's token, then redeems it with a session from a new sign-in,
    // so each call yields a grant of its own. This works even when the allocation is full or the
    // host has not bound yet: those limits apply only when the client binds to the relay.
    JoinAllocation Join(const Allocation& allocation) {
        const auto code =
            api.Call("POST", "/v1/relay/allocations/" + allocation.allocationId + "/joincode", "", hostToken);
        const auto joinCode = services::FromJson<services::JoinCodeAnswer>(code.body).joinCode;
        const auto a = api.Call("POST", "/v1/relay/join", services::ToJson(services::JoinRequest{joinCode}),
                                api.SignIn().sessionToken);
        EXPECT_EQ(a.status, 200) << a.body;
        return services::FromJson<JoinAllocation>(a.body);
    }
    static void AsHost(RelayNode& n, const Allocation& a) {
        n.transport.SetHostRelayData(a.relayServer.host, a.relayServer.port, a.allocationIdBytes, a.key,
                                     a.connectionData);
    }
    // A client needs one thing more than a host: the host's connection data, which sits beside the
    // inner allocation in the join answer.
    static void AsClient(RelayNode& n, const JoinAllocation& j) {
        n.transport.SetClientRelayData(j.allocation.relayServer.host, j.allocation.relayServer.port,
                                       j.allocation.allocationIdBytes, j.allocation.key,
                                       j.allocation.connectionData, j.hostConnectionData);
    }
    // A host bound to a fresh allocation, and one client connected to it.
    void Connect(RelayNode& host, RelayNode& client, const Allocation& allocation) {
        // The host has to be bound before the client starts, as the relay refuses a client whose
        // host is not there yet. The last wait covers both ends, so a test may use either side at
        // once. It expects exactly one Connected event on the host, so the host node must be a
        // fresh one.
        AsHost(host, allocation);
        ASSERT_TRUE(host.transport.StartServer());
        ASSERT_TRUE(Pump({&host}, [&] { return host.transport.IsBound(); }));
        AsClient(client, Join(allocation));
        ASSERT_TRUE(client.transport.StartClient());
        ASSERT_TRUE(Pump({&host, &client}, [&] {
            return host.log.Of(Type::Connected).size() == 1 &&
                   client.transport.State() == TransportState::Connected;
        }));
    }
};

// Needs no daemon: the setters reject bad grants themselves, before a connection is tried, so the
// address and port are never used.
TEST(RelayTransportSetUp, RefusesSecureConnectionsAndGrantsTheRelayCannotTake) {
    // Lengths that pass the checks, so that each case fails only for the one argument it changes.
    const std::vector<std::uint8_t> id(16, 1), key(32, 2), data(16, 3);
    const struct {
        const char* what;
        std::function<void(RelayTransport&)> setUp;
        std::string message;
    } cases[] = {
        {"secure host", [&](RelayTransport& t) { t.SetHostRelayData("127.0.0.1", 1, id, key, data, true); },
         "secure relay connections are not supported"},
        {"secure client",
         [&](RelayTransport& t) { t.SetClientRelayData("127.0.0.1", 1, id, key, data, data, true); },
         "secure relay connections are not supported"},
        {"short id",
         [&](RelayTransport& t) {
             t.SetHostRelayData("127.0.0.1", 1, {1, 2}, key, data);
         },
         "allocation id bytes must be 16 bytes, not 2"},
        {"no key", [&](RelayTransport& t) { t.SetHostRelayData("127.0.0.1", 1, id, {}, data); },
         "the allocation key is empty"},
        {"no connection data", [&](RelayTransport& t) { t.SetHostRelayData("127.0.0.1", 1, id, key, {}); },
         "connection data must be 1 to 255 bytes, not 0"},
        {"no host data", [&](RelayTransport& t) { t.SetClientRelayData("127.0.0.1", 1, id, key, data, {}); },
         "the host's connection data must be 1 to 255 bytes, not 0"},
    };
    for (const auto& c : cases) {
        // A new node for each case, so that no role or log line is left over from the case before.
        RelayNode node;
        try {
            c.setUp(node.transport);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
        // A setter that throws leaves the role at None. Both starts then return false at once, and
        // each logs which setter it is waiting for.
        EXPECT_EQ(node.transport.Role(), RelayRole::None) << c.what;
        EXPECT_FALSE(node.transport.StartServer());
        EXPECT_FALSE(node.transport.StartClient());
        EXPECT_TRUE(node.Logged("needs SetHostRelayData first"));
        EXPECT_TRUE(node.Logged("needs SetClientRelayData first"));
    }
}

TEST_F(RelayTransportFixture, ExchangesBothWaysOnBothChannelsWithinThePacketLimit) {
    RelayNode host, client;
    Connect(host, client, Allocate(1));
    const PeerId peer = host.log.Of(Type::Connected)[0].peer;
    // The host must be able to tell a client's id from the one that stands for the server.
    EXPECT_NE(peer, kServerPeer);
    EXPECT_TRUE(host.transport.RoundTripTime(peer).has_value());

    // The limit is inclusive: a packet of exactly MaxPacketSize bytes is sent, and one byte more
    // is refused on the spot.
    const std::vector<std::uint8_t> largest(client.transport.MaxPacketSize(), 0x5A);
    EXPECT_EQ(client.transport.Send(kServerPeer, Channel::ReliableOrdered, largest), SendResult::Sent);
    EXPECT_EQ(client.transport.Send(kServerPeer, Channel::ReliableOrdered,
                                    std::vector<std::uint8_t>(largest.size() + 1)),
              SendResult::TooLarge);
    EXPECT_EQ(client.transport.Send(kServerPeer, Channel::UnreliableSequenced, Bytes("tick")),
              SendResult::Sent);
    EXPECT_EQ(host.transport.Send(peer, Channel::ReliableOrdered, Bytes("welcome")), SendResult::Sent);
    // Only one client is connected, so the next id belongs to nobody.
    EXPECT_EQ(host.transport.Send(peer + 1, Channel::ReliableOrdered, Bytes("nobody")),
              SendResult::UnknownPeer);
    client.transport.Flush();
    host.transport.Flush();
    // Two packets for the host, the largest one and the tick, and one for the client. The
    // oversized packet and the one to an unknown peer must not add to these.
    ASSERT_TRUE(Pump({&host, &client}, [&] {
        return host.log.Of(Type::Data).size() == 2 && client.log.Of(Type::Data).size() == 1;
    }));
    for (const auto& e : host.log.Of(Type::Data)) EXPECT_EQ(e.peer, peer);
    // Compared channel by channel, so the test does not depend on the order in which the two
    // channels deliver.
    EXPECT_EQ(host.log.Texts(Channel::ReliableOrdered),
              std::vector<std::string>{std::string(largest.begin(), largest.end())});
    EXPECT_EQ(host.log.Texts(Channel::UnreliableSequenced), std::vector<std::string>{"tick"});
    EXPECT_EQ(client.log.Texts(Channel::ReliableOrdered), std::vector<std::string>{"welcome"});
}

TEST_F(RelayTransportFixture, BindsTheRelayRefusesOrDropsEndInConnectFailed) {
    const struct {
        const char* what;
        std::function<void(RelayNode& host, RelayNode& other, RelayNode& client)> arrange;
        std::string logged;
    } cases[] = {
        {"past capacity",
         [&](RelayNode& host, RelayNode& other, RelayNode& client) {
             const Allocation a = Allocate(1);
             Connect(host, other, a);
             AsClient(client, Join(a));
         },
         "the relay refused the bind: the allocation is full"},
        {"before the host",
         [&](RelayNode&, RelayNode&, RelayNode& client) { AsClient(client, Join(Allocate(1))); },
         "the relay refused the bind: the host has not bound to the relay yet"},
        {"a grant used twice",
         [&](RelayNode& host, RelayNode& other, RelayNode& client) {
             const Allocation a = Allocate(2);
             AsHost(host, a);
             ASSERT_TRUE(host.transport.StartServer());
             ASSERT_TRUE(Pump({&host}, [&] { return host.transport.IsBound(); }));
             const JoinAllocation j = Join(a);
             AsClient(other, j);
             ASSERT_TRUE(other.transport.StartClient());
             ASSERT_TRUE(
                 Pump({&host, &other}, [&] { return other.transport.State() == TransportState::Connected; }));
             AsClient(client, j);
         },
         "did not take the connection"},  // a bound grant's hello opens nothing
        {"a forged key",
         [&](RelayNode& host, RelayNode&, RelayNode& client) {
             const Allocation a = Allocate(1);
             AsHost(host, a);
             ASSERT_TRUE(host.transport.StartServer());
             ASSERT_TRUE(Pump({&host}, [&] { return host.transport.IsBound(); }));
             JoinAllocation j = Join(a);
             j.allocation.key[0] ^= 1;
             AsClient(client, j);
         },
         "did not take the connection"},  // the relay never answers a hello that does not verify
    };
    for (const auto& c : cases) {
        RelayNode host, other, client(1.0);
        c.arrange(host, other, client);
        ASSERT_TRUE(client.transport.StartClient()) << c.what;
        ASSERT_TRUE(Pump({&host, &other, &client}, [&] {
            return !client.log.Of(Type::Disconnected).empty();
        })) << c.what;
        EXPECT_TRUE(client.log.Of(Type::Connected).empty()) << c.what;
        EXPECT_EQ(client.log.Of(Type::Disconnected)[0].reason, DisconnectReason::ConnectFailed) << c.what;
        EXPECT_EQ(client.transport.State(), TransportState::Stopped) << c.what;
        EXPECT_TRUE(client.Logged(c.logged))
            << c.what << ": " << (client.lines.empty() ? "" : client.lines.back());
        EXPECT_LE(host.log.Of(Type::Connected).size(), 1u) << c.what << ": the host heard of nobody new";
    }
}

TEST_F(RelayTransportFixture, ARefusedClientGetsInOnceASlotFrees) {
    const Allocation allocation = Allocate(1);
    RelayNode host, other, client;
    Connect(host, other, allocation);
    AsClient(client, Join(allocation));
    ASSERT_TRUE(client.transport.StartClient());
    ASSERT_TRUE(Pump({&host, &other, &client}, [&] { return !client.log.Of(Type::Disconnected).empty(); }));
    EXPECT_TRUE(client.Logged("the allocation is full"));

    // The retry waits until the host has heard of the departure, so that it does not race the
    // relay's handling of it.
    other.transport.Shutdown();
    ASSERT_TRUE(Pump({&host}, [&] { return host.log.Of(Type::Disconnected).size() == 1; }));
    // The relay data is not set again: the transport keeps it after a failed start, and a refused
    // bind does not use up the grant.
    ASSERT_TRUE(client.transport.StartClient()) << "stopped transports start again";
    ASSERT_TRUE(
        Pump({&host, &client}, [&] { return client.transport.State() == TransportState::Connected; }));
    // The first client and the retry. The refused attempt in between never reached the host.
    EXPECT_EQ(host.log.Of(Type::Connected).size(), 2u);
}

TEST_F(RelayTransportFixture, NoRelayThereEndsInConnectFailed) {
    RelayNode client(0.5);
    const std::vector<std::uint8_t> id(16, 1), key(32, 2), data(16, 3);
    client.transport.SetClientRelayData("127.0.0.1", daemon.HttpPort(), id, key, data,
                                        data);  // TCP only there
    ASSERT_TRUE(client.transport.StartClient());
    ASSERT_TRUE(Pump({&client}, [&] { return !client.log.Of(Type::Disconnected).empty(); }));
    EXPECT_EQ(client.log.Of(Type::Disconnected)[0].reason, DisconnectReason::ConnectFailed);
    EXPECT_TRUE(client.Logged("the relay at 127.0.0.1:"));
    EXPECT_TRUE(client.Logged("did not take the connection"));
}

TEST_F(RelayTransportFixture, LeavingIsReportedOnBothSides) {
    RelayNode host, client;
    Connect(host, client, Allocate(1));
    // For a client, leaving means dropping its one peer, the server. The same departure carries a
    // different reason on each side: LocalRequest for the one that left, RemoteClosed for the one
    // that was left.
    client.transport.DisconnectPeer(kServerPeer);
    ASSERT_TRUE(Pump({&host, &client}, [&] {
        return host.log.Of(Type::Disconnected).size() == 1 && client.log.Of(Type::Disconnected).size() == 1;
    }));
    EXPECT_EQ(client.log.Of(Type::Disconnected)[0].reason, DisconnectReason::LocalRequest);
    EXPECT_EQ(host.log.Of(Type::Disconnected)[0].reason, DisconnectReason::RemoteClosed);
    // The client stops, since its only connection is gone, while the host keeps its place at the
    // relay.
    EXPECT_EQ(client.transport.State(), TransportState::Stopped);
    EXPECT_EQ(host.transport.State(), TransportState::Listening) << "the host stays for others";
}

TEST_F(RelayTransportFixture, AHostThatDropsAClientCutsItOffAtTheRelay) {
    const Allocation allocation = Allocate(1);
    RelayNode host, client;
    Connect(host, client, allocation);
    const PeerId peer = host.log.Of(Type::Connected)[0].peer;
    host.transport.DisconnectPeer(peer);
    // Drained without an Update in between: the host's own event is there as soon as
    // DisconnectPeer returns, and the peer id is unknown from then on.
    host.log.Drain(host.transport);
    ASSERT_EQ(host.log.Of(Type::Disconnected).size(), 1u);
    EXPECT_EQ(host.log.Of(Type::Disconnected)[0].reason, DisconnectReason::LocalRequest);
    EXPECT_EQ(host.transport.Send(peer, Channel::ReliableOrdered, Bytes("x")), SendResult::UnknownPeer);

    // The client has not been updated since the drop and does not know of it yet. This message
    // must not reach the host, which is checked at the end.
    client.transport.Send(kServerPeer, Channel::ReliableOrdered, Bytes("still here"));
    client.transport.Flush();
    ASSERT_TRUE(Pump({&host, &client}, [&] { return !client.log.Of(Type::Disconnected).empty(); }))
        << "the relay still holds the dropped client";
    EXPECT_EQ(client.transport.State(), TransportState::Stopped);
    // Its slot in this allocation of one is free again. The relay tells the host everything on one
    // ordered channel: once the newcomer's arrival is heard, the drop's own notice came before it.
    RelayNode newcomer;
    AsClient(newcomer, Join(allocation));
    ASSERT_TRUE(newcomer.transport.StartClient());
    ASSERT_TRUE(Pump({&host, &newcomer}, [&] {
        return host.log.Of(Type::Connected).size() == 2 &&
               newcomer.transport.State() == TransportState::Connected;
    }));
    // Neither the dropped client's last message nor a second notice of its leaving came through,
    // although the newcomer's later arrival did.
    EXPECT_TRUE(host.log.Of(Type::Data).empty());
    EXPECT_EQ(host.log.Of(Type::Disconnected).size(), 1u) << "its leaving is not reported twice";
}

TEST_F(RelayTransportFixture, LosingTheRelayEndsEveryConnection) {
    // One second in place of the default five, so that both sides notice the loss soon.
    RelayNode host(1), client(1);
    Connect(host, client, Allocate(1));
    daemon.Stop();
    // Unlike after the loss of a single client, the host stops too: without the relay nobody can
    // reach it.
    ASSERT_TRUE(Pump({&host, &client}, [&] {
        return host.transport.State() == TransportState::Stopped &&
               client.transport.State() == TransportState::Stopped;
    }));
    // One event on each side: the host reports its one client as gone, and the client reports the
    // server.
    ASSERT_EQ(host.log.Of(Type::Disconnected).size(), 1u);
    EXPECT_TRUE(host.Logged("lost the connection to the relay"));
    EXPECT_EQ(client.log.Of(Type::Disconnected).size(), 1u);
}

}  // namespace
}  // namespace ta::net::test
