/*
 * Runs real ENet servers and clients in one process over loopback and checks what each end
 * reports. A Node pairs a transport with a log, and PumpUntil moves everything: it updates each
 * node, drains its events into the log, then asks a predicate that reads logs and states. An end
 * that is not in the pump list makes no progress there, which the shutdown and silent peer tests
 * use on purpose. Servers bind port 0 and clients take the port from BoundPort, so a server has to
 * be started before its clients are configured.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "net/transport/EnetTransport.h"
#include "tests/net/transport/EventLog.h"

namespace ta::net {
namespace {

using test::Bytes;
using Type = TransportEventType;

// Real sockets on 127.0.0.1, so this one waits on the real clock, in small steps, bounded.
struct Node {
    explicit Node(EnetConfig config = {}) : transport(std::move(config)) {}
    EnetTransport transport;
    test::EventLog log;
};

// Tests the predicate only after every listed node has been updated and drained, so it sees one
// whole round. A false result means the deadline passed. Callers that only want time to go by pass
// a predicate that is never true and ignore the result.
bool PumpUntil(std::initializer_list<Node*> nodes, const std::function<bool()>& done, double seconds = 5) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        for (Node* n : nodes) {
            n->transport.Update(0);
            n->log.Drain(n->transport);
        }
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// Reads the port the server is really bound to, so the server must already be started: its own
// config says port 0.
EnetConfig ClientOf(const Node& server, double timeout = 5) {
    return {.address = "127.0.0.1", .port = server.transport.BoundPort(), .timeout = timeout};
}

// A port the system just handed out and nobody holds any more.
std::uint16_t FreePort() {
    // The return value is read before probe is destroyed, and the port is given up as the function
    // ends. A client aimed at it then finds no server.
    Node probe({.address = "127.0.0.1", .port = 0});
    EXPECT_TRUE(probe.transport.StartServer());
    return probe.transport.BoundPort();
}

TEST(EnetTransport, ConnectsExchangesOnBothChannelsAndReportsDisconnects) {
    Node host({.address = "127.0.0.1", .port = 0});
    ASSERT_TRUE(host.transport.StartServer());
    ASSERT_NE(host.transport.BoundPort(), 0);
    Node a(ClientOf(host));
    Node b(ClientOf(host));
    ASSERT_TRUE(a.transport.StartClient());
    ASSERT_TRUE(b.transport.StartClient());
    // The two ends learn of a connection at different moments, so the wait covers the host's
    // events and both clients' states.
    ASSERT_TRUE(PumpUntil({&host, &a, &b}, [&] {
        return host.log.Of(Type::Connected).size() == 2 && a.transport.State() == TransportState::Connected &&
               b.transport.State() == TransportState::Connected;
    }));
    // Events keep their order in the log. From here on joined[0] is taken to be a and joined[1] to
    // be b, matching the order in which the clients were started; the sends and the disconnect
    // checks below rest on that.
    const auto joined = host.log.Of(Type::Connected);
    EXPECT_NE(joined[0].peer, joined[1].peer);
    // A client addresses the host as kServerPeer, so the host must not give that id to a client.
    EXPECT_NE(joined[0].peer, kServerPeer);

    std::vector<std::string> reliable;
    // The same texts go both ways, so one vector is the expected result for both logs.
    for (int i = 0; i < 100; ++i) {
        reliable.push_back("r" + std::to_string(i));
        ASSERT_EQ(a.transport.Send(kServerPeer, Channel::ReliableOrdered, Bytes(reliable.back())),
                  SendResult::Sent);
        ASSERT_EQ(host.transport.Send(joined[0].peer, Channel::ReliableOrdered, Bytes(reliable.back())),
                  SendResult::Sent);
    }
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(a.transport.Send(kServerPeer, Channel::UnreliableSequenced, Bytes(std::to_string(i))),
                  SendResult::Sent);
    }
    a.transport.Flush();
    host.transport.Flush();
    ASSERT_TRUE(PumpUntil({&host, &a, &b}, [&] {
        return host.log.Texts(Channel::ReliableOrdered).size() == 100 &&
               a.log.Texts(Channel::ReliableOrdered).size() == 100;
    }));
    EXPECT_EQ(host.log.Texts(Channel::ReliableOrdered), reliable);
    EXPECT_EQ(a.log.Texts(Channel::ReliableOrdered), reliable);
    const auto unreliable = host.log.Texts(Channel::UnreliableSequenced);
    // Unreliable messages may be lost, so no count is expected, but with none at all the loop
    // below would check nothing.
    ASSERT_FALSE(unreliable.empty());
    // Gaps are allowed, repeats and reordering are not: 0, 3, 9 passes, while 3, 3 or 5, 4 fails.
    for (std::size_t i = 1; i < unreliable.size(); ++i)
        EXPECT_LT(std::stoi(unreliable[i - 1]), std::stoi(unreliable[i]));
    // Only a has sent anything, so data under another peer id would be misattributed.
    for (const auto& e : host.log.Of(Type::Data)) EXPECT_EQ(e.peer, joined[0].peer);
    EXPECT_TRUE(a.transport.RoundTripTime(kServerPeer).has_value());
    EXPECT_TRUE(host.transport.RoundTripTime(joined[0].peer).has_value());

    // The side that asks sees LocalRequest and the other sees RemoteClosed. The same pair is
    // checked the other way round with b below.
    host.transport.DisconnectPeer(joined[0].peer);
    ASSERT_TRUE(PumpUntil({&host, &a, &b}, [&] {
        return !a.log.Of(Type::Disconnected).empty() && !host.log.Of(Type::Disconnected).empty();
    }));
    EXPECT_EQ(a.log.Of(Type::Disconnected)[0].reason, DisconnectReason::RemoteClosed);
    // Losing its one link stops a client, whereas the host goes on listening after both clients
    // have left.
    EXPECT_EQ(a.transport.State(), TransportState::Stopped);
    EXPECT_EQ(host.log.Of(Type::Disconnected)[0].peer, joined[0].peer);
    EXPECT_EQ(host.log.Of(Type::Disconnected)[0].reason, DisconnectReason::LocalRequest);

    b.transport.DisconnectPeer(kServerPeer);
    // Logs are never cleared, so the host's count includes a's disconnect: b's is the second, at
    // index 1.
    ASSERT_TRUE(PumpUntil({&host, &a, &b}, [&] {
        return host.log.Of(Type::Disconnected).size() == 2 && !b.log.Of(Type::Disconnected).empty();
    }));
    EXPECT_EQ(host.log.Of(Type::Disconnected)[1].peer, joined[1].peer);
    EXPECT_EQ(host.log.Of(Type::Disconnected)[1].reason, DisconnectReason::RemoteClosed);
    EXPECT_EQ(b.log.Of(Type::Disconnected)[0].reason, DisconnectReason::LocalRequest);
    EXPECT_EQ(host.transport.State(), TransportState::Listening);
}

TEST(EnetTransport, ShutdownDeliversWhatWasQueued) {
    Node host({.address = "127.0.0.1", .port = 0});
    ASSERT_TRUE(host.transport.StartServer());
    Node client(ClientOf(host));
    ASSERT_TRUE(client.transport.StartClient());
    ASSERT_TRUE(PumpUntil({&host, &client}, [&] {
        return client.transport.State() == TransportState::Connected && !host.log.Of(Type::Connected).empty();
    }));
    const PeerId peer = host.log.Of(Type::Connected)[0].peer;

    std::vector<std::string> sent;
    for (int i = 0; i < 200; ++i) {
        sent.push_back("queued " + std::to_string(i));
        ASSERT_EQ(host.transport.Send(peer, Channel::ReliableOrdered, Bytes(sent.back())), SendResult::Sent);
    }
    // No Flush: Shutdown itself must get them out. The client is pumped from another
    // thread meanwhile, as a real peer would be.
    std::atomic<bool> stop{false};
    // While this thread runs, it alone touches the client's transport and log. It ends when the
    // client logs its disconnect, or at PumpUntil's five second limit.
    std::thread pump([&] {
        PumpUntil({&client}, [&] { return stop.load() || !client.log.Of(Type::Disconnected).empty(); });
    });
    host.transport.Shutdown();
    // The join comes before the checks because the thread may still be draining events into
    // client.log.
    pump.join();
    EXPECT_EQ(host.transport.State(), TransportState::Stopped);
    EXPECT_EQ(client.log.Texts(Channel::ReliableOrdered), sent);
    ASSERT_EQ(client.log.Of(Type::Disconnected).size(), 1u);
    EXPECT_EQ(client.log.Of(Type::Disconnected)[0].reason, DisconnectReason::RemoteClosed);
}

TEST(EnetTransport, ConnectToAPortWithNoServerFails) {
    Node client({.address = "127.0.0.1", .port = FreePort(), .timeout = 0.5});
    ASSERT_TRUE(client.transport.StartClient());
    EXPECT_EQ(client.transport.State(), TransportState::Connecting);
    // Waits for any event at all, so a Connected logged ahead of the failure would break the
    // checks that follow.
    ASSERT_TRUE(PumpUntil({&client}, [&] { return !client.log.events.empty(); }));
    ASSERT_EQ(client.log.events.size(), 1u);
    EXPECT_EQ(client.log.events[0].type, Type::Disconnected);
    EXPECT_EQ(client.log.events[0].reason, DisconnectReason::ConnectFailed);
    EXPECT_EQ(client.transport.State(), TransportState::Stopped);
}

TEST(EnetTransport, CancellingAConnectReportsItOnce) {
    Node client({.address = "127.0.0.1", .port = FreePort(), .timeout = 0.5});
    ASSERT_TRUE(client.transport.StartClient());
    // Cancelled before the first update: the state changes at once, but the event reaches the log
    // only when the node is pumped.
    client.transport.DisconnectPeer(kServerPeer);
    EXPECT_EQ(client.transport.State(), TransportState::Stopped);
    // Runs the full 50 ms instead of stopping at the first event, so that a second report has a
    // chance to show up.
    PumpUntil(
        {&client}, [] { return false; }, 0.05);
    ASSERT_EQ(client.log.events.size(), 1u);
    EXPECT_EQ(client.log.events[0].reason, DisconnectReason::LocalRequest);
    EXPECT_TRUE(client.transport.StartClient()) << "a stopped transport starts again";
}

TEST(EnetTransport, RefusalsAreReported) {
    std::vector<std::string> logged;
    // Neither end is pumped while the other shuts down: no reason to wait for acknowledgements.
    Node host({.address = "127.0.0.1", .port = 0, .shutdownTimeout = 0, .maxPacketBytes = 4});
    ASSERT_TRUE(host.transport.StartServer());
    // The callback holds logged by reference; logged is declared before the nodes and so outlives
    // them.
    Node taken({.address = "127.0.0.1",
                .port = host.transport.BoundPort(),
                .log = [&](TransportLogLevel, std::string_view t) { logged.emplace_back(t); }});
    EXPECT_FALSE(taken.transport.StartServer());
    EXPECT_EQ(logged.size(), 1u);
    EXPECT_FALSE(host.transport.StartClient()) << "already running";

    EnetConfig clientConfig = ClientOf(host);
    clientConfig.shutdownTimeout = 0;
    Node client(clientConfig);
    EXPECT_EQ(client.transport.Send(kServerPeer, Channel::ReliableOrdered, Bytes("x")),
              SendResult::NotRunning);
    ASSERT_TRUE(client.transport.StartClient());
    ASSERT_TRUE(PumpUntil({&host, &client}, [&] { return !host.log.Of(Type::Connected).empty(); }));
    const PeerId peer = host.log.Of(Type::Connected)[0].peer;
    // The limit of 4 bytes is inclusive: "12345" is refused and "1234" below is sent.
    EXPECT_EQ(host.transport.Send(peer, Channel::ReliableOrdered, Bytes("12345")), SendResult::TooLarge);
    // Just one client has joined, so peer + 100 names nobody. The one-byte text rules out size as
    // the cause.
    EXPECT_EQ(host.transport.Send(peer + 100, Channel::ReliableOrdered, Bytes("1")), SendResult::UnknownPeer);
    EXPECT_EQ(host.transport.Send(peer, Channel::ReliableOrdered, Bytes("1234")), SendResult::Sent);
}

}  // namespace
}  // namespace ta::net

namespace ta::net {
namespace {

// A client that stops answering (its process hangs: no service, no goodbye) is given up by the
// host within the timeout, although an idle link pings only every keep-alive interval.
TEST(EnetTransport, ASilentPeerIsGivenUpWithinTheTimeout) {
    Node host({.address = "127.0.0.1", .port = 0, .timeout = 1.0, .keepAliveInterval = 0.4});
    ASSERT_TRUE(host.transport.StartServer());
    Node client(ClientOf(host, 1.0));
    ASSERT_TRUE(client.transport.StartClient());
    ASSERT_TRUE(PumpUntil({&host, &client}, [&] { return client.transport.State() == TransportState::Connected; }));
    ASSERT_TRUE(PumpUntil({&host}, [&] { return !host.log.Of(Type::Connected).empty(); }));
    // Idle for a while: pings keep it up.
    PumpUntil({&host, &client}, [] { return false; }, 1.5);
    // The 1.5 s of idling is longer than the 1.0 s timeout, so this fails if silence on the data
    // channels alone counts as a dead peer.
    ASSERT_TRUE(host.log.Of(Type::Disconnected).empty()) << "an idle live peer is kept";
    const auto silent = std::chrono::steady_clock::now();
    // The client object still exists but is no longer updated, so it neither answers pings nor
    // says goodbye.
    ASSERT_TRUE(PumpUntil({&host}, [&] { return !host.log.Of(Type::Disconnected).empty(); }, 3));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - silent).count();
    EXPECT_EQ(host.log.Of(Type::Disconnected)[0].reason, DisconnectReason::Timeout);
    // The clock started right after the client's last update. A loss noticed after 1.2 s passes
    // and one after 1.4 s fails; there is no lower bound.
    EXPECT_LT(took, 1.0 + 0.3) << "the timeout and a little for ENet's service granularity";
}

}  // namespace
}  // namespace ta::net
