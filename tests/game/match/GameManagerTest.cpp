/*
 * Runs a host and its clients in one process and checks what the host's GameManager decides: tank
 * colours, barrier layouts, pickup times and respawns. Calls are made inside a peer's Within, and
 * stepping the world then gives the messages time to arrive before the other peers are read. Many
 * results are compared on each peer, so a value that is right on the host but was not replicated
 * fails too. Values the server writes, such as kills, are set on the host, and values the owner
 * writes, such as isAlive, on the owning peer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/render/FollowCamera.h"
#include "game/Scripts/GameManager.h"
#include "game/Scripts/Player/FX.h"
#include "game/scenes/MatchEffects.h"
#include "tests/game/match/MatchWorld.h"

namespace {

using match_test::MatchWorld;
using match_test::Peer;
using match_test::WorldOptions;

// The peer must already hold a GameManager, because the search result is dereferenced unchecked.
GameManager& ManagerOf(Peer& p) { return *p.app->FindObjectOfType<GameManager>(); }
FX& FxOf(PlayerMovements& tank) { return *tank.gameObject().GetComponent<FX>(); }
// Reads the colour as peer p holds it, so asking two peers about the same client compares their
// replicated copies.
std::string ColourOf(Peer& p, std::uint64_t client) { return FxOf(*p.Tank(client)).color.Value().ToString(); }

// The index starts at 7 and falls by one per request, so seven requests use entries 7 down to 1.
// The eighth gets the first colour again and leaves the index at 6, so a round has seven colours
// although eight tanks ask.
TEST(GameManager, EightColourRequestsGiveSevenColoursInTurn) {
    MatchWorld world(WorldOptions{.clients = 7});
    ASSERT_TRUE(world.Start());
    world.Step(0.5);
    const char* expected[] = {"#26ef76",   "#e0e0e0ff", "#e91fdfff", "#ddda27ff",
                              "#3548a4",   "#ee3b32ff", "#eea21fff", "#26ef76"};
    for (int i = 0; i <= 7; ++i) {
        const std::uint64_t id = world.client(i).nm().LocalClientId();
        for (auto& p : world.peers()) EXPECT_EQ(ColourOf(p, id), expected[i]) << "client " << id << " on " << p.app->config().name;
        EXPECT_TRUE(world.host().log->Contains(ta::LogLevel::Info, std::string("[Server] Assigned color ") + expected[i] +
                                                                         " to client " + std::to_string(id)));
    }
    EXPECT_EQ(world.host().log->Count(ta::LogLevel::Info, "[Server] Assigned color"), 8);
    EXPECT_EQ(world.host().log->Count(ta::LogLevel::Info, "#25eedf"), 0);
    EXPECT_EQ(ManagerOf(world.host()).availableColorsIndex.Value(), 6);
}

TEST(GameManager, TheHostsOwnRequestRunsInsideTheCallAsClientZero) {
    MatchWorld world(WorldOptions{.clients = 1});
    ASSERT_TRUE(world.Start());
    Peer& host = world.host();
    const int index = ManagerOf(host).availableColorsIndex.Value();
    // No Step follows, so the checks below hold only if the host's call is executed before it
    // returns. With an index of 5, for example, the tank gets colors[5] and the index is left at
    // 4.
    host.Within([&] { ManagerOf(host).RequestColorServerRpc(); });
    EXPECT_EQ(ManagerOf(host).availableColorsIndex.Value(), index - 1);
    EXPECT_EQ(ColourOf(host, 0), GameManager::colors[static_cast<std::size_t>(index)]);
    EXPECT_TRUE(host.log->Contains(ta::LogLevel::Info, "to client 0"));
    EXPECT_TRUE(host.wire().CallPayloads(match::gm::RequestColorServerRpc.id).empty());  // nothing sent
}

TEST(GameManager, ARequestFromAClientWithoutATankAssignsAndLogsNothing) {
    MatchWorld world(WorldOptions{.clients = 1});
    ASSERT_TRUE(world.Start());
    Peer& host = world.host();
    // Despawned on the host, then stepped, so the request below comes from a client that is still
    // connected but owns no tank.
    host.Within([&] { host.Tank(1)->GetNetworkObject()->Despawn(true); });
    world.Step(0.2);
    // Both baselines are taken after the despawn, because the colours given out at the start have
    // already moved them.
    const int index = ManagerOf(host).availableColorsIndex.Value();
    const int logged = host.log->Count(ta::LogLevel::Info, "[Server] Assigned color");
    world.client(1).Within([&] { ManagerOf(world.client(1)).RequestColorServerRpc(); });
    world.Step(0.2);
    EXPECT_EQ(ManagerOf(host).availableColorsIndex.Value(), index);
    EXPECT_EQ(host.log->Count(ta::LogLevel::Info, "[Server] Assigned color"), logged);
}

// The barriers of one layout: centre and variant of each, made by the host's InitBarriers.
struct Layout {
    std::vector<ta::Vector3> centres;
    std::map<std::string, int> variants;
};
Layout Barriers(Peer& p) {
    Layout l;
    for (auto* o : p.app->FindObjectsOfType<ta::net::NetworkObject>()) {
        // The tag alone is not enough: objects with a PlayerMovements are tanks even when tagged
        // as barriers, and despawned objects belong to an earlier layout.
        if (o->gameObject().tag != "Barrier" || !o->IsSpawned() || o->gameObject().GetComponent<PlayerMovements>()) continue;
        l.centres.push_back(o->transform().position());
        ++l.variants[o->gameObject().name];
    }
    return l;
}

TEST(GameManager, FiveToSevenBarriersOutsideTheSquareAroundTheOrigin) {
    MatchWorld world(WorldOptions{.clients = 0});
    ASSERT_TRUE(world.StartHost());
    Peer& host = world.host();
    GameManager& gm = ManagerOf(host);
    std::map<std::size_t, int> counts;
    std::map<std::string, int> variants;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        host.Within([&] {
            // Clears the layout of the previous seed. Otherwise its barriers would be counted
            // together with the new ones.
            for (auto* o : host.app->FindObjectsOfType<ta::net::NetworkObject>())
                if (o->gameObject().tag == "Barrier" && !o->gameObject().GetComponent<PlayerMovements>()) o->Despawn(true);
        });
        host.app->Step(0.02);
        // Seeding before each layout makes it repeatable, so the seed in a failure message is
        // enough to get the same layout again.
        host.app->random.Seed(seed);
        host.Within([&] { gm.InitBarriers(); });
        const Layout l = Barriers(host);
        ++counts[l.centres.size()];
        for (const auto& [name, n] : l.variants) variants[name] += n;
        for (const ta::Vector3& c : l.centres) {
            // A centre fails only when both coordinates are within 2 of the origin: (1, -2) is
            // refused, while (2.5, 0) is allowed.
            ASSERT_FALSE(std::abs(c.x) <= 2 && std::abs(c.y) <= 2) << "seed " << seed;
            ASSERT_LE(std::abs(c.x), gm.mapXRange);
            ASSERT_LE(std::abs(c.y), gm.mapYRange);
        }
    }
    // The size has to be checked before the lookups below, since operator[] on a map inserts a
    // missing key. Three entries with 5, 6 and 7 all above zero leave no room for another count.
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_GT(counts[5], 0);
    EXPECT_GT(counts[6], 0);
    EXPECT_GT(counts[7], 0);
    EXPECT_EQ(variants.size(), 3u);  // every variant is drawn
}

TEST(GameManager, NoBarriersIsAnErrorAndTheScheduleStillRuns) {
    MatchWorld world(WorldOptions{.clients = 0});
    ASSERT_TRUE(world.StartHost());
    Peer& host = world.host();
    GameManager& gm = ManagerOf(host);
    // Emptied after the host has started, so the call below is the one that meets an empty list.
    gm.Barriers.clear();
    host.Within([&] { gm.InitBarriers(); });
    EXPECT_TRUE(host.log->Contains(ta::LogLevel::Error, "No barriers assigned in GameManager!"));
    EXPECT_TRUE(gm.IsInvoking("SpawnHealth"));
}

// Pickup templates that note when each copy is made, in place of the effects' own.
struct PickupClock {
    // Keyed by template name; each list holds app times in the order the copies woke.
    std::map<std::string, std::vector<double>> made;
};
class Stamp : public ta::Component {
public:
    std::string kind;
    // The time is filed under kind as it stands when Awake runs, so a copy must already carry the
    // kind set on its template.
    void Awake() override { app().Get<PickupClock>().made[kind].push_back(app().time.time); }
};

TEST(GameManager, PickupsAtTheStartThenEveryTenFifteenAndTwentySeconds) {
    WorldOptions options{.clients = 0};
    MatchWorld world(options);
    Peer& host = world.host();
    // The templates are replaced before StartHost because the first pickups are made during the
    // start.
    for (const char* kind : {effect_templates::kHealthIcon, effect_templates::kShieldIcon, effect_templates::kCamIcon})
        host.app->RegisterPrefab(kind, [kind](ta::GameObject& go) { go.AddComponent<Stamp>().kind = kind; });
    ASSERT_TRUE(world.StartHost());
    const auto& made = host.app->Get<PickupClock>().made;
    ASSERT_EQ(made.at(effect_templates::kHealthIcon).size(), 1u);
    const double t0 = made.at(effect_templates::kHealthIcon).front();
    // Ends 59.9 seconds after the first pickup. At 60 all three intervals would fall due together,
    // and a copy made then would upset the expected counts.
    world.Step(59.9 - (host.app->time.time - t0));
    const std::map<std::string, std::vector<double>> expected = {
        {effect_templates::kHealthIcon, {0, 10, 20, 30, 40, 50}},
        {effect_templates::kShieldIcon, {0, 15, 30, 45}},
        {effect_templates::kCamIcon, {0, 20, 40}},
    };
    for (const auto& [kind, times] : expected) {
        ASSERT_EQ(made.at(kind).size(), times.size()) << kind;
        for (std::size_t i = 0; i < times.size(); ++i) EXPECT_NEAR(made.at(kind)[i] - t0, times[i], 0.02) << kind;
    }
}

// A started match of a host and two clients, half a second in, shared by the respawn tests.
struct Respawned {
    MatchWorld world{WorldOptions{.clients = 2}};
    Respawned() {
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(world.Start());
        world.Step(0.5);
    }
    PlayerMovements* TankOf(Peer& on, std::uint64_t id) { return on.Tank(id); }
    // Sends the request from one peer, naming the client to respawn, which may differ from the
    // sender. The 0.3 seconds cover the way to the host and the replication back, and they count
    // towards the wreck's 15 seconds.
    void Request(Peer& from, std::uint64_t id) {
        from.Within([&] { ManagerOf(from).RespawnClientServerRpc(id); });
        world.Step(0.3);
    }
};

TEST(GameManager, ARespawnCarriesTheCountersAndColourAndRemovesTheWreck15SecondsLater) {
    Respawned r;
    Peer& host = r.world.host();
    Peer& victim = r.world.client(1);
    const std::uint64_t id = victim.nm().LocalClientId();
    PlayerMovements* wreck = host.Tank(id);
    // The counters can be written by the server only, so they are set on the host. Values other
    // than zero show that they were carried over and not just reset.
    host.Within([&] {
        FxOf(*wreck).kills.SetValue(3);
        FxOf(*wreck).deaths.SetValue(2);
    });
    const std::string colour = ColourOf(host, id);
    // A Ref turns false once its object is destroyed, which lets the test watch the wreck go on
    // the victim's side.
    const ta::Ref<PlayerMovements> wreckOnVictim = victim.Tank(id);
    victim.Within([&] { victim.OwnTank().isAlive.SetValue(false); });
    r.Request(victim, id);
    for (auto& p : r.world.peers()) {
        SCOPED_TRACE(p.app->config().name);
        PlayerMovements* fresh = p.Tank(id);
        ASSERT_NE(fresh, nullptr);
        // A different object id proves that a new tank was spawned and the old one was not simply
        // revived.
        EXPECT_NE(fresh->GetNetworkObject()->NetworkObjectId(), wreck->GetNetworkObject()->NetworkObjectId());
        EXPECT_EQ(FxOf(*fresh).kills.Value(), 3);
        EXPECT_EQ(FxOf(*fresh).deaths.Value(), 2);
        EXPECT_EQ(ColourOf(p, id), colour);
    }
    EXPECT_TRUE(victim.OwnTank().isAlive.Value());
    EXPECT_EQ(victim.OwnTank().health.Value(), 100);
    EXPECT_EQ(victim.OwnTank().vCam.get(), &victim.app->FindObjectOfType<ta::FollowCamera>()->gameObject());
    // With the 0.3 seconds spent in Request this makes 14.7, just short of the 15 at which the
    // wreck goes. The next step reaches 15.2.
    r.world.Step(14.4);
    EXPECT_TRUE(wreckOnVictim);  // still a wreck
    r.world.Step(0.5);
    EXPECT_FALSE(wreckOnVictim);
    for (auto& p : r.world.peers()) {
        int tanks = 0;
        // Adds 1 for each spawned tank and 0 for others; one per player remains when the wreck is
        // gone.
        for (auto* pm : p.app->FindObjectsOfType<PlayerMovements>()) tanks += pm->IsSpawned();
        EXPECT_EQ(tanks, 3) << p.app->config().name;
    }
}

TEST(GameManager, ARespawnRequestForAnotherClientChangesNothing) {
    Respawned r;
    const std::uint64_t other = r.world.client(2).nm().LocalClientId();
    const std::uint64_t before = r.world.host().Tank(other)->NetworkObjectId();
    // Client 1 names client 2. The host must not act on an id that is not the sender's.
    r.Request(r.world.client(1), other);
    for (auto& p : r.world.peers()) EXPECT_EQ(p.Tank(other)->NetworkObjectId(), before);
    // Counts tanks whether spawned or not, so a leftover wreck or an extra new tank would show up
    // as a fourth.
    EXPECT_EQ(r.world.host().app->FindObjectsOfType<PlayerMovements>().size(), 3u);
}

TEST(GameManager, ASecondRespawnReplacesTheFirstNewTankTheSameWay) {
    Respawned r;
    Peer& host = r.world.host();
    Peer& c = r.world.client(2);
    const std::uint64_t id = c.nm().LocalClientId();
    r.Request(c, id);
    const ta::Ref<PlayerMovements> first = host.Tank(id);
    // Set on the first replacement, so the second can only have this kill by copying from the tank
    // it directly replaces.
    host.Within([&] { FxOf(*first).kills.SetValue(1); });
    r.world.Step(0.2);
    r.Request(c, id);
    PlayerMovements* second = host.Tank(id);
    EXPECT_NE(second, first.get());
    EXPECT_EQ(FxOf(*second).kills.Value(), 1);
    EXPECT_EQ(ColourOf(c, id), ColourOf(host, id));
    // Long enough for the removal timers of both wrecks to run out. Neither may take the current
    // tank with it.
    r.world.Step(15);
    EXPECT_FALSE(first);
    EXPECT_EQ(host.Tank(id), second);
}

TEST(GameManager, TheHostRespawnsItselfAndEveryClientIgnoresTheCall) {
    Respawned r;
    Peer& host = r.world.host();
    const std::uint64_t before = host.Tank(0)->NetworkObjectId();
    host.Within([&] { host.OwnTank().isAlive.SetValue(false); });
    // Called directly and not through Request, which would step the world and hide whether the
    // work was done inside the call.
    host.Within([&] { ManagerOf(host).RespawnClientServerRpc(0); });
    // Inside the call: the new tank is the host's and alive before the call returns.
    EXPECT_NE(host.Tank(0)->NetworkObjectId(), before);
    EXPECT_TRUE(host.OwnTank().isAlive.Value());
    EXPECT_EQ(host.wire().CallPayloads(match::gm::RespawnClientClientRPC.id).size(), 2u);  // one per client
    // Taken before the step, while the clients have yet to handle the call, and compared after it
    // to show that client 1 kept its tank.
    const std::uint64_t c1Tank = r.world.client(1).OwnTank().NetworkObjectId();
    r.world.Step(0.3);
    EXPECT_EQ(r.world.client(1).OwnTank().NetworkObjectId(), c1Tank);
    EXPECT_EQ(r.world.client(1).Tank(0)->NetworkObjectId(), host.Tank(0)->NetworkObjectId());
}

}  // namespace
