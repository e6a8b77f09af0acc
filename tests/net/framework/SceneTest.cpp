/*
 * These tests run a host and its clients through network scene loads, then compare the peers with
 * one another. A NetWorld steps all peers together. The probes on the networked objects write each
 * spawn, value change, call and despawn into their peer's journal, so a test can check the order
 * of events as well as the final state. The first test runs once on a perfect link and once on a
 * lossy one.
 */
#include <gtest/gtest.h>

#include "tests/net/support/Joined.h"

namespace ta::net::test {
namespace {

struct Link {
    const char* name;
    NetworkSimulatorConfig simulator;
};

// GoogleTest finds this by argument-dependent lookup and prints the link's name in its output
// instead of the raw bytes of the struct.
void PrintTo(const Link& l, std::ostream* os) { *os << l.name; }

struct NetworkSceneLoad : ::testing::TestWithParam<Link> {};

// Placed objects must be spawned before their first frame on every peer, also when the packets
// after the scene load come late (a lossy link delays the reliable channel, in order).
TEST_P(NetworkSceneLoad, EveryClientAndALateJoinerFollowWithThePlacedObjectsSpawnedBeforeTheyStart) {
    std::cout << "simulator seed " << GetParam().simulator.seed << "\n";
    NetWorld w({.clients = 3, .simulator = GetParam().simulator});
    ASSERT_TRUE(w.StartHost());
    ASSERT_TRUE(w.Join(1));
    ASSERT_TRUE(w.Join(2));
    Probe& barrier = SpawnFromTemplate(w.host(), "Barrier");
    EXPECT_EQ(w.host().nm().SceneManager().LoadScene("Arena"), SceneLoadResult::Started);
    // Client 3 has not joined yet, so the wait covers only the host and clients 1 and 2.
    ASSERT_TRUE(w.StepUntil([&] {
        for (int i = 0; i <= 2; ++i)
            if (!w.peers()[static_cast<std::size_t>(i)].ProbeNamed("Scoreboard")) return false;
        return true;
    }));
    w.Step(0.2);
    Probe& referee = *w.host().ProbeNamed("Referee");
    // The flag changes only after the scene is up on the first peers. Client 3 must therefore
    // receive the new value together with the spawn, not as a later change.
    referee.flag.SetValue(true);
    w.Step(0.5);

    ASSERT_TRUE(w.Join(3));
    ASSERT_TRUE(w.StepUntil([&] { return w.client(3).ProbeNamed("Scoreboard") != nullptr; }));
    w.Step(0.5);
    for (auto& p : w.peers()) {
        SCOPED_TRACE(p.app->config().name);
        EXPECT_EQ(p.app->activeSceneName(), "Arena");
        EXPECT_NE(p.app->Find("Floor"), nullptr);
        Probe* r = p.ProbeNamed("Referee");
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->NetworkObjectId(), referee.NetworkObjectId());
        EXPECT_TRUE(r->flag.Value());
        // A count of exactly one rules out both a second start and a start that ran before the
        // spawn.
        EXPECT_EQ(p.journal().Count("Referee: start spawned=1"), 1);
        EXPECT_EQ(p.journal().Count("Scoreboard: start spawned=1"), 1);
        EXPECT_NE(p.ProbeWithId(barrier.NetworkObjectId()), nullptr) << "not tied to the scene";
        EXPECT_EQ(p.nm().ConnectedClientsIds().size(), 4u);
    }
    // The spawn line holds the values seen by the spawn hook, so flag=1 shows that the state was
    // in place before the hook ran.
    EXPECT_EQ(w.client(3).journal().Count("Referee: spawn owner=0 flag=1 count=0 label= secret=0"), 1);

    // The next network load replaces the placed objects and keeps the rest.
    EXPECT_EQ(w.host().nm().SceneManager().LoadScene("Arena2"), SceneLoadResult::Started);
    // Arena has a Referee too, so finding one proves nothing until the active scene's name has
    // changed as well.
    ASSERT_TRUE(w.StepUntil([&] {
        for (auto& p : w.peers())
            if (p.app->activeSceneName() != "Arena2" || !p.ProbeNamed("Referee")) return false;
        return true;
    }));
    w.Step(0.5);
    for (auto& p : w.peers()) {
        SCOPED_TRACE(p.app->config().name);
        EXPECT_EQ(p.app->Find("Scoreboard"), nullptr);
        EXPECT_FALSE(p.ProbeNamed("Referee")->flag.Value()) << "a new Referee";
        EXPECT_NE(p.ProbeWithId(barrier.NetworkObjectId()), nullptr);
        EXPECT_EQ(p.app->FindObjectsOfType<NetworkTransform>(true).size(), 8u) << "four tanks, hull and turret";
        EXPECT_EQ(p.log->Count(LogLevel::Error, ""), 0);
    }
}

// Latency and jitter are in seconds, and loss is a fraction, so 0.3 drops about three packets in
// ten. The seed is fixed to make a failure repeatable.
NetworkSimulatorConfig Lossy() {
    NetworkSimulatorConfig c;
    c.latency = 0.05;
    c.jitter = 0.02;
    c.loss = 0.3;
    c.seed = 20240611;
    return c;
}

// The link's name becomes the suffix of the test's name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Links, NetworkSceneLoad, ::testing::Values(Link{"perfect", {}}, Link{"lossy", Lossy()}),
                         [](const auto& info) { return std::string(info.param.name); });

// The host's last frame may be the one of a network scene load: what it sent before its goodbye
// still runs on every client once the load it waits for is in, and then the session ends.
TEST_F(Joined, AHostThatShutsDownRightAfterANetworkLoadStillDeliversItsLastMessages) {
    // The value change, the call and the shutdown all happen inside the host's load event, in the
    // order that the clients' journals must show below. Other scenes are skipped because the
    // Referee is dereferenced without a check.
    w.host().app->sceneLoaded.Connect([this](Scene& scene, LoadSceneMode) {
        if (scene.name() != "Arena") return;
        Probe& referee = *w.host().ProbeNamed("Referee");
        referee.flag.SetValue(true);
        referee.EchoClientRpc({5, 5, 5}, 0, 0);
        w.host().nm().Shutdown();
    });
    // Indexed by client number, so slot 0 stays unused.
    std::vector<std::uint64_t> gone[3];
    for (int i = 1; i <= 2; ++i) {
        w.client(i).nm().OnClientDisconnectCallback.Connect(
            [&gone, i](std::uint64_t id) { gone[i].push_back(id); });
    }
    ASSERT_EQ(w.host().nm().SceneManager().LoadScene("Arena"), SceneLoadResult::Started);
    w.Step(0.3);
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE("client " + std::to_string(i));
        const Journal& j = w.client(i).journal();
        const int spawn = j.IndexOf("Referee: spawn owner=0 flag=0 count=0 label= secret=0");
        const int flag = j.IndexOf("Referee: flag 0->1");
        const int echo = j.IndexOf("Referee: echo 5,5,5 0 0");
        const int despawn = j.IndexOf("Referee: despawn");
        // Only the first index needs a check against 0. Each later one must exceed the one before
        // it, so a negative index fails there too.
        ASSERT_GE(spawn, 0);
        EXPECT_GT(flag, spawn);
        EXPECT_GT(echo, flag);
        EXPECT_GT(despawn, echo);
        // Each client must hear of exactly one disconnect, and the id must be its own.
        EXPECT_EQ(gone[i], (std::vector<std::uint64_t>{static_cast<std::uint64_t>(i)}));
        EXPECT_FALSE(w.client(i).nm().IsListening());
    }
}

TEST_F(Joined, OnlyTheHostLoadsScenesForEveryoneAndOnlyRegisteredOnesInSingleMode) {
    EXPECT_EQ(w.client(1).nm().SceneManager().LoadScene("Arena"), SceneLoadResult::NotServer);
    EXPECT_EQ(w.host().nm().SceneManager().LoadScene("Nowhere"), SceneLoadResult::UnknownScene);
    EXPECT_EQ(w.host().nm().SceneManager().LoadScene("Arena", LoadSceneMode::Additive),
              SceneLoadResult::UnsupportedMode);
    // Gives a load that was wrongly started time to reach the clients before the scene names are
    // compared.
    w.Step(0.2);
    for (auto& p : w.peers()) EXPECT_EQ(p.app->activeSceneName(), "Lobby");
    EXPECT_TRUE(w.client(1).log->Contains(LogLevel::Error, "Cannot load the scene Arena over the network"));
}

}  // namespace
}  // namespace ta::net::test
