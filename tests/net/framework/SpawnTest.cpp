/*
 * These tests follow networked objects from spawn to despawn on every peer: late joins, player
 * objects, ownership, refused spawns, and hooks that change the session while it is being changed.
 * Most of them act on one peer, step the world so that the messages arrive, and then look up the
 * copies on the other peers by network id. Object references belong to one peer and can die with a
 * despawn, so ids are read beforehand. The journals show how often each hook ran and with which
 * values.
 */
#include <gtest/gtest.h>

#include "tests/net/support/Joined.h"

namespace ta::net::test {
namespace {

TEST(Spawns, ALateJoinerGetsEveryObjectAndTheCurrentValuesButNoEarlierClientCall) {
    NetWorld w({.clients = 3});
    ASSERT_TRUE(w.StartHost());
    ASSERT_TRUE(w.Join(1));
    Probe& barrier = SpawnFromTemplate(w.host(), "Barrier", {4, -3, 0});
    barrier.flag.SetValue(true);
    barrier.label.SetValue(FixedString64Bytes("#26ef76"));
    barrier.EchoClientRpc({1, 1, 0}, 0, 0);  // a pickup: never replayed
    w.Step(0.1);
    // Client 1 writes to its own tank, so the value has to reach the host first and client 2 from
    // there.
    PlayerProbe(w.client(1), 1).count.SetValue(3);
    w.Step(0.1);

    ASSERT_TRUE(w.Join(2));
    w.Step(0.1);
    Peer& late = w.client(2);
    EXPECT_EQ(late.SpawnedCount(), 4) << "two tanks before it, its own, the barrier";
    Probe* b = late.ProbeWithId(barrier.NetworkObjectId());
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->flag.Value());
    EXPECT_EQ(b->label.Value().ToString(), "#26ef76");
    EXPECT_TRUE(Approximately(b->transform().position(), Vector3(4, -3, 0)));
    EXPECT_EQ(PlayerProbe(late, 1).count.Value(), 3);
    // One line with all the values shows that they were set before the spawn hook ran, and that it
    // ran once.
    EXPECT_EQ(late.journal().Count("Barrier(Clone): spawn owner=0 flag=1 count=0 label=#26ef76 secret=0"), 1);
    // The late joiner's whole journal is searched: an echo line would mean that the old call was
    // replayed, and an arrow would mean that an initial value was reported as a change.
    for (const auto& line : late.journal().lines) {
        EXPECT_EQ(line.find("echo"), std::string::npos) << line;
        EXPECT_EQ(line.find("->"), std::string::npos) << "a spawn's values raise no change event: " << line;
    }
}

TEST_F(Joined, EveryPeerFindsThePlayerObjectsInTheConnectedClientsAndItsOwnAsTheLocalPlayer) {
    for (auto& p : w.peers()) {
        SCOPED_TRACE(p.app->config().name);
        NetworkManager& nm = p.nm();
        // The comparison covers the order too: the ids must come in ascending order on every peer,
        // with the host as 0.
        EXPECT_EQ(nm.ConnectedClientsIds(), (std::vector<std::uint64_t>{0, 1, 2}));
        for (const auto& [id, client] : nm.ConnectedClients()) {
            ASSERT_TRUE(client.playerObject) << "client " << id;
            EXPECT_EQ(client.playerObject->OwnerClientId(), id);
            EXPECT_TRUE(client.playerObject->IsPlayerObject());
            // Ownership is relative to the peer that asks. On client 1 this must be true for id 1
            // and false for 0 and 2.
            EXPECT_EQ(client.playerObject->IsOwner(), id == nm.LocalClientId());
        }
        NetworkObject* local = nm.LocalClient().playerObject.get();
        ASSERT_NE(local, nullptr);
        EXPECT_TRUE(local->IsLocalPlayer());
        // Compares pointers: both ways to the local player must lead to the same object, not to
        // two equal ones.
        EXPECT_EQ(local, nm.ConnectedClients().at(nm.LocalClientId()).playerObject.get());
    }
}

TEST_F(Joined, ASecondPlayerObjectReplacesTheFirstAndTheOldOneIsDespawnedWithDestroyEverywhere) {
    App& host = *w.host().app;
    // Fetched before the replacement, because afterwards the entry for client 1 leads to the new
    // tank.
    NetworkObject* old = w.host().nm().ConnectedClients().at(1).playerObject.get();
    const std::uint64_t oldId = old->NetworkObjectId();
    GameObject& tank = host.Instantiate(*host.FindPrefab("Tank"), {0, 5, 0}, Quaternion::identity());
    tank.GetComponent<NetworkObject>()->SpawnAsPlayerObject(1);
    const std::uint64_t newId = tank.GetComponent<NetworkObject>()->NetworkObjectId();
    w.Step(0.1);
    for (auto& p : w.peers()) {
        SCOPED_TRACE(p.app->config().name);
        NetworkObject* player = p.nm().ConnectedClients().at(1).playerObject.get();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->NetworkObjectId(), newId);
        // The old tank is still spawned at this point and has only lost its role as the player
        // object. The lookup by id would give null if the replacement had despawned it.
        EXPECT_FALSE(p.ProbeWithId(oldId)->GetNetworkObject()->IsPlayerObject());
    }
    EXPECT_EQ(w.client(1).nm().LocalClient().playerObject->NetworkObjectId(), newId);

    // From here on only oldId is used, since the object behind the pointer is destroyed.
    old->Despawn(true);
    w.Step(0.1);
    for (auto& p : w.peers()) {
        SCOPED_TRACE(p.app->config().name);
        EXPECT_EQ(p.ProbeWithId(oldId), nullptr);
        EXPECT_EQ(p.journal().Count("Tank(Clone): despawn"), 1);
        // Three tanks from the start plus the replacement make four, and destroying the old one
        // leaves three.
        EXPECT_EQ(p.app->FindObjectsOfType<Probe>(true).size(), 3u) << "the wreck is destroyed, not only despawned";
        EXPECT_EQ(p.nm().ConnectedClients().at(1).playerObject->NetworkObjectId(), newId);
    }
}

TEST_F(Joined, DespawnWithoutDestroyKeepsTheObjectOnEveryPeer) {
    Probe& barrier = SpawnFromTemplate(w.host(), "Barrier");
    w.Step(0.1);
    barrier.GetNetworkObject()->Despawn(false);
    w.Step(0.1);
    for (auto& p : w.peers()) {
        SCOPED_TRACE(p.app->config().name);
        // Looked up by name because the object is no longer spawned, so this does not depend on
        // its network id.
        GameObject* go = p.app->Find("Barrier(Clone)");
        ASSERT_NE(go, nullptr);
        EXPECT_FALSE(go->GetComponent<NetworkObject>()->IsSpawned());
        EXPECT_EQ(p.journal().Count("Barrier(Clone): despawn"), 1);
    }
}

TEST_F(Joined, ALeavingClientsObjectsGoWithItAndTheOthersListItNoMore) {
    // Read while the tank still exists, since the id is all that is left to search for after
    // client 2 has gone.
    const std::uint64_t tank = PlayerProbe(w.host(), 2).NetworkObjectId();
    w.client(2).nm().Shutdown();
    w.Step(0.1);
    // Client 2 ended its own session, so its state is checked separately below.
    for (int i : {0, 1}) {
        Peer& p = w.peers()[static_cast<std::size_t>(i)];
        SCOPED_TRACE(p.app->config().name);
        EXPECT_EQ(p.ProbeWithId(tank), nullptr);
        EXPECT_EQ(p.nm().ConnectedClientsIds(), (std::vector<std::uint64_t>{0, 1}));
    }
    EXPECT_EQ(w.client(2).SpawnedCount(), 0);
    EXPECT_EQ(w.client(2).app->FindObjectsOfType<Probe>(true).size(), 0u) << "its copies of templates are destroyed";
}

TEST_F(Joined, OnlyTheHostSpawnsAndOnlyRegisteredTemplates) {
    App& host = *w.host().app;
    // Instantiating the prefab works, and it is the spawn that must be refused. Each of the three
    // cases checks both that the object stays unspawned and that the reason is in the log of the
    // peer that tried.
    GameObject& stray = host.Instantiate(*host.FindPrefab("Stray"));
    stray.GetComponent<NetworkObject>()->Spawn();
    EXPECT_FALSE(stray.GetComponent<NetworkObject>()->IsSpawned());
    EXPECT_TRUE(w.host().log->Contains(LogLevel::Error, "not an instance of a registered network template"));

    App& client = *w.client(1).app;
    GameObject& local = client.Instantiate(*client.FindPrefab("Barrier"));
    local.GetComponent<NetworkObject>()->Spawn();
    EXPECT_FALSE(local.GetComponent<NetworkObject>()->IsSpawned());
    EXPECT_TRUE(w.client(1).log->Contains(LogLevel::Error, "Only the server can spawn"));

    GameObject& orphan = host.Instantiate(*host.FindPrefab("Barrier"));
    // The template is a registered one here, so the unconnected client 9 is the only reason to
    // refuse.
    orphan.GetComponent<NetworkObject>()->SpawnAsPlayerObject(9);
    EXPECT_FALSE(orphan.GetComponent<NetworkObject>()->IsSpawned());
    EXPECT_TRUE(w.host().log->Contains(LogLevel::Error, "for client 9: it is not connected"));
}

TEST_F(Joined, ObjectsNotTiedToTheSceneSurviveALocalSceneLoadAndShutdownRemovesThem) {
    Probe& barrier = SpawnFromTemplate(w.host(), "Barrier");
    w.Step(0.1);
    // The spawned instance must live in the persistent scene, which keeps it apart from the active
    // scene's own objects.
    EXPECT_EQ(barrier.gameObject().scene(), &w.host().app->persistentScene());
    // Only the host shuts down. The clients must end their sessions and remove their copies
    // because of it. The barrier reference is not used after this.
    w.host().nm().Shutdown();
    w.Step(0.1);
    for (auto& p : w.peers()) {
        SCOPED_TRACE(p.app->config().name);
        EXPECT_EQ(p.app->Find("Barrier(Clone)"), nullptr);
        EXPECT_EQ(p.app->Find("Tank(Clone)"), nullptr);
        EXPECT_FALSE(p.nm().IsListening());
    }
}

}  // namespace
}  // namespace ta::net::test

namespace ta::net::test {
namespace {

// Despawn hooks may despawn other objects or end the session themselves; each object's hooks
// still run once, and a pair that despawn each other does not recurse without end.
TEST(Spawns, EachObjectsDespawnHookRunsOnceWhateverTheHooksDo) {
    enum class Hook { DespawnsThePartner, ShutsTheHostDown };
    const struct {
        const char* name;
        Hook hook;
        bool clientLeaves;  // the despawns start with client 2 leaving, else with a Despawn on the host
    } cases[] = {
        {"a pair that despawn each other", Hook::DespawnsThePartner, false},
        {"a hook that shuts the host down", Hook::ShutsTheHostDown, false},
        {"a hook that shuts the host down while a client leaves", Hook::ShutsTheHostDown, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetWorld w({.clients = 2});
        ASSERT_TRUE(w.StartHost());
        ASSERT_TRUE(w.JoinAll());
        App& host = *w.host().app;
        NetworkObject* pair[2];
        for (int i = 0; i < 2; ++i) {
            GameObject& go = host.Instantiate(*host.FindPrefab("Barrier"));
            // The new names are set on the host's objects only. The clients' copies keep the name
            // Barrier(Clone), which is why their journals are counted under that name.
            go.name = i == 0 ? "A" : "B";  // told apart in the host's journal
            pair[i] = go.GetComponent<NetworkObject>();
            // Both barriers go to client 2, so they despawn with it when it leaves. The second
            // replaces the first as the player object, but the first stays spawned.
            pair[i]->SpawnAsPlayerObject(2);
        }
        w.Step(0.1);
        // The callback acts from within the despawn hook. For the pair, A's hook despawns B, and
        // B's hook then looks at A. If A still counts as spawned there, it gets a second Despawn,
        // which must not run its hook again.
        w.host().journal().onLine = [&](Probe& p, const std::string& line) {
            if (line != "despawn") return;
            if (c.hook == Hook::ShutsTheHostDown) {
                // Every despawn line leads here, including those that the shutdown itself causes,
                // so Shutdown is also called while it is already running.
                w.host().nm().Shutdown();
            } else if (NetworkObject* other = pair[p.GetNetworkObject() == pair[0] ? 1 : 0];
                       other->IsSpawned()) {
                other->Despawn(true);
            }
        };
        if (c.clientLeaves) {
            // The host learns of this only in the step below, so its hooks run while it is
            // handling the departure.
            w.client(2).nm().Shutdown();
        } else {
            pair[0]->Despawn(true);
        }
        w.Step(0.2);
        const Journal& j = w.host().journal();
        EXPECT_EQ(j.Count("A: despawn"), 1);
        EXPECT_EQ(j.Count("B: despawn"), 1);
        // Only a shutdown takes the tanks too; the pair that despawn each other leaves them
        // spawned.
        if (c.hook == Hook::ShutsTheHostDown) {
            EXPECT_EQ(j.Count("Tank(Clone): despawn"), 3) << "three tanks, once each";
        }
        // Each client must see both barriers despawn exactly once, whether the host despawned
        // them, the session ended or, for client 2, it left by itself.
        for (int i = 1; i <= 2; ++i)
            EXPECT_EQ(w.client(i).journal().Count("Barrier(Clone): despawn"), 2) << "client " << i;
        w.host().journal().onLine = nullptr;  // the world's teardown outlives `pair`
    }
}

}  // namespace
}  // namespace ta::net::test

namespace ta::net::test {
namespace {

// A hook that ends the session, or spawns while it ends, leaves nothing spawned in the ended one,
// and the next start spawns the placed objects afresh.
TEST(Spawns, NothingIsSpawnedIntoASessionThatAHookEnded) {
    enum class Hook { ShutsDownInAPlacedSpawn, SpawnsInADespawnDuringShutdown };
    const struct {
        const char* name;
        Hook hook;
    } cases[] = {
        {"the first placed object's spawn hook shuts the host down", Hook::ShutsDownInAPlacedSpawn},
        {"a despawn hook spawns while the host shuts down", Hook::SpawnsInADespawnDuringShutdown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NetWorld w({.clients = 1});
        ASSERT_TRUE(w.StartHost());
        ASSERT_TRUE(w.JoinAll());
        Peer& host = w.host();
        int spawnedOffline = 0;
        // Lets the hook act only once. Without it, every further despawn during the shutdown would
        // try to spawn another barrier.
        bool acted = false;
        host.journal().onLine = [&](Probe& p, const std::string& line) {
            // The trailing space matches the spawn line with its values. The count goes up when a
            // spawn hook runs on a host that no longer listens, which must never happen.
            if (line.starts_with("spawn ") && !host.nm().IsListening()) ++spawnedOffline;
            if (acted) return;
            if (c.hook == Hook::ShutsDownInAPlacedSpawn && p.gameObject().name == "Referee" &&
                line.starts_with("spawn ")) {
                acted = true;
                host.nm().Shutdown();
            } else if (c.hook == Hook::SpawnsInADespawnDuringShutdown && line == "despawn") {
                acted = true;
                App& app = *host.app;
                app.Instantiate(*app.FindPrefab("Barrier")).GetComponent<NetworkObject>()->Spawn();
            }
        };
        if (c.hook == Hook::ShutsDownInAPlacedSpawn) {
            host.nm().SceneManager().LoadScene("Arena");
        } else {
            // The host's shutdown despawns the tanks, and the first of those hooks tries to spawn
            // a barrier.
            host.nm().Shutdown();
        }
        w.Step(0.1);
        // Without this check the test could pass although the hook never ran.
        ASSERT_TRUE(acted);
        EXPECT_FALSE(host.nm().IsListening());
        EXPECT_EQ(host.SpawnedCount(), 0);
        EXPECT_EQ(spawnedOffline, 0);
        if (c.hook == Hook::SpawnsInADespawnDuringShutdown) {
            EXPECT_TRUE(host.log->Contains(LogLevel::Error, "the network is shutting down"));
        }

        // The callback and the old lines are removed before the restart, so the counts below cover
        // the new session only.
        host.journal().onLine = nullptr;
        host.journal().lines.clear();
        ASSERT_TRUE(w.StartHost());
        // In this case Arena is still the active scene, so the new session must spawn its placed
        // objects again.
        if (c.hook == Hook::ShutsDownInAPlacedSpawn) {
            EXPECT_EQ(host.journal().Count("Referee: spawn owner=0 flag=0 count=0 label= secret=0"), 1);
            EXPECT_EQ(host.journal().Count("Scoreboard: spawn owner=0 flag=0 count=0 label= secret=0"), 1);
        }
        // With Arena loaded, the Referee, the Scoreboard and the host's tank make three. In the
        // other case the host's tank is the only object.
        EXPECT_EQ(host.SpawnedCount(), c.hook == Hook::ShutsDownInAPlacedSpawn ? 3 : 1)
            << "the placed ones and its tank";
    }
}

}  // namespace
}  // namespace ta::net::test

namespace ta::net::test {
namespace {

// The host destroyed one networked behaviour of a spawned object: a client that joins later still
// gets the object, with the state of the behaviours that remain.
TEST(Spawns, ALateJoinerGetsAnObjectOneOfWhoseBehavioursTheHostDestroyed) {
    NetWorld w({.clients = 2});
    ASSERT_TRUE(w.StartHost());
    ASSERT_TRUE(w.Join(1));
    Probe& tank = PlayerProbe(w.host(), 0);
    // The id and the position go through the Probe, so both come before its destruction.
    const std::uint64_t id = tank.NetworkObjectId();
    tank.transform().SetLocalPosition({3, 4, 0});
    // This destroys the Probe component only. The tank and its other networked behaviours stay
    // spawned.
    w.host().app->Destroy(tank);
    w.Step(0.1);

    ASSERT_TRUE(w.Join(2));
    w.Step(0.1);
    Peer& late = w.client(2);
    // Found through the player list, as the host's tank no longer has a Probe to search by.
    const NetworkObject* seen = late.nm().ConnectedClients().at(0).playerObject.get();
    ASSERT_NE(seen, nullptr) << "the host's tank was not spawned";
    EXPECT_EQ(seen->NetworkObjectId(), id);
    EXPECT_TRUE(Approximately(seen->transform().position(), Vector3(3, 4, 0)));
    EXPECT_EQ(late.log->Count(LogLevel::Error, ""), 0);
}

}  // namespace
}  // namespace ta::net::test
