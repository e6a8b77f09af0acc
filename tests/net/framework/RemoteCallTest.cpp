/*
 * Checks who may send a remote call, on which peer its body runs and in what order calls arrive. A
 * Probe body that runs leaves a line in its own peer's journal, such as "anyone 2 from 2" for
 * argument 2 sent by client 2, so the tests count or locate lines per peer. The host runs its own
 * calls inside the send, while calls between peers need a w.Step. A refused call is recognised by
 * its missing journal line together with the error log.
 */
#include <gtest/gtest.h>

#include "tests/net/support/Joined.h"

namespace ta::net::test {
namespace {

TEST_F(Joined, HostCallsToItselfRunInsideTheCallAsClientZero) {
    Journal& host = w.host().journal();
    Probe& tank = PlayerProbe(w.host(), 0);

    tank.AnyoneServerRpc(0);
    EXPECT_EQ(host.Count("Tank(Clone): anyone 0 from 0"), 1) << "ran before the call returned";
    tank.OwnerOnlyServerRpc(1.5f, -2);
    EXPECT_EQ(host.Count("Tank(Clone): owner-only 1.5,-2 from 0"), 1);

    tank.EchoClientRpc({1, 2, 3}, 0.25, 0);
    EXPECT_EQ(host.Count("Tank(Clone): echo 1,2,3 0.25 0"), 1);
    // Zero before the Step and one after it shows that the clients' copies really travel.
    for (int i = 1; i <= 2; ++i) EXPECT_EQ(w.client(i).journal().Count("Tank(Clone): echo 1,2,3 0.25 0"), 0);
    w.Step(0.1);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(w.client(i).journal().Count("Tank(Clone): echo 1,2,3 0.25 0"), 1) << "client " << i;
        EXPECT_EQ(w.client(i).journal().Count("Tank(Clone): anyone 0 from 0"), 0) << "server calls run on the host only";
    }
    // Counted again after the Step, to catch a call that comes back to the host and runs a second
    // time.
    EXPECT_EQ(host.Count("Tank(Clone): echo 1,2,3 0.25 0"), 1) << "the host runs its own client call once";
}

// Every send writes its payload into one reused buffer: a call sent from inside the body of the
// host's own call (which runs inside its send) leaves both calls intact, everywhere.
TEST_F(Joined, ACallSentFromInsideTheHostsOwnCallLeavesBothIntact) {
    Probe& tank = PlayerProbe(w.host(), 0);
    // The hook gets the line without its "Tank(Clone): " prefix, hence the short texts below. It
    // chains three calls: the first echo sends the second from inside its body, and the second
    // sends anyone 9. No line matches twice, so the chain ends.
    w.host().journal().onLine = [&](Probe& p, const std::string& line) {
        // Compares addresses because the players' tanks share one name in the journal.
        if (&p != &tank) return;
        if (line == "echo 1,2,3 0.25 0") tank.EchoClientRpc({4, 5, 6}, 0.5, 7);
        if (line == "echo 4,5,6 0.5 7") tank.AnyoneServerRpc(9);
    };
    tank.EchoClientRpc({1, 2, 3}, 0.25, 0);
    // Cleared because the lambda refers to a local of this test, while the journal belongs to the
    // fixture's world and outlives it.
    w.host().journal().onLine = nullptr;
    w.Step(0.1);
    for (Peer* peer : {&w.host(), &w.client(1), &w.client(2)}) {
        SCOPED_TRACE(peer->app->config().name);
        const Journal& j = peer->journal();
        const int outer = j.IndexOf("Tank(Clone): echo 1,2,3 0.25 0"), inner = j.IndexOf("Tank(Clone): echo 4,5,6 0.5 7");
        EXPECT_GE(outer, 0);
        EXPECT_GE(inner, 0);
        EXPECT_EQ(j.Count("Tank(Clone): echo 1,2,3 0.25 0"), 1);
        EXPECT_EQ(j.Count("Tank(Clone): echo 4,5,6 0.5 7"), 1);
        EXPECT_LT(outer, inner) << "in the order they were sent";
    }
    EXPECT_EQ(w.host().journal().Count("Tank(Clone): anyone 9 from 0"), 1);
}

TEST_F(Joined, ServerCallsCarryTheSendersIdAndOwnClientsMayCallOwnerOnly) {
    Probe& own = PlayerProbe(w.client(2), 2);
    ASSERT_TRUE(own.IsOwner());
    own.AnyoneServerRpc(2);
    // Client 2 owns this tank, so the ownership check lets the call through on both sides.
    own.OwnerOnlyServerRpc(3, 4);
    EXPECT_EQ(w.host().journal().Count("Tank(Clone): anyone 2 from 2"), 0) << "a client's call travels";
    w.Step(0.1);
    EXPECT_EQ(w.host().journal().Count("Tank(Clone): anyone 2 from 2"), 1);
    EXPECT_EQ(w.host().journal().Count("Tank(Clone): owner-only 3,4 from 2"), 1);
    // The sender does not run its own server call, not even after the Step.
    EXPECT_EQ(w.client(2).journal().Count("Tank(Clone): anyone 2 from 2"), 0);
}

TEST_F(Joined, ASpawnAndACallMadeAfterItArriveInThatOrder) {
    Probe& barrier = SpawnFromTemplate(w.host(), "Barrier");
    // Sent with no Step after the spawn, so both leave together; if the call overtook the spawn,
    // the client would have no object to run it on.
    barrier.EchoClientRpc({0, 0, 0}, 1, 7);
    w.Step(0.1);
    for (int i = 1; i <= 2; ++i) {
        const Journal& j = w.client(i).journal();
        const int spawn = j.IndexOf("Barrier(Clone): spawn owner=0 flag=0 count=0 label= secret=0");
        const int call = j.IndexOf("Barrier(Clone): echo 0,0,0 1 7");
        ASSERT_GE(spawn, 0) << "client " << i;
        EXPECT_GT(call, spawn) << "client " << i;
    }
}

// Builds by hand the message that a non-owner's own check would hold back. The payload is two
// floats, as the call expects, so the host refuses it for ownership and not for a bad payload.
std::vector<std::uint8_t> ForgedOwnerOnlyCall(std::uint64_t networkId) {
    ByteWriter payload;
    payload.WriteFloat(5);
    payload.WriteFloat(6);
    return Packet(RemoteCall{networkId, 0, Probe::kOwnerOnly, payload.Release()});
}

// Shared by both sides: the sender's check and the host's check have to log the same words.
constexpr const char* kRefusal = "Only the owner can invoke a ServerRpc that requires ownership!";

// The parameter is the log level. It may change what is logged, but not what is refused.
struct Refusal : ::testing::TestWithParam<NetworkLogLevel> {};

TEST_P(Refusal, OwnerOnlyCallOfANonOwnerIsRefusedOnTheSenderAndAgainOnTheHost) {
    NetWorld w({.clients = 2, .logLevel = GetParam()});
    ASSERT_TRUE(w.StartHost());
    ASSERT_TRUE(w.JoinAll());
    Probe& barrier = SpawnFromTemplate(w.host(), "Barrier");
    w.Step(0.1);
    // Developer and Normal compare at or below Normal, so they log the refusal; Nothing lies above
    // it and stays silent.
    const bool loud = GetParam() <= NetworkLogLevel::Normal;

    // The host spawned the Barrier and owns it, so client 1 sees the object without being its
    // owner.
    Probe* seen = w.client(1).ProbeWithId(barrier.NetworkObjectId());
    ASSERT_NE(seen, nullptr);
    seen->OwnerOnlyServerRpc(1, 1);
    EXPECT_EQ(w.client(1).log->Count(LogLevel::Error, kRefusal), loud ? 1 : 0);
    PlayerProbe(w.client(1), 2).OwnerOnlyServerRpc(1, 1);  // client 2's tank, seen from client 1
    // The count is cumulative: the Barrier refusal gave 1 and this one makes it 2.
    EXPECT_EQ(w.client(1).log->Count(LogLevel::Error, kRefusal), loud ? 2 : 0);
    // Looks at the sender's traffic, because a missing line on the host could also mean that the
    // host had dropped the call.
    EXPECT_EQ(w.Traffic(w.client(1)).Sent(MessageKind::RemoteCall).packets, 0u) << "never sent";

    // A client that skips its own check: the host drops the call with the same words.
    w.Inject(w.client(1), ForgedOwnerOnlyCall(barrier.NetworkObjectId()));
    w.Step(0.1);
    EXPECT_EQ(w.host().log->Count(LogLevel::Error, kRefusal), loud ? 1 : 0);
    // Checked at each log level: a silent host still must not run the call.
    for (const auto& line : w.host().journal().lines) EXPECT_EQ(line.find("owner-only"), std::string::npos) << line;
    if (!loud) {
        EXPECT_EQ(w.host().log->Count(LogLevel::Error, ""), 0);
        EXPECT_EQ(w.client(1).log->Count(LogLevel::Error, ""), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(LogLevels, Refusal,
                         ::testing::Values(NetworkLogLevel::Developer, NetworkLogLevel::Normal, NetworkLogLevel::Nothing),
                         [](const auto& info) {
                             // The returned text becomes part of the test's name, where GoogleTest
                             // accepts only letters, digits and underscores.
                             switch (info.param) {
                                 case NetworkLogLevel::Developer:
                                     return "Developer";
                                 case NetworkLogLevel::Normal:
                                     return "Normal";
                                 case NetworkLogLevel::Nothing:
                                     return "Nothing";
                             }
                             // Reached only by a value outside the three cases; without it the
                             // function could end without returning a string.
                             return "Unknown";
                         });

TEST(RemoteCalls, NothingIsSentOrRunWhenNotRunningOnAPlainClientOrOnAPureServer) {
    NetWorld w({.clients = 1});
    // Both load Arena without the network; its placed objects are matched once the server runs.
    for (auto& p : w.peers()) p.app->LoadSceneNow("Arena", LoadSceneMode::Additive);

    // Not running: nothing, and nothing said.
    Probe* idle = w.host().app->Find("Referee")->GetComponent<Probe>();
    // The Referee is in a loaded scene but no session runs, so both calls have to be dropped
    // without running and without an error.
    idle->AnyoneServerRpc(0);
    idle->EchoClientRpc({}, 0, 0);
    EXPECT_TRUE(w.host().journal().lines.empty());
    EXPECT_EQ(w.host().log->Count(LogLevel::Error, ""), 0);

    // A pure server is not a client: it neither sends nor runs either kind.
    ASSERT_TRUE(w.host().nm().StartServer());
    ASSERT_TRUE(w.Join(1));
    w.Step(0.1);
    // Looked up again now that the server runs, and asserted, since the calls below would prove
    // nothing without a spawned object.
    Probe* referee = w.host().ProbeNamed("Referee");
    ASSERT_NE(referee, nullptr) << "the server spawns the placed objects of its loaded scenes";
    referee->AnyoneServerRpc(0);
    referee->EchoClientRpc({}, 0, 0);

    // A plain client makes no client calls.
    Probe* seen = w.client(1).ProbeNamed("Referee");
    ASSERT_NE(seen, nullptr);
    // A client call is for the server side to send, so from a plain client it is dropped quietly,
    // unlike the ownership refusal, which logs an error.
    seen->EchoClientRpc({}, 0, 0);
    w.Step(0.1);
    for (auto& p : w.peers()) {
        for (const auto& line : p.journal().lines) {
            // One check after the last Step covers both peers and the calls of all three
            // situations, since none of them may have left a line.
            EXPECT_EQ(line.find("echo"), std::string::npos) << line;
            EXPECT_EQ(line.find("anyone"), std::string::npos) << line;
        }
        EXPECT_EQ(p.log->Count(LogLevel::Error, ""), 0) << p.app->config().name;
    }
}

TEST_F(Joined, ASendWhoseFieldsDoNotMatchTheRegistrationIsRefused) {
    Probe& tank = PlayerProbe(w.host(), 0);
    // Sends OwnerOnlyServerRpc with field types other than the registered ones. The host owns this
    // tank and runs its calls at once, so the missing line below comes from the type check, and no
    // Step is needed to see it.
    tank.MistypedServerRpc();
    EXPECT_EQ(w.host().journal().Count("Tank(Clone): owner-only 1,2 from 0"), 0);
    EXPECT_TRUE(w.host().log->Contains(LogLevel::Error, "OwnerOnlyServerRpc was sent with fields of other types"));
}

}  // namespace
}  // namespace ta::net::test
