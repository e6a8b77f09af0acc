#include <gtest/gtest.h>

#include "tests/game/match/MatchScript.h"

namespace {

using namespace match_test;

int Malformed(MatchWorld& world) {
    int n = 0;
    for (auto& p : world.peers()) n += p.log->Count(ta::LogLevel::Error, "malformed");
    return n;
}

// A tank that rests while others move and then moves again: its deltas are against what the
// other side holds, so no honest peer is struck or disconnected for its transforms.
TEST(HonestSnapshots, AClientWhoseTankRestedIsNotStruckWhenAnotherRespawnsFiresAndLeaves) {
    MatchWorld world(WorldOptions{.clients = 2});
    ASSERT_TRUE(world.Start());
    world.Step(6);
    Peer& victim = world.client(1);
    ASSERT_EQ(Duel(world, world.client(2), victim), 4);
    victim.Within([&] { ManagerOf(victim).RespawnClientServerRpc(1); });
    world.Step(0.5);
    Fire(victim);
    world.Step(0.1);
    victim.Within([&] { victim.nm().Shutdown(); });
    world.Step(5);
    EXPECT_EQ(Malformed(world), 0);
    EXPECT_TRUE(world.client(2).nm().IsConnectedClient());
}

TEST(HonestSnapshots, AClientIsNotStruckForTheHostsTanksWhenALateJoinerComesAfterAWreck) {
    MatchWorld world(WorldOptions{.clients = 2});
    ASSERT_TRUE(world.StartHost());
    ASSERT_TRUE(world.Join(1));
    world.Step(6);
    Peer& c1 = world.client(1);
    c1.Within([&] { c1.OwnTank().health.SetValue(10); });
    world.Step(0.2);
    c1.Within([&] { FxOf(c1.OwnTank()).StartCoroutine(FxOf(c1.OwnTank()).Deadfx()); });
    world.Step(2);
    ASSERT_TRUE(world.Join(2));
    world.Step(1);
    EXPECT_EQ(Malformed(world), 0);
    EXPECT_TRUE(c1.nm().IsConnectedClient());
}

}  // namespace
