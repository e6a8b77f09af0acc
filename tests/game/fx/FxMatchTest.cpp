// The tank's combat state in the real match: tanks from the match's template, shells fired through the
// host, every peer simulating its own copy of each shot.
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Scripts/Player/FX.h"
#include "game/Scripts/VisualFXHandler.h"
#include "tests/game/match/MatchWorld.h"

namespace {

using namespace ta;
using match_test::MatchWorld;
using match_test::Peer;
using match_test::WorldOptions;

constexpr Vector3 kTarget{3, 2, 0};

FX& FxOf(PlayerMovements& pm) { return *pm.gameObject().GetComponent<FX>(); }

int Count(Peer& p, const std::string& objectName) {
    int n = 0;
    for (Transform* t : p.app->FindObjectsOfType<Transform>(true)) n += t->gameObject().name == objectName;
    return n;
}

struct Combat : ::testing::Test {
    MatchWorld world{WorldOptions{.clients = 2}};
    Peer& target() { return world.client(1); }
    Peer& shooter() { return world.client(2); }

    void SetUp() override { ASSERT_TRUE(world.Start()); }
    // The target's owner parks its tank away from the others, where every peer's copy comes to rest;
    // again before each shot, as hits shake it about.
    void Park() {
        target().Within([&] {
            target().OwnTank().transform().SetPosition(kTarget);
            target().OwnTank().rb->SetLinearVelocity({0, 0});
        });
        world.Step(0.5);
    }
    void WaitForProtectionToEnd() {
        ASSERT_TRUE(world.StepUntil([&] {
            for (auto& p : world.peers())
                if (p.Tank(1)->gameObject().tag != "Player") return false;
            return true;
        }, 8));
    }
    // A shot of `from`'s own tank, two units left of the target, flying right at it.
    void Shoot(Peer& from) {
        from.Within([&] { from.OwnTank().FireServerRPC(kTarget - Vector3{2, 0, 0}, Vector3{1, 0, 0}); });
    }
    int Health() { return target().OwnTank().health.Value(); }
    int Deaths(std::uint64_t id) { return FxOf(*world.host().Tank(id)).deaths.Value(); }
    int Kills(std::uint64_t id) { return FxOf(*world.host().Tank(id)).kills.Value(); }
};

TEST_F(Combat, FourHitsOfThirtyDestroyTheTankAndTheHostCountsTheDeathAndTheKill) {
    Park();
    WaitForProtectionToEnd();
    struct Hit {
        int health;
        bool smoke;
    } hits[] = {{70, false}, {40, false}, {10, true}, {-20, true}};
    for (const Hit& h : hits) {
        SCOPED_TRACE(h.health);
        Park();
        Shoot(shooter());
        ASSERT_TRUE(world.StepUntil([&] { return Health() == h.health; }, 1));
        world.Step(0.3);
        for (auto& p : world.peers()) {
            FX& fx = FxOf(*p.Tank(1));
            EXPECT_EQ(p.Tank(1)->health.Value(), h.health) << p.app->config().name;
            EXPECT_EQ(fx.visualFxHandler->activeSelf(), h.smoke) << p.app->config().name;
        }
    }
    for (auto& p : world.peers()) {
        FX& fx = FxOf(*p.Tank(1));
        EXPECT_FALSE(p.Tank(1)->isAlive.Value());
        EXPECT_FALSE(fx.visualFxHandler->GetComponent<VisualFXHandler>()->isAlive) << "big smoke now";
        EXPECT_EQ(p.Tank(1)->body->color.g, 0.25f);
        EXPECT_EQ(p.Tank(1)->gameObject().tag, "Barrier");
        EXPECT_EQ(Count(p, "BlastParticle(Clone)"), 1) << "one explosion on every peer";
    }
    EXPECT_EQ(Deaths(1), 1);
    EXPECT_EQ(Kills(2), 1);
    EXPECT_EQ(Kills(1) + Kills(0) + Deaths(0) + Deaths(2), 0);
    EXPECT_EQ(target().OwnTank().rb->constraints(), RigidbodyConstraints2D::FreezeAll);
    world.Step(0.8);
    for (auto& p : world.peers()) EXPECT_EQ(Count(p, "BlastParticle(Clone)"), 0) << "gone after its second";

    // A fifth shot bounces off the wreck.
    Shoot(shooter());
    world.Step(0.3);
    EXPECT_EQ(Health(), -20);
    EXPECT_EQ(Deaths(1), 1);
}

TEST_F(Combat, AShotDuringTheSpawnProtectionBouncesAndDoesNoDamage) {
    Park();
    ASSERT_EQ(target().OwnTank().gameObject().tag, "Barrier");
    Shoot(shooter());
    world.Step(0.3);
    EXPECT_EQ(Health(), 100);
    for (auto& p : world.peers()) EXPECT_EQ(p.Tank(1)->health.Value(), 100);
}

TEST_F(Combat, ATankDestroyedByItsOwnShotCountsADeathAndNoKill) {
    Park();
    WaitForProtectionToEnd();
    for (int i = 0; i < 4; ++i) {
        Park();
        Shoot(target());
        world.Step(0.4);
    }
    EXPECT_EQ(Health(), -20);
    world.Step(0.2);
    EXPECT_EQ(Deaths(1), 1);
    EXPECT_EQ(Kills(0) + Kills(1) + Kills(2), 0);
}

TEST_F(Combat, AnotherPeerRunsTheDeathStepsOnlyWhenItsShotFindsTheHealthAtZeroAlready) {
    Park();
    WaitForProtectionToEnd();
    // The owner's health at -20 while the tank still lives: what the other peers see between the
    // owner's fatal hit and its report of the death.
    target().Within([&] { target().OwnTank().health.SetValue(-20); });
    world.Step(0.2);
    Peer& host = world.host();
    const Color turretBefore = host.Tank(1)->turret->GetComponent<SpriteRenderer>()->color;
    ASSERT_TRUE(host.Tank(1)->isAlive.Value());
    Shoot(shooter());
    world.Step(0.1);
    // The host's copy of the shot reached its copy of the tank before the owner's death did.
    const Color turret = host.Tank(1)->turret->GetComponent<SpriteRenderer>()->color;
    EXPECT_NEAR(turret.r, turretBefore.r * 0.25f, 1e-5f);
    EXPECT_EQ(turret.a, 1);
    EXPECT_EQ(host.Tank(1)->rb->constraints(), RigidbodyConstraints2D::FreezeAll);
    world.Step(1.5);
    EXPECT_EQ(Deaths(1), 1) << "only the owner reports";
    EXPECT_EQ(Kills(2), 1);
    EXPECT_EQ(host.Tank(1)->turretPivot->GetChild(0).gameObject().tag, "Barrier") << "its own thrown turret";
}

}  // namespace
