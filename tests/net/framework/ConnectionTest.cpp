/*
 * Runs a host and its clients together in one test and checks what their NetworkManagers report as
 * peers join, leave, are refused, misbehave or go silent. Messages travel while w.Step runs, so an
 * expectation about another peer comes after a Step, while a peer's own state can be checked right
 * after the call that changes it. Reports has to be built before the events it should record,
 * since it only hears what happens after it connects. Tests on the Joined fixture begin with the
 * session already up; the others build their own NetWorld, because they need special settings or
 * watch the start itself.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/net/support/Joined.h"

namespace ta::net::test {
namespace {

// Every report of one manager, in order.
struct Reports {
    // Ids are appended without removing duplicates, so comparing a whole vector also catches a
    // report that came twice or out of order.
    std::vector<std::uint64_t> connected, disconnected;
    // Both callbacks capture this object's address, so it must stay where it was built: a copy
    // would receive no further ids.
    explicit Reports(NetworkManager& nm) {
        nm.OnClientConnectedCallback.Connect([this](std::uint64_t id) { connected.push_back(id); });
        nm.OnClientDisconnectCallback.Connect([this](std::uint64_t id) { disconnected.push_back(id); });
    }
};

using Ids = std::vector<std::uint64_t>;

// The whole visible state of a manager as one value, so that one EXPECT_EQ also catches a flag
// that should have stayed false.
struct Roles {
    bool listening, server, client, host, connected;
    std::uint64_t id;
    bool operator==(const Roles&) const = default;
};

// The values fill Roles by position. Five of the six are bools, so swapping two here would still
// compile and quietly check the wrong role.
Roles RolesOf(const NetworkManager& nm) {
    return {nm.IsListening(), nm.IsServer(), nm.IsClient(), nm.IsHost(), nm.IsConnectedClient(), nm.LocalClientId()};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Roles.
// Without it a failed comparison would print raw bytes.
void PrintTo(const Roles& r, std::ostream* os) {
    *os << "{listening " << r.listening << ", server " << r.server << ", client " << r.client << ", host " << r.host
        << ", connected " << r.connected << ", id " << r.id << "}";
}

TEST(Connections, RolesThroughTheLifeOfASession) {
    NetWorld w({.clients = 2});
    NetworkManager& host = w.host().nm();
    NetworkManager& client = w.client(1).nm();
    EXPECT_EQ(RolesOf(host), (Roles{false, false, false, false, false, 0}));
    ASSERT_TRUE(host.StartHost());
    // The id is 0 here just as it was before the start, so an id of 0 alone does not tell a
    // running host from a stopped manager; the flags do.
    EXPECT_EQ(RolesOf(host), (Roles{true, true, true, true, true, 0}));
    EXPECT_FALSE(host.StartClient()) << "running already";

    ASSERT_TRUE(client.StartClient());
    EXPECT_EQ(RolesOf(client), (Roles{true, false, true, false, false, 0})) << "not approved yet";
    w.Step(0.1);
    // Approval changes two things: connected turns true and the id goes from 0 to 1.
    EXPECT_EQ(RolesOf(client), (Roles{true, false, true, false, true, 1}));
    ASSERT_TRUE(w.Join(2));
    EXPECT_EQ(w.client(2).nm().LocalClientId(), 2u);

    client.Shutdown();
    // No Step comes between, so a manager's own Shutdown has to reset its roles and id before it
    // returns.
    EXPECT_EQ(RolesOf(client), (Roles{false, false, false, false, false, 0}));
    host.Shutdown();
    w.Step(0.1);
    EXPECT_EQ(RolesOf(host), (Roles{false, false, false, false, false, 0}));
    // Client 2 did not shut itself down; it stopped because the host went away.
    EXPECT_FALSE(w.client(2).nm().IsListening());

    // A manager can be started again after a shutdown, and in another role: a pure server is
    // neither client nor host, and does not count as a connected client.
    ASSERT_TRUE(host.StartServer());
    EXPECT_EQ(RolesOf(host), (Roles{true, true, false, false, false, 0}));
}

TEST(Connections, DisconnectReportsOnTheHostAndOnEachClient) {
    NetWorld w({.clients = 3});
    // Built before StartHost because the host also reports its own id 0; a later subscription
    // would miss the first entry of {0, 1, 2, 3}.
    Reports host(w.host().nm()), c1(w.client(1).nm()), c2(w.client(2).nm()), c3(w.client(3).nm());
    ASSERT_TRUE(w.StartHost());
    ASSERT_TRUE(w.JoinAll());
    EXPECT_EQ(host.connected, (Ids{0, 1, 2, 3}));
    EXPECT_EQ(c2.connected, (Ids{2}));

    // A client that leaves: the host reports its id, the client its own, once each.
    w.client(2).nm().Shutdown();
    w.Step(0.2);
    EXPECT_EQ(host.disconnected, (Ids{2}));
    EXPECT_EQ(c2.disconnected, (Ids{2}));
    EXPECT_TRUE(c1.disconnected.empty()) << "a client hears only of its own connection";

    // The host that shuts down: each client reports its own id; the host reports nothing more.
    w.host().nm().Shutdown();
    w.Step(0.2);
    EXPECT_EQ(c1.disconnected, (Ids{1}));
    EXPECT_EQ(c3.disconnected, (Ids{3}));
    // Still only the 2 from earlier: shutting down adds neither the host's own 0 nor the ids 1 and
    // 3 of the clients it drops.
    EXPECT_EQ(host.disconnected, (Ids{2}));
    EXPECT_EQ(c2.disconnected, (Ids{2}));

    // A connect that fails reports client id 0.
    ASSERT_TRUE(w.client(1).nm().StartClient());
    // StartClient succeeds although no host is listening; the failure only shows while time
    // passes.
    w.Step(0.2);
    // The 1 is from the first session. The second attempt was not approved, so it reports 0 and
    // not the id held before.
    EXPECT_EQ(c1.disconnected, (Ids{1, 0}));
    EXPECT_FALSE(w.client(1).nm().IsListening());
    EXPECT_TRUE(w.client(1).log->Contains(LogLevel::Error, "Failed to connect to the host"));
}

TEST(Connections, AClientOfAnotherBuildIsRefusedAndReportsZero) {
    NetWorld w({.clients = 1, .protocolExtra = "Drone"});
    Reports host(w.host().nm()), c1(w.client(1).nm());
    ASSERT_TRUE(w.StartHost());
    ASSERT_TRUE(w.client(1).nm().StartClient());
    w.Step(0.5);
    EXPECT_EQ(c1.disconnected, (Ids{0}));
    EXPECT_TRUE(c1.connected.empty());
    // The 0 is the host's own connection; the refused client adds nothing to either list.
    EXPECT_EQ(host.connected, (Ids{0}));
    EXPECT_TRUE(host.disconnected.empty()) << "it never was a connected client";
    EXPECT_TRUE(w.host().log->Contains(LogLevel::Error, "Refused a connection: protocol mismatch"));
    EXPECT_TRUE(w.client(1).log->Contains(LogLevel::Error, "protocol mismatch"));
}

// Probe with one more call: the same templates, another call table.
class ProbeWithAnotherCall final : public Probe {
public:
    // The base registers first, so this table is Probe's plus one entry. The body is empty because
    // the test needs the entry to exist, not to run.
    void RegisterRemoteCalls() override {
        Probe::RegisterRemoteCalls();
        RegisterClientRpc("FlashClientRpc", 77, [](float) {});
    }
};

TEST(Connections, BuildsWhoseCallTablesDifferRefuseEachOtherAtTheHandshake) {
    // Only client 1 gets the changed class. Client 2 keeps the host's classes, and its join at the
    // end shows that one refusal does not block later clients.
    NetWorld w({.clients = 2, .c1Classes = [](NetworkManager& nm) { nm.AddNetworkClass<ProbeWithAnotherCall>(); }});
    Reports host(w.host().nm()), c1(w.client(1).nm());
    ASSERT_TRUE(w.StartHost());
    ASSERT_TRUE(w.client(1).nm().StartClient());
    w.Step(0.5);
    EXPECT_EQ(c1.disconnected, (Ids{0}));
    EXPECT_EQ(host.connected, (Ids{0}));
    EXPECT_TRUE(w.host().log->Contains(
        LogLevel::Error,
        "Refused a connection: protocol mismatch (the client's build has other network templates, classes, "
        "variables or calls)"));
    EXPECT_TRUE(w.client(1).log->Contains(LogLevel::Error, "Failed to connect to the host: remote closed (protocol "
                                                           "mismatch): the host's build has other network"));
    // A client of the host's own build still joins.
    EXPECT_TRUE(w.Join(2));
}

TEST(Connections, AProbeSpawnedWithoutBeingDeclaredWarnsOnce) {
    NetWorld w({.clients = 0});
    ASSERT_TRUE(w.StartHost());
    // Swaps the declared classes for one unrelated entry after the host has started, so Probe is
    // undeclared by the time the two Barriers spawn.
    w.host().nm().networkClasses.clear();
    w.host().nm().AddNetworkClass(NetworkClassTable{.typeName = "Other"});
    SpawnFromTemplate(w.host(), "Barrier");
    SpawnFromTemplate(w.host(), "Barrier");
    // Two spawns give one warning, so it is not repeated for each object.
    EXPECT_EQ(w.host().log->Count(LogLevel::Warning, "Probe is not among the NetworkManager's network classes"), 1);
}

TEST_F(Joined, ShutdownDeliversWhatWasQueuedBeforeTheGoodbye) {
    Probe& referee = SpawnFromTemplate(w.host(), "Barrier");
    w.Step(0.1);
    std::vector<std::string> order;
    w.client(1).nm().OnClientDisconnectCallback.Connect([&](std::uint64_t) { order.push_back("disconnected"); });
    // The host's last frame: a value, a call and the shutdown, all before anything is flushed.
    referee.flag.SetValue(true);
    referee.EchoClientRpc({9, 9, 9}, 0, 0);
    w.host().nm().Shutdown();
    // A client's last words reach the host too.
    Reports hostReports(w.host().nm());
    w.Step(0.2);
    const Journal& j = w.client(1).journal();
    const int flag = j.IndexOf("Barrier(Clone): flag 0->1");
    const int echo = j.IndexOf("Barrier(Clone): echo 9,9,9 0 0");
    const int despawn = j.IndexOf("Barrier(Clone): despawn");
    // This guards the comparisons below: if the flag line were missing and its index negative, a
    // later line could pass as "after" it. With flag at 0 or more, echo > flag also proves that
    // the echo was found.
    ASSERT_GE(flag, 0);
    ASSERT_GT(echo, flag);
    EXPECT_GT(despawn, echo) << "the objects go when the connection does, after the last messages";
    EXPECT_EQ(order, (std::vector<std::string>{"disconnected"}));
}

TEST_F(Joined, AClientsLastWordsReachTheHostBeforeItLeaves) {
    Probe& mine = PlayerProbe(w.client(1), 1);
    Reports host(w.host().nm());
    mine.count.SetValue(4);
    mine.AnyoneServerRpc(1);
    // There is no Step after the value and the call, so both are still waiting to go out when the
    // shutdown begins.
    w.client(1).nm().Shutdown();
    w.Step(0.2);
    EXPECT_EQ(w.host().journal().Count("Tank(Clone): count 0->4"), 1);
    EXPECT_EQ(w.host().journal().Count("Tank(Clone): anyone 1 from 1"), 1);
    EXPECT_EQ(host.disconnected, (Ids{1}));
}

TEST_F(Joined, MalformedMessagesAreDroppedAndAPeerThatKeepsSendingThemIsCutOff) {
    Reports host(w.host().nm()), c1(w.client(1).nm());
    const std::vector<std::uint8_t> junk{0xFF, 0x01};
    w.Inject(w.client(1), junk);
    // The object and the call exist, but the three payload bytes do not fit the call's argument.
    // Together with the junk this makes the two errors counted below.
    w.Inject(w.client(1), Packet(RemoteCall{PlayerProbe(w.host(), 0).NetworkObjectId(), 0, Probe::kAnyone, {1, 2, 3}}));
    w.Step(0.1);
    EXPECT_EQ(w.host().log->Count(LogLevel::Error, "Dropped a malformed message from client 1"), 2);
    EXPECT_TRUE(w.client(1).nm().IsConnectedClient()) << "two bad packets are forgiven";

    // The host's traffic is checked the same way on a client.
    w.InjectFromHost(2, Packet(TimeSyncPing{1.0}));
    w.Step(0.1);
    EXPECT_TRUE(w.client(2).log->Contains(LogLevel::Error, "Dropped a malformed message from the host"));

    // The limit is pinned only loosely: two bad messages are tolerated, and ten more get the
    // client cut off.
    for (int i = 0; i < 10; ++i) w.Inject(w.client(1), junk);
    w.Step(0.2);
    EXPECT_EQ(host.disconnected, (Ids{1}));
    EXPECT_EQ(c1.disconnected, (Ids{1}));
    EXPECT_TRUE(w.host().log->Contains(LogLevel::Error, "Disconnecting client 1: it keeps sending malformed messages"));
    EXPECT_TRUE(w.client(1).log->Contains(LogLevel::Error, "malformed traffic"));
    // Client 2 dropped a bad message itself, yet one such message does not end its connection.
    EXPECT_TRUE(w.client(2).nm().IsConnectedClient());
}

// A networked behaviour destroyed on one peer while its object stays spawned there: what the
// other peers send it meanwhile (they cannot know) is dropped, not counted as malformed traffic.
TEST(Connections, TrafficForABehaviourDestroyedOnTheReceiverIsNoStrike) {
    struct Case {
        const char* name;
        // Used as an index into w.peers(), so it relies on the host being first there and client 1
        // second.
        int receiver;  // the peer that destroys the behaviour: 0 the host, 1 client 1
        std::function<Component&(NetWorld&)> behaviour;
        // The value cases use the round number to make a real change each time: count goes 1, 2, 3
        // and flag goes true, false, true, so there is something to send in each round.
        std::function<void(NetWorld&, int)> send;  // round i of the traffic towards the receiver
    };
    // The behaviour lambdas spell out Component& because a deduced return type would be a Probe by
    // value, and the test has to destroy the object in the scene.
    const Case cases[] = {
        {"server calls", 0, [](NetWorld& w) -> Component& { return PlayerProbe(w.host(), 1); },
         [](NetWorld& w, int) { PlayerProbe(w.client(1), 1).AnyoneServerRpc(1); }},
        {"owner-written values", 0, [](NetWorld& w) -> Component& { return PlayerProbe(w.host(), 1); },
         [](NetWorld& w, int i) { PlayerProbe(w.client(1), 1).count.SetValue(i + 1); }},
        {"transform samples", 0,
         [](NetWorld& w) -> Component& {
             // Here the NetworkTransform goes and the Probe on the same object stays.
             return *PlayerProbe(w.host(), 1).gameObject().GetComponent<NetworkTransform>();
         },
         [](NetWorld& w, int i) {
             PlayerProbe(w.client(1), 1).transform().SetLocalPosition({static_cast<float>(i), 0, 0});
         }},
        {"client calls", 1, [](NetWorld& w) -> Component& { return PlayerProbe(w.client(1), 0); },
         [](NetWorld& w, int) { PlayerProbe(w.host(), 0).EchoClientRpc({}, 0, 0); }},
        {"server-written values", 1, [](NetWorld& w) -> Component& { return PlayerProbe(w.client(1), 0); },
         [](NetWorld& w, int i) { PlayerProbe(w.host(), 0).flag.SetValue(i % 2 == 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh world, so bad messages counted in one case cannot add up with
        // those of the next.
        NetWorld w({.clients = 1});
        Reports host(w.host().nm()), c1(w.client(1).nm());
        ASSERT_TRUE(w.StartHost());
        ASSERT_TRUE(w.JoinAll());
        w.Step(0.1);
        Peer& receiver = w.peers()[static_cast<std::size_t>(c.receiver)];
        receiver.app->Destroy(c.behaviour(w));
        w.Step(0.1);
        // Fifteen rounds are more than the twelve bad messages that get a client cut off in the
        // malformed-message test, so traffic wrongly counted as malformed would show as a
        // disconnect. The loop stops early then, and the checks below report it.
        for (int i = 0; i < 15 && w.client(1).nm().IsConnectedClient(); ++i) {
            c.send(w, i);
            w.Step(0.1);
        }
        EXPECT_TRUE(w.client(1).nm().IsConnectedClient());
        EXPECT_TRUE(host.disconnected.empty());
        EXPECT_TRUE(c1.disconnected.empty());
        for (auto& p : w.peers()) EXPECT_EQ(p.log->Count(LogLevel::Error, ""), 0) << p.app->config().name;
    }
}

TEST_F(Joined, AHostWhoseTransportStopsShutsDownAndItsClientsAreTold) {
    Reports c1(w.client(1).nm());
    // Stops the transport underneath the manager, whose own Shutdown is not called; the manager
    // has to notice during the next Step.
    w.TransportOf(w.host()).Shutdown();  // as a relay transport does when its bind is refused
    w.Step(0.1);
    EXPECT_FALSE(w.host().nm().IsListening());
    EXPECT_TRUE(w.host().log->Contains(LogLevel::Error, "The transport stopped"));
    EXPECT_EQ(c1.disconnected, (Ids{1}));
}

TEST(Connections, TheSingletonIsTheManagerOfTheAppThatRuns) {
    NetWorld w({.clients = 1});
    std::vector<bool> same;
    for (auto& p : w.peers()) {
        NetworkManager* mine = &p.nm();
        // mine is captured by value because it is a new local on each pass and is gone when the
        // callback runs; same outlives the loop and is shared by reference.
        mine->OnClientConnectedCallback.Connect([&same, mine](std::uint64_t) { same.push_back(NetworkManager::Singleton() == mine); });
    }
    ASSERT_TRUE(w.StartHost());
    ASSERT_TRUE(w.JoinAll());
    EXPECT_EQ(same, (std::vector<bool>{true, true, true})) << "host for 0, host for 1, client for 1";
    EXPECT_EQ(NetworkManager::Singleton(), nullptr) << "no App runs between frames";
    // While this scope lives, client 1's App counts as the running one, so the singleton resolves
    // to its manager.
    App::Scope scope(*w.client(1).app);
    EXPECT_EQ(NetworkManager::Singleton(), &w.client(1).nm());
}

TEST(Connections, APeerThatNeverCompletesTheHandshakeIsClosed) {
    NetWorld w({.clients = 0});
    ASSERT_TRUE(w.StartHost());
    // A bare transport with no NetworkManager behind it: it connects, but nothing answers the
    // handshake.
    LoopbackTransport mute(w.sharedHub(), LoopbackConfig{.address = "host"});
    ASSERT_TRUE(mute.StartClient());
    // 12 * 60 steps of 1/60 s make 12 seconds, so the host's handshake limit has to run out within
    // that time.
    for (int i = 0; i < 12 * 60; ++i) {
        w.Step(1.0 / 60);
        // The world does not step this transport, so the test updates it by hand on the host's
        // clock.
        mute.Update(w.host().app->time.realtimeSinceStartup);
        // Takes what has arrived and throws it away, which keeps the peer mute.
        while (mute.Poll()) {
        }
    }
    EXPECT_EQ(mute.State(), TransportState::Stopped);
    EXPECT_TRUE(w.host().log->Contains(LogLevel::Warning, "did not finish its handshake in time"));
}

}  // namespace
}  // namespace ta::net::test
