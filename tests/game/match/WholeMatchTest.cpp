#include <gtest/gtest.h>

#include <iostream>

#include "tests/game/match/MatchScript.h"

namespace {

using namespace match_test;

// Host and three clients on links with latency, jitter and loss; the third client joins late.
TEST(WholeMatch, FourPeersPlayAMatchThroughToARespawn) {
    WorldOptions options{.clients = 3};
    options.simulator.latency = 0.03;
    options.simulator.jitter = 0.01;
    options.simulator.loss = 0.05;
    options.simulator.seed = 7;
    MatchWorld world(options);
    ASSERT_TRUE(world.StartHost());
    ASSERT_TRUE(world.Join(1));
    ASSERT_TRUE(world.Join(2));
    world.Step(25);  // pickups at 0, 10, 20 s (health), 0, 15 (shield), 0, 20 (zoom)
    ASSERT_TRUE(world.Join(3));
    world.Step(1);
    Peer& host = world.host();
    Peer& shooter = world.client(1);
    Peer& victim = world.client(2);
    Peer& late = world.client(3);

    // Colours in request order.
    const char* colours[] = {"#26ef76", "#e0e0e0ff", "#e91fdfff", "#ddda27ff"};
    for (auto& p : world.peers())
        for (int i = 0; i <= 3; ++i)
            EXPECT_EQ(FxOf(*p.Tank(world.client(i).nm().LocalClientId())).color.Value().ToString(), colours[i]);

    // The same barriers everywhere; the late client has every barrier and tank but no earlier pickup.
    const auto barriers = BarrierCentres(host);
    ASSERT_GE(barriers.size(), 5u);
    for (auto& p : world.peers()) {
        const auto theirs = BarrierCentres(p);
        ASSERT_EQ(theirs.size(), barriers.size()) << p.app->config().name;
        for (std::size_t i = 0; i < barriers.size(); ++i) EXPECT_TRUE(ta::Approximately(theirs[i], barriers[i], 1e-3f));
        for (int i = 0; i <= 3; ++i) EXPECT_NE(p.Tank(world.client(i).nm().LocalClientId()), nullptr);
    }
    EXPECT_GT(Pickups(host), 0);
    EXPECT_EQ(Pickups(late), 0);

    // The host and the late client stand aside; four shells of one client destroy another's tank.
    Place(host, {-9, -7, 0});
    Place(late, {9, -7, 0});
    const std::uint64_t victimId = victim.nm().LocalClientId();
    const std::uint64_t shooterId = shooter.nm().LocalClientId();
    EXPECT_EQ(Duel(world, shooter, victim), 4);
    world.Step(1);
    EXPECT_FALSE(victim.OwnTank().isAlive.Value());
    EXPECT_EQ(victim.OwnTank().health.Value(), -20);
    for (auto& p : world.peers()) {
        EXPECT_EQ(FxOf(*p.Tank(victimId)).deaths.Value(), 1) << p.app->config().name;
        EXPECT_EQ(FxOf(*p.Tank(shooterId)).kills.Value(), 1) << p.app->config().name;
    }

    // The victim respawns with its counters and colour; the wreck goes 15 s later on every peer.
    const std::uint64_t wreckId = victim.OwnTank().NetworkObjectId();
    victim.Within([&] { ManagerOf(victim).RespawnClientServerRpc(victimId); });
    world.Step(1);
    for (auto& p : world.peers()) {
        PlayerMovements& fresh = *p.Tank(victimId);
        EXPECT_NE(fresh.NetworkObjectId(), wreckId);
        EXPECT_EQ(FxOf(fresh).deaths.Value(), 1);
        EXPECT_EQ(FxOf(fresh).color.Value().ToString(), colours[2]);
    }
    EXPECT_TRUE(victim.OwnTank().isAlive.Value());
    const auto wreckThere = [&](Peer& p) {
        for (auto* o : p.app->FindObjectsOfType<ta::net::NetworkObject>())
            if (o->NetworkObjectId() == wreckId && o->IsSpawned()) return true;
        return false;
    };
    world.Step(13.5);
    for (auto& p : world.peers()) EXPECT_TRUE(wreckThere(p)) << p.app->config().name;
    world.Step(1);
    for (auto& p : world.peers()) EXPECT_FALSE(wreckThere(p)) << p.app->config().name;

    // Every peer agrees on every counter.
    for (int i = 0; i <= 3; ++i) {
        const std::uint64_t id = world.client(i).nm().LocalClientId();
        for (auto& p : world.peers()) {
            EXPECT_EQ(FxOf(*p.Tank(id)).kills.Value(), FxOf(*host.Tank(id)).kills.Value());
            EXPECT_EQ(FxOf(*p.Tank(id)).deaths.Value(), FxOf(*host.Tank(id)).deaths.Value());
        }
    }
}

// The same scripted match, same seeds, no loss: the same end, to the millimetre.
TEST(WholeMatch, TheSameScriptedMatchEndsTheSameTwice) {
    const auto play = [] {
        WorldOptions options{.clients = 2, .seed = 5};
        MatchWorld world(options);
        EXPECT_TRUE(world.Start());
        world.Step(6);
        Place(world.host(), {-6, -5, 0});
        world.host().Within([&] { world.host().input().OnMoveAction.Raise({1, 0.3f}); });
        Duel(world, world.client(1), world.client(2));
        world.host().Within([&] { world.host().input().OnMoveAction.Raise({0, 0}); });
        world.Step(1);
        return MatchHash(world.host());
    };
    const std::uint64_t first = play();
    const std::uint64_t second = play();
    EXPECT_EQ(first, second);
    std::cout << "match hash: " << std::hex << first << std::dec << "\n";
}

}  // namespace
