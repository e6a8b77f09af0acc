/*
 * Runs several transports inside one process and checks what each reports as they connect, send,
 * disconnect and shut down. The fixture hands out nodes: `.log` holds the events a node has seen,
 * while `->` reaches its transport. Calls such as StartClient and Send only begin something; the
 * tests advance the clock with the Step calls before they expect the far side to have noticed.
 * Tests keep references from earlier Add calls across later ones, so adding a node must not move
 * the existing ones.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/net/transport/LoopbackFixture.h"

namespace ta::net {
namespace {

using test::Bytes;
using Loopback = test::LoopbackFixture;
using Type = TransportEventType;

// Counts only Disconnected events, so connects and data in the same log do no harm, but an earlier
// disconnect does: clear the log between two checks on one node. A failed ASSERT leaves this
// helper only, and the calling test carries on.
void ExpectDisconnect(const test::EventLog& log, PeerId peer, DisconnectReason reason) {
    const auto d = log.Of(Type::Disconnected);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].peer, peer);
    EXPECT_EQ(d[0].reason, reason) << DisconnectReasonName(d[0].reason);
}

TEST_F(Loopback, HostAndTwoClientsConnectExchangeAndDisconnect) {
    auto& host = Add();
    auto& a = Add();
    auto& b = Add();
    ASSERT_TRUE(host->StartServer());
    ASSERT_TRUE(a->StartClient());
    ASSERT_TRUE(b->StartClient());
    EXPECT_EQ(a->State(), TransportState::Connecting);
    // The handshake needs two hops, the request to the host and the answer back, hence two steps
    // before both sides are checked.
    Step();
    Step();

    const auto joined = host.log.Of(Type::Connected);
    ASSERT_EQ(joined.size(), 2u);
    // The host numbers its peers from 1 in the order they join, whereas each client knows the host
    // as kServerPeer.
    EXPECT_EQ(joined[0].peer, 1u);
    EXPECT_EQ(joined[1].peer, 2u);
    for (auto* c : {&a, &b}) {
        ASSERT_EQ(c->log.Of(Type::Connected).size(), 1u);
        EXPECT_EQ(c->log.Of(Type::Connected)[0].peer, kServerPeer);
        EXPECT_EQ((*c)->State(), TransportState::Connected);
    }

    EXPECT_EQ(a->Send(kServerPeer, Channel::ReliableOrdered, Bytes("from a")), SendResult::Sent);
    EXPECT_EQ(a->Send(kServerPeer, Channel::UnreliableSequenced, Bytes("a moves")), SendResult::Sent);
    EXPECT_EQ(host->Send(1, Channel::ReliableOrdered, Bytes("to a")), SendResult::Sent);
    EXPECT_EQ(host->Send(2, Channel::UnreliableSequenced, Bytes("to b")), SendResult::Sent);
    Step();
    EXPECT_EQ(host.log.Texts(Channel::ReliableOrdered), std::vector<std::string>{"from a"});
    EXPECT_EQ(host.log.Texts(Channel::UnreliableSequenced), std::vector<std::string>{"a moves"});
    EXPECT_EQ(host.log.Of(Type::Data)[0].peer, 1u);
    EXPECT_EQ(a.log.Texts(Channel::ReliableOrdered), std::vector<std::string>{"to a"});
    EXPECT_EQ(b.log.Texts(Channel::UnreliableSequenced), std::vector<std::string>{"to b"});

    host.log.Clear();
    host->DisconnectPeer(1);
    Step();
    // The side that asked for the disconnect sees LocalRequest and the other side RemoteClosed;
    // the client-initiated case further down mirrors this.
    ExpectDisconnect(host.log, 1, DisconnectReason::LocalRequest);
    ExpectDisconnect(a.log, kServerPeer, DisconnectReason::RemoteClosed);
    EXPECT_EQ(a->State(), TransportState::Stopped);
    // The refusals differ because losing its one link stops a client altogether, while the host
    // keeps running and has merely forgotten peer 1.
    EXPECT_EQ(a->Send(kServerPeer, Channel::ReliableOrdered, Bytes("late")), SendResult::NotRunning);
    EXPECT_EQ(host->Send(1, Channel::ReliableOrdered, Bytes("late")), SendResult::UnknownPeer);

    // Peer 1's disconnect is still in this log and would make ExpectDisconnect count two.
    host.log.Clear();
    b->DisconnectPeer(kServerPeer);
    Step();
    ExpectDisconnect(host.log, 2, DisconnectReason::RemoteClosed);
    ExpectDisconnect(b.log, kServerPeer, DisconnectReason::LocalRequest);
    EXPECT_EQ(host->State(), TransportState::Listening);
}

TEST_F(Loopback, ConnectWithNoServerReportsOneFailureAndCanRetry) {
    auto& client = Add();
    ASSERT_TRUE(client->StartClient());
    Step();
    // Counting all events, not just disconnects, also rules out a Connected event before the
    // failure.
    ASSERT_EQ(client.log.events.size(), 1u);
    ExpectDisconnect(client.log, kServerPeer, DisconnectReason::ConnectFailed);
    EXPECT_EQ(client->State(), TransportState::Stopped);

    auto& host = Add();
    ASSERT_TRUE(host->StartServer());
    // Removes the ConnectFailed of the first attempt, which would otherwise break the zero count
    // at the end.
    client.log.Clear();
    ASSERT_TRUE(client->StartClient());
    Step();
    Step();
    EXPECT_EQ(client->State(), TransportState::Connected);
    EXPECT_EQ(client.log.Of(Type::Disconnected).size(), 0u);
}

TEST_F(Loopback, ServerThatStopsBeforeTheConnectArrivesFailsIt) {
    auto& host = Add();
    auto& client = Add({.simulator = {.latency = 0.1}});
    ASSERT_TRUE(host->StartServer());
    ASSERT_TRUE(client->StartClient());
    // The request left at 0 with a latency of 0.1, so at 0.05 it is still on its way when the
    // server stops. It then finds no server, and the client must learn of the failure by 0.3.
    StepTo(0.05);
    host->Shutdown();
    StepTo(0.3);
    EXPECT_EQ(client.log.Of(Type::Connected).size(), 0u);
    ExpectDisconnect(client.log, kServerPeer, DisconnectReason::ConnectFailed);
    EXPECT_EQ(host.log.events.size(), 0u);
}

TEST_F(Loopback, AnAddressHasOneServer) {
    std::vector<std::string> logged;
    auto& first = Add({.address = "arena"});
    // Only this node gets the logging callback, so the single line expected below comes from the
    // second node's refusal and not from the first node's repeated start.
    auto& second = Add(
        {.address = "arena", .log = [&](TransportLogLevel, std::string_view t) { logged.emplace_back(t); }});
    ASSERT_TRUE(first->StartServer());
    EXPECT_FALSE(first->StartServer());
    EXPECT_FALSE(second->StartServer());
    EXPECT_EQ(second->State(), TransportState::Stopped);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("arena"), std::string::npos);

    // No step follows: Shutdown has to release the address before it returns.
    first->Shutdown();
    EXPECT_TRUE(second->StartServer());
}

TEST_F(Loopback, SendRefusals) {
    auto& host = Add({.maxPacketBytes = 8});
    auto& client = Add();
    // One byte over the host's limit of 8. Using it for the host's refusals pins the order of its
    // checks: not running wins over unknown peer, which wins over too large.
    const auto nine = Bytes("123456789");
    EXPECT_EQ(host->Send(1, Channel::ReliableOrdered, nine), SendResult::NotRunning);
    ASSERT_TRUE(host->StartServer());
    ASSERT_TRUE(client->StartClient());
    EXPECT_EQ(client->Send(kServerPeer, Channel::ReliableOrdered, nine), SendResult::NotRunning)
        << "still connecting";
    Step();
    Step();
    EXPECT_EQ(host->Send(99, Channel::ReliableOrdered, nine), SendResult::UnknownPeer);
    EXPECT_EQ(host->Send(1, Channel::ReliableOrdered, nine), SendResult::TooLarge);
    // The limit is inclusive, so exactly 8 bytes pass.
    EXPECT_EQ(host->Send(1, Channel::ReliableOrdered, Bytes("12345678")), SendResult::Sent);
    EXPECT_EQ(host->MaxPacketSize(), 8u);
}

TEST_F(Loopback, ShutdownDeliversWhatWasSentThenCloses) {
    // Jitter gives packets differing delays, so the order seen by the client has to come from the
    // channel and not from equal travel times. The fixed seed keeps the run repeatable.
    auto& host = Add({.simulator = {.latency = 0.05, .jitter = 0.02, .seed = 7}});
    auto& client = Add();
    ASSERT_TRUE(host->StartServer());
    ASSERT_TRUE(client->StartClient());
    StepFor(0.2);
    ASSERT_EQ(client->State(), TransportState::Connected);

    std::vector<std::string> sent;
    for (int i = 0; i < 20; ++i) {
        sent.push_back("m" + std::to_string(i));
        ASSERT_EQ(host->Send(1, Channel::ReliableOrdered, Bytes(sent.back())), SendResult::Sent);
    }
    // No step has run since the sends, so the messages are still undelivered here. Shutdown must
    // neither drop them nor let the close overtake them.
    host->Shutdown();
    EXPECT_EQ(host->State(), TransportState::Stopped);
    host.log.Clear();
    StepFor(0.5);

    EXPECT_EQ(client.log.Texts(Channel::ReliableOrdered), sent);
    ASSERT_FALSE(client.log.events.empty());
    // Being the last event proves that the close came after all twenty messages.
    EXPECT_EQ(client.log.events.back().type, Type::Disconnected);
    EXPECT_EQ(client.log.events.back().reason, DisconnectReason::RemoteClosed);
    EXPECT_TRUE(host.log.events.empty()) << "nothing is reported after Shutdown";
}

TEST_F(Loopback, DestroyedTransportClosesItsConnections) {
    auto& host = Add();
    auto& client = Add();
    ASSERT_TRUE(host->StartServer());
    ASSERT_TRUE(client->StartClient());
    StepFor(0.1);
    // Destroys the node added last, the client, without a Shutdown call; `client` must not be used
    // from here on. The host still has to see an ordinary remote close.
    nodes.pop_back();
    Step();
    ExpectDisconnect(host.log, 1, DisconnectReason::RemoteClosed);
    EXPECT_EQ(hub->InFlight(), 0u);
}

TEST_F(Loopback, PeerIdsAreNotReusedAfterAReconnect) {
    auto& host = Add();
    auto& client = Add();
    ASSERT_TRUE(host->StartServer());
    ASSERT_TRUE(client->StartClient());
    StepFor(0.1);
    client->DisconnectPeer(kServerPeer);
    // Restarts without a step in between, so the client must be startable as soon as
    // DisconnectPeer returns, before the host has heard of the disconnect.
    ASSERT_TRUE(client->StartClient());
    StepFor(0.1);
    const auto joined = host.log.Of(Type::Connected);
    ASSERT_EQ(joined.size(), 2u);
    EXPECT_EQ(joined[0].peer, 1u);
    EXPECT_EQ(joined[1].peer, 2u);
    // Exactly one disconnect, for the old id 1, shows that the late close did not hit the new
    // connection, peer 2.
    ExpectDisconnect(host.log, 1, DisconnectReason::RemoteClosed);
}

// A packet comes out of the receiver's Update once the receiver's clock reaches the sender's
// send time plus the latency, not a frame earlier. (Times are binary fractions, so sums are exact.)
TEST_F(Loopback, LatencyDelaysEveryHopAndSetsTheRoundTrip) {
    const LoopbackConfig slow{.simulator = {.latency = 0.125}};
    auto& host = Add(slow);
    auto& client = Add(slow);
    ASSERT_TRUE(host->StartServer());
    ASSERT_TRUE(client->StartClient());
    // The request sent at 0 is due at 0 + 0.125, and the answer at 0.125 + 0.125 = 0.25. Each pair
    // of steps stops just short of a due time and then lands on it.
    StepTo(0.124);
    EXPECT_TRUE(host.log.events.empty());
    StepTo(0.125);
    EXPECT_EQ(host.log.Of(Type::Connected).size(), 1u);
    StepTo(0.249);
    EXPECT_EQ(client->State(), TransportState::Connecting);
    StepTo(0.25);
    EXPECT_EQ(client->State(), TransportState::Connected);
    EXPECT_DOUBLE_EQ(client->RoundTripTime(kServerPeer).value(), 0.25);
    EXPECT_DOUBLE_EQ(host->RoundTripTime(1).value(), 0.25);
    // No second peer joined, so there is no value rather than a zero.
    EXPECT_FALSE(host->RoundTripTime(2).has_value());

    // Sent at 0.25, so it is due at 0.375.
    ASSERT_EQ(client->Send(kServerPeer, Channel::UnreliableSequenced, Bytes("p")), SendResult::Sent);
    StepTo(0.374);
    EXPECT_TRUE(host.log.Texts(Channel::UnreliableSequenced).empty());
    StepTo(0.375);
    EXPECT_EQ(host.log.Texts(Channel::UnreliableSequenced), std::vector<std::string>{"p"});
}

}  // namespace
}  // namespace ta::net
