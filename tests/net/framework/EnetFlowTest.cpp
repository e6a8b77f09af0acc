/*
 * Plays one long match over sockets: a failed connect, joins, calls, variables, a scene load with
 * a late joiner, a despawn, and then a client and the host leaving. Delivery takes real time here,
 * so most steps wait with StepUntil for a result instead of stepping a fixed time. The stages
 * build on each other and cannot be reordered freely: the late joiner is checked against the
 * barrier and the values that earlier stages left behind.
 */
#include <gtest/gtest.h>

#include "tests/net/support/Joined.h"

namespace ta::net::test {
namespace {

using Ids = std::vector<std::uint64_t>;

// The flows of the loopback tests, once, over real UDP sockets on 127.0.0.1.
TEST(OverEnet, TheMatchFlowsWorkOnRealSockets) {
    NetWorld w({.clients = 3, .enet = true, .frameSleep = std::chrono::microseconds(500)});
    // These lists run through the whole test, so comparing one in full also shows that no report
    // came twice.
    Ids hostGone, c1Gone, c2Gone, c3Gone;
    w.host().nm().OnClientDisconnectCallback.Connect([&](std::uint64_t id) { hostGone.push_back(id); });
    w.client(1).nm().OnClientDisconnectCallback.Connect([&](std::uint64_t id) { c1Gone.push_back(id); });
    w.client(2).nm().OnClientDisconnectCallback.Connect([&](std::uint64_t id) { c2Gone.push_back(id); });
    w.client(3).nm().OnClientDisconnectCallback.Connect([&](std::uint64_t id) { c3Gone.push_back(id); });

    // Nobody listens yet: the connect fails and reports client id 0.
    w.EnetOf(w.client(3)).SetEndpoint("127.0.0.1", 9);
    ASSERT_TRUE(w.client(3).nm().StartClient());
    // The client gives up by itself; its manager no longer listening is the sign that the attempt
    // is over.
    ASSERT_TRUE(w.StepUntil([&] { return !w.client(3).nm().IsListening(); }, 10));
    EXPECT_EQ(c3Gone, (Ids{0}));

    ASSERT_TRUE(w.StartHost());
    // Port 0 would mean that no real port was bound for the clients to reach.
    ASSERT_NE(w.EnetOf(w.host()).BoundPort(), 0);
    ASSERT_TRUE(w.Join(1));
    ASSERT_TRUE(w.Join(2));
    EXPECT_EQ(w.client(2).nm().LocalClientId(), 2u);

    // Calls: the host's own at once; a client's with its id; a spawn before the call made after it.
    Probe& hostTank = PlayerProbe(w.host(), 0);
    hostTank.AnyoneServerRpc(0);
    EXPECT_EQ(w.host().journal().Count("Tank(Clone): anyone 0 from 0"), 1);
    PlayerProbe(w.client(2), 2).AnyoneServerRpc(2);
    Probe& barrier = SpawnFromTemplate(w.host(), "Barrier");
    barrier.EchoClientRpc({1, 2, 3}, 0.5, 0);
    // The host owns this tank, so client 1 refuses the call on the spot; the error is in its log
    // before any step.
    w.client(1).ProbeWithId(hostTank.NetworkObjectId())->OwnerOnlyServerRpc(1, 1);
    EXPECT_TRUE(w.client(1).log->Contains(LogLevel::Error, "Only the owner can invoke a ServerRpc that requires ownership!"));
    // The counts must be exactly 1: a call delivered twice makes the wait fail just like one that
    // is lost.
    ASSERT_TRUE(w.StepUntil([&] {
        return w.host().journal().Count("Tank(Clone): anyone 2 from 2") == 1 &&
               w.client(1).journal().Count("Barrier(Clone): echo 1,2,3 0.5 0") == 1 &&
               w.client(2).journal().Count("Barrier(Clone): echo 1,2,3 0.5 0") == 1;
    }));
    for (int i = 1; i <= 2; ++i) {
        const Journal& j = w.client(i).journal();
        // The spawn and the call left the host in the same frame, so the client has to create the
        // barrier before it runs the call.
        EXPECT_LT(j.IndexOf("Barrier(Clone): spawn owner=0 flag=0 count=0 label= secret=0"),
                  j.IndexOf("Barrier(Clone): echo 1,2,3 0.5 0"));
    }

    // Variables of both permissions.
    barrier.flag.SetValue(true);
    // Written by its owner, client 1, this value has to reach client 2 as well as the host, while
    // the flag above is written by the host.
    PlayerProbe(w.client(1), 1).count.SetValue(8);
    ASSERT_TRUE(w.StepUntil([&] {
        return w.client(2).ProbeWithId(barrier.NetworkObjectId())->flag.Value() &&
               PlayerProbe(w.client(2), 1).count.Value() == 8 && PlayerProbe(w.host(), 1).count.Value() == 8;
    }));

    // A network scene load, then a late joiner that follows it and gets the current state only.
    ASSERT_EQ(w.host().nm().SceneManager().LoadScene("Arena"), SceneLoadResult::Started);
    // Both clients must have Arena's objects before client 3 joins, which makes it the only late
    // one.
    ASSERT_TRUE(w.StepUntil([&] { return w.client(1).ProbeNamed("Referee") && w.client(2).ProbeNamed("Referee"); }));
    // Drops the 0 of the failed connect, so that the list can be compared with {3} at the end.
    c3Gone.clear();
    ASSERT_TRUE(w.Join(3));
    ASSERT_TRUE(w.StepUntil([&] { return w.client(3).ProbeNamed("Scoreboard") != nullptr; }));
    w.Step(0.1);
    Peer& late = w.client(3);
    EXPECT_EQ(late.app->activeSceneName(), "Arena");
    EXPECT_EQ(late.journal().Count("Referee: start spawned=1"), 1);
    // State reaches a late joiner, here flag true and count 8, but the earlier echo call is not
    // replayed.
    EXPECT_TRUE(late.ProbeWithId(barrier.NetworkObjectId())->flag.Value());
    EXPECT_EQ(PlayerProbe(late, 1).count.Value(), 8);
    EXPECT_EQ(late.journal().Count("Barrier(Clone): echo 1,2,3 0.5 0"), 0);
    EXPECT_EQ(late.nm().ConnectedClientsIds(), (Ids{0, 1, 2, 3}));

    // Despawn with destroy, everywhere.
    barrier.GetNetworkObject()->Despawn(true);
    ASSERT_TRUE(w.StepUntil([&] {
        for (auto& p : w.peers())
            if (p.app->Find("Barrier(Clone)")) return false;
        return true;
    })) << [&] {
        // Evaluated only when the wait fails: it names the peers that still have the barrier.
        std::string s;
        for (auto& p : w.peers())
            if (p.app->Find("Barrier(Clone)")) s += p.app->config().name + " ";
        return s;
    }();

    // A client leaves; then the host's last frame reaches everyone before its goodbye.
    w.client(2).nm().Shutdown();
    ASSERT_TRUE(w.StepUntil([&] { return hostGone == Ids{2}; }));
    EXPECT_EQ(c2Gone, (Ids{2}));
    Probe& referee = *w.host().ProbeNamed("Referee");
    // No step comes between these writes and the shutdown, so both must go out ahead of the
    // goodbye.
    referee.flag.SetValue(true);
    referee.EchoClientRpc({7, 7, 7}, 0, 0);
    w.host().nm().Shutdown();
    ASSERT_TRUE(w.StepUntil([&] { return c1Gone == Ids{1} && c3Gone == Ids{3}; }));
    for (int i : {1, 3}) {
        const Journal& j = w.client(i).journal();
        EXPECT_GE(j.IndexOf("Referee: flag 0->1"), 0) << "client " << i;
        EXPECT_GE(j.IndexOf("Referee: echo 7,7,7 0 0"), 0) << "client " << i;
    }
    // Still only client 2: the host's own shutdown adds no report for the clients it drops.
    EXPECT_EQ(hostGone, (Ids{2}));
}

}  // namespace
}  // namespace ta::net::test
