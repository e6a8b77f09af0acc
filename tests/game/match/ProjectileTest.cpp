/*
 * Fires single shells at box obstacles in a small App and checks what a touch does: a barrier
 * turns the heading, a tank ends the flight shortly after, an untagged box just blocks it, and
 * otherwise the lifetime ends it. Each case builds a fresh world, fires one shell and steps
 * virtual time in 5 ms frames. Results are read from the shell's up vector, its position, the live
 * sound objects and whether the reference to it still holds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/App.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Scripts/BulletBasicBehaviour.h"
#include "game/scenes/MatchTemplates.h"
#include "game/scenes/Scenes.h"
#include "tests/game/match/MatchWorld.h"
#include "tests/support/TestApp.h"

namespace {

// Notes when something first touches the object it sits on.
class ContactClock : public ta::Component {
public:
    // Empty until the first touch. Later contacts leave it alone, so a delay is measured from the
    // first one even while the shell keeps pushing.
    std::optional<double> at;
    void OnCollisionEnter2D(const ta::Collision2D&) override {
        if (!at) at = app().time.time;
    }
};

// A shell on its own in a world of the obstacles a case places.
struct Range {
    std::unique_ptr<ta::App> app = ta::test::MakeApp("range");
    double dt = 0.005;
    Range() {
        RegisterScenes(*app);
        app->RegisterScene("Range", [](ta::App& a) { match_test::AddSoundPlayer(a); });
        app->LoadSceneNow("Range");
        app->Step(dt);  // the sound player starts
    }
    // The box gets no Rigidbody2D; a case that wants one adds it itself. The size is the full
    // extent, so {20, 1} at y 5.5 has its near face at y 5.
    ContactClock& Obstacle(const std::string& tag, ta::Vector2 at, ta::Vector2 size) {
        ta::App::Scope scope(*app);
        ta::GameObject& go = app->CreateGameObject("Obstacle");
        go.tag = tag;
        go.transform().SetPosition(at);
        go.AddComponent<ta::BoxCollider2D>().SetSize(size);
        return go.AddComponent<ContactClock>();
    }
    // Up is the flight direction, so it is set right after spawning, before a step runs. The Ref
    // lets a case ask later whether the shell still exists.
    ta::Ref<BulletBasicBehaviour> Fire(ta::Vector3 dir, ta::Vector3 from = {0, 0, 0}) {
        ta::App::Scope scope(*app);
        ta::GameObject& shell =
            ta::Instantiate(*app->FindPrefab(match_templates::kShell), from, ta::Quaternion::identity());
        shell.transform().SetUp(dir);
        return shell.GetComponent<BulletBasicBehaviour>();
    }
    void Step(double seconds) {
        // Half a frame is added before truncating, so a quotient just under a whole number loses
        // no frame: 0.12 / 0.005 gives 24.
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5); ++i) app->Step(dt);
    }
    // Counts the slot's sounds that are still alive, not the ricochets since the start.
    std::size_t Ricochets() const { return match_test::SoundsOf(*app, 1).size(); }
};

TEST(Projectile, BouncesOffABarrierAsAMirrorDoes) {
    struct Case {
        const char* name;
        ta::Vector3 dir;
        ta::Vector2 wallAt, wallSize;
        ta::Vector3 after;
    };
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {"head-on comes back turned by 180 degrees", {0, 1, 0}, {0, 5.5f}, {20, 1}, {0, -1, 0}},
        {"at 45 degrees it leaves at 45 on the other side", {s, s, 0}, {0, 5.5f}, {40, 1}, {s, -s, 0}},
        {"off a side wall", {-s, s, 0}, {-5.5f, 0}, {1, 40}, {s, s, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Range range;
        range.Obstacle("Barrier", c.wallAt, c.wallSize);
        auto shell = range.Fire(c.dir);
        // Enough for 12 units of flight at 100 units a second. The wall's face is 5 units away
        // head-on and about 7.1 at 45 degrees, so the bounce is over in all three cases.
        range.Step(0.12);
        ASSERT_TRUE(shell);
        EXPECT_TRUE(ta::Approximately(shell->transform().up(), c.after, 1e-3f));
        EXPECT_EQ(range.Ricochets(), 1u);
        // Flying on at full speed along the new heading.
        const ta::Vector3 p = shell->transform().position();
        range.Step(0.04);
        EXPECT_NEAR(ta::Vector3::Distance(shell->transform().position(), p), 4, 0.05f);
    }
}

TEST(Projectile, ATankTouchedRemovesTheShell25MillisecondsLaterWithoutARicochet) {
    Range range;
    ContactClock& tank = range.Obstacle("Player", {0, 5.5f}, {2, 1});
    {
        // A tank has a body of its own, which the shell pushes.
        ta::App::Scope scope(*range.app);
        auto& body = tank.gameObject().AddComponent<ta::Rigidbody2D>();
        body.SetGravityScale(0);
    }
    auto shell = range.Fire({0, 1, 0});
    while (!tank.at && range.app->time.time < 1) range.app->Step(range.dt);
    ASSERT_TRUE(tank.at.has_value());
    // The checks at 20 ms and 35 ms after the touch bracket the 25 ms removal with room for the 5
    // ms step.
    const double touched = *tank.at;
    while (range.app->time.time < touched + 0.02) range.app->Step(range.dt);
    ASSERT_TRUE(shell);
    EXPECT_TRUE(ta::Approximately(shell->transform().up(), {0, 1, 0}));  // no bounce
    while (range.app->time.time < touched + 0.035) range.app->Step(range.dt);
    EXPECT_FALSE(shell);
    EXPECT_EQ(range.Ricochets(), 0u);
}

TEST(Projectile, AnUntaggedObstacleIsPushedAgainstUntilTheLifetimeEnds) {
    Range range;
    range.Obstacle("Untagged", {0, 3}, {4, 1});
    auto shell = range.Fire({0, 1, 0});
    range.Step(1.9);
    ASSERT_TRUE(shell);
    EXPECT_TRUE(ta::Approximately(shell->transform().up(), {0, 1, 0}));
    EXPECT_LT(shell->transform().position().y, 2.6f);  // pressed against the obstacle's face
    EXPECT_EQ(range.Ricochets(), 0u);
    range.Step(0.11);
    EXPECT_FALSE(shell);
}

TEST(Projectile, LivesTwoSecondsAndPlaysTheShotWhereItStarts) {
    Range range;
    auto shell = range.Fire({1, 0, 0}, {1, 2, 0});
    range.app->Step(range.dt);
    const auto shots = match_test::SoundsOf(*range.app, 0);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_TRUE(ta::Approximately(shots.front(), {1, 2, 0}, 0.6f));
    range.Step(1.98);
    EXPECT_TRUE(shell);
    range.Step(0.03);
    EXPECT_FALSE(shell);
}

TEST(Projectile, KeepsBouncingInAClosedBoxUntilItsLifetimeEnds) {
    Range range;
    // Walls 7 long overlap at the corners and leave an inside from -2.5 to 2.5 on both axes, so
    // the 2.6 limits below catch a shell that gets through.
    range.Obstacle("Barrier", {0, 3}, {7, 1});
    range.Obstacle("Barrier", {0, -3}, {7, 1});
    range.Obstacle("Barrier", {3, 0}, {1, 7});
    range.Obstacle("Barrier", {-3, 0}, {1, 7});
    // The slope sends the shell against both pairs of walls: of 190 units about 178 go along x and
    // 66 along y, which at 5 units a crossing makes roughly 49 bounces.
    auto shell = range.Fire(ta::Vector3(1, 0.37f, 0).normalized());
    int bounces = 0;
    ta::Vector3 heading = shell->transform().up();
    while (range.app->time.time < 1.95) {
        range.app->Step(range.dt);
        ASSERT_TRUE(shell);
        const ta::Vector3 p = shell->transform().position();
        ASSERT_LT(std::abs(p.x), 2.6f);
        ASSERT_LT(std::abs(p.y), 2.6f);
        if (!ta::Approximately(shell->transform().up(), heading)) ++bounces;
        heading = shell->transform().up();
    }
    EXPECT_GT(bounces, 40);  // 190 units of flight in a box 5 units wide
    range.Step(0.1);
    EXPECT_FALSE(shell);
}

}  // namespace
