#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "game/Scripts/BulletBasicBehaviour.h"
#include "game/Scripts/MatchProtocol.h"
#include "tests/game/match/MatchWorld.h"

namespace {

using match_test::MatchWorld;
using match_test::Peer;

// A shot of the tank that `shooter` owns, fired as the Fire1 key fires it.
void PressFire(Peer& shooter) {
    shooter.Within([&] { shooter.input().OnFire1Action.Raise(true); });
}

void ExpectOneShellEverywhereFrom(MatchWorld& world, std::uint64_t shooter) {
    ASSERT_TRUE(world.StepUntil([&] {
        for (auto& p : world.peers())
            if (p.Shells().size() != 1) return false;
        return true;
    }, 2));
    for (auto& p : world.peers()) EXPECT_EQ(p.Shells().front()->shooterId, shooter) << p.app->config().name;
}

TEST(ShotFlow, AClientsShotIsOneShellOnEveryPeerWithThatClientsId) {
    MatchWorld world;
    ASSERT_TRUE(world.Start());
    PressFire(world.client(2));
    ExpectOneShellEverywhereFrom(world, world.client(2).nm().LocalClientId());
    // The shooter's own peer shows the shot only when the host's client call comes back.
    EXPECT_EQ(world.client(2).wire().CallPayloads(match::pm::FireServerRPC.id).size(), 1u);
}

TEST(ShotFlow, TheHostsShotCarriesIdZeroAndStartsAtItsMuzzle) {
    MatchWorld world;
    ASSERT_TRUE(world.Start());
    PlayerMovements& tank = world.host().OwnTank();
    const ta::Vector3 muzzle = tank.bulletPointObj->transform().position();
    PressFire(world.host());
    // The host's own call runs inside the press: its shell is there before the next frame.
    ASSERT_EQ(world.host().Shells().size(), 1u);
    EXPECT_TRUE(ta::Approximately(world.host().Shells().front()->transform().position(), muzzle));
    ExpectOneShellEverywhereFrom(world, 0);
}

TEST(ShotFlow, ARemoteTanksHullAndTurretFollowTheOwners) {
    MatchWorld world;
    ASSERT_TRUE(world.Start());
    Peer& owner = world.client(1);
    owner.Within([&] {
        owner.input().OnMoveAction.Raise({1, 0});
        owner.input().OnTurretRotateAction.Raise({0, -1});
    });
    world.Step(1.5);
    owner.Within([&] {
        owner.input().OnMoveAction.Raise({0, 0});
        owner.input().OnTurretRotateAction.Raise({0, 0});
    });
    world.Step(0.05);
    owner.Within([&] { owner.input().OnTurretRotateAction.Raise({-1, 0}); });
    world.Step(1);
    owner.Within([&] { owner.input().OnTurretRotateAction.Raise({0, 0}); });
    world.Step(4);  // the turret swings back to the hull, and the last change settles on every peer
    const std::uint64_t id = owner.nm().LocalClientId();
    const PlayerMovements& mine = owner.OwnTank();
    EXPECT_GT(mine.playerTransform->position().magnitude(), 3.0f);
    for (Peer* other : {&world.host(), &world.client(2)}) {
        const PlayerMovements& copy = *other->Tank(id);
        EXPECT_TRUE(ta::Approximately(copy.playerTransform->position(), mine.playerTransform->position(), 0.01f));
        EXPECT_LT(ta::Quaternion::Angle(copy.playerTransform->rotation(), mine.playerTransform->rotation()), 0.1f);
        EXPECT_LT(ta::Quaternion::Angle(copy.turretPivot->rotation(), mine.turretPivot->rotation()), 0.1f);
    }
}

// A shot whose numbers are not numbers (a broken or hostile client) would stop every peer's physics:
// the host passes it on to nobody, and the client's next real shot still goes.
TEST(ShotFlow, AShotThatIsNotANumberIsRefusedByTheHost) {
    MatchWorld world;
    ASSERT_TRUE(world.Start());
    Peer& client = world.client(1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const ta::Vector3 cases[][2] = {
        {{nan, 0, 0}, {0, 1, 0}},
        {{0, -inf, 0}, {0, 1, 0}},
        {{0, 0, 0}, {nan, 1, 0}},
    };
    for (const auto& c : cases) client.Within([&] { client.OwnTank().FireServerRPC(c[0], c[1]); });
    world.Step(0.5);
    for (auto& p : world.peers()) EXPECT_TRUE(p.Shells().empty()) << p.app->config().name;
    const std::string refusal = "Refused a shot of client " + std::to_string(client.nm().LocalClientId());
    EXPECT_EQ(world.host().log->Count(ta::LogLevel::Warning, refusal), 3);
    PressFire(client);
    ExpectOneShellEverywhereFrom(world, client.nm().LocalClientId());
}

}  // namespace

namespace {

// The same flow over real sockets on this machine.
TEST(ShotFlow, OverEnetAClientsShotReachesEveryPeer) {
    match_test::WorldOptions options;
    options.enet = true;
    options.frameSleep = std::chrono::microseconds(500);
    MatchWorld world(options);
    ASSERT_TRUE(world.Start());
    PressFire(world.client(1));
    ExpectOneShellEverywhereFrom(world, world.client(1).nm().LocalClientId());
    PressFire(world.host());
    ASSERT_TRUE(world.StepUntil([&] {
        for (auto& p : world.peers())
            if (p.Shells().size() != 2) return false;
        return true;
    }, 3));
}

}  // namespace
