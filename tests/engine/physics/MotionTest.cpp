/*
 * Checks how bodies move: by driven velocity, gravity, constraints, collisions, and transforms set
 * by code. Tests set up bodies in a fresh app, run a number of fixed 0.02 s steps, and compare the
 * resulting pose or velocity with a value worked out by hand. Several also check that the body and
 * its object's transform agree, as the pose passes both ways: physics moves the object, and code
 * that moves the object must move the body.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Subsystem.h"
#include "tests/engine/physics/PhysicsScene.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

using namespace test;

constexpr float kDeg = Mathf::Deg2Rad;

// The tolerance holds for each axis separately. A failure is reported at these lines, so the
// caller's text is what identifies the case.
void ExpectNear(Vector2 got, Vector2 want, float tolerance, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
}

// The tank's hull: velocity along its up axis, taken before the turn of the same step.
TEST(RigidbodyMotion, DrivenBodyMovesExactlyAsFarAsItsVelocityAndStopsAtOnce) {
    struct Case {
        const char* name;
        Vector2 velocity;
        float turnDegreesPerStep;  // turned by code each step, as the hull's heading is
        double frame;
    };
    const Case cases[] = {
        {"along x", {5, 0}, 0, 0.02},
        {"diagonal, 60 frames a second", {3, -4}, 0, 1.0 / 60},
        {"turning while driving, long frames", {0, 5}, 2, 0.05},
    };
    for (const Case& c : cases) {
        auto app = MakeApp();
        GameObject& tank = MakeBody(*app, {.name = "Tank", .position = {1, 2}});
        Driver& d = Drive(tank, c.velocity);
        if (c.turnDegreesPerStep != 0) {
            d.steer = [&c](Driver& self) {
                // Velocity is taken before the rotation, so a step moves along the old heading.
                // The expected path below keeps the same order; swapping the two here would put it
                // one turn, 2 degrees, ahead.
                self.velocity = Vector2(self.transform().up()) * c.velocity.magnitude();
                self.transform().Rotate(0, 0, c.turnDegreesPerStep);
            };
        }
        StepFor(1.0, c.frame, *app);

        // The steps are counted from the recorded path because frames do not line up with them: a
        // 0.05 s frame holds two and a half. One second is 50 steps, and 49 allows for rounding at
        // the end.
        int steps = static_cast<int>(d.path.size());
        ASSERT_GE(steps, 49) << c.name;
        Vector2 expected{1, 2};
        float heading = 0;
        for (int i = 0; i < steps; ++i) {
            // An up axis turned by the heading is (-sin, cos). At heading 0 the first step adds
            // (0, 0.1); at 2 degrees the second adds about (-0.0035, 0.0999).
            Vector2 v = c.turnDegreesPerStep == 0
                            ? c.velocity
                            : Vector2(-std::sin(heading), std::cos(heading)) * c.velocity.magnitude();
            expected += v * static_cast<float>(kStep);
            heading += c.turnDegreesPerStep * kDeg;
        }
        ExpectNear(BodyOf(tank).position(), expected, 1e-4f, c.name);
        ExpectNear(tank.transform().position(), expected, 1e-4f, c.name);
        EXPECT_NEAR(BodyOf(tank).rotation(), heading / kDeg, 1e-3f) << c.name;

        // The steering has to go first, since it would overwrite the zero velocity with full speed
        // on the next step.
        d.steer = nullptr;
        d.velocity = Vector2::zero();
        // One step lets the driver hand the zero velocity to the body; from then on the position
        // must not change at all, hence the exact comparison.
        app->Step(kStep);
        Vector2 stopped = BodyOf(tank).position();
        Steps(*app, 10);
        EXPECT_EQ(BodyOf(tank).position(), stopped) << c.name << ": no coasting";
        EXPECT_EQ(BodyOf(tank).linearVelocity(), Vector2::zero()) << c.name;
    }
}

TEST(RigidbodyMotion, GravityScaleScalesTheFall) {
    for (float scale : {0.0f, 1.0f, 2.0f}) {
        auto app = MakeApp();
        GameObject& crate = MakeBody(*app, {.name = "Crate"});
        BodyOf(crate).SetGravityScale(scale);
        const int n = 25;
        Steps(*app, n);
        // Box2D's semi-implicit Euler: the velocity is updated before the position.
        float expected = -scale * 9.81f * static_cast<float>(kStep * kStep) * n * (n + 1) / 2.0f;
        EXPECT_NEAR(crate.transform().position().y, expected, 1e-3f) << "scale " << scale;
    }
}

TEST(RigidbodyMotion, ConstraintsHoldFrozenAxesWhereTheyWere) {
    using C = RigidbodyConstraints2D;
    struct Case {
        C constraints;
        bool xHeld, yHeld, rotationHeld;
    };
    const Case cases[] = {
        {C::FreezeAll, true, true, true},
        {C::FreezePositionX, true, false, false},
        {C::FreezePositionY, false, true, false},
        {C::FreezeRotation, false, false, true},
    };
    for (const Case& c : cases) {
        auto app = MakeApp();
        GameObject& go = MakeBody(*app, {.name = "Tank"});
        Rigidbody2D& rb = BodyOf(go);
        rb.SetLinearVelocity({3, 4});
        rb.SetAngularVelocity(90);
        // Moving first takes the body away from its starting pose, so a freeze that snapped it
        // back to the origin or to angle 0 would be noticed.
        Steps(*app, 5);
        rb.SetConstraints(c.constraints);
        Vector2 at = rb.position();
        float angle = rb.rotation();
        Steps(*app, 25);
        std::string name = "constraints " + std::to_string(static_cast<unsigned>(c.constraints));
        // Compares two booleans, so a held axis must stay exactly equal and a free one must really
        // have moved. A tolerance here would let a held axis creep.
        EXPECT_EQ(rb.position().x == at.x, c.xHeld) << name;
        EXPECT_EQ(rb.position().y == at.y, c.yHeld) << name;
        EXPECT_EQ(rb.rotation() == angle, c.rotationHeld) << name;
        EXPECT_EQ(Vector2(go.transform().position()), rb.position()) << name;
    }
}

// A wreck's body is frozen: a tank driving into it stops, and the wreck does not give way.
TEST(RigidbodyMotion, FrozenBodyIsNotPushed) {
    auto app = MakeApp();
    GameObject& wreck = MakeBody(*app, {.name = "Wreck"});
    BodyOf(wreck).SetConstraints(RigidbodyConstraints2D::FreezeAll);
    GameObject& tank = MakeBody(*app, {.name = "Tank", .position = {-3, 0}});
    Drive(tank, {5, 0});
    Steps(*app, 100);
    EXPECT_EQ(BodyOf(wreck).position(), Vector2(0, 0));
    // Two half widths of 0.5 keep the centres 1 apart, although 100 steps would have carried the
    // tank 10 units.
    EXPECT_NEAR(BodyOf(tank).position().x, -1.0f, 0.02f);
    EXPECT_EQ(ProbeOf(wreck).Count("CollisionEnter"), 1);
}

// A kinematic body goes where its velocity takes it and shoves dynamic ones aside; a static one stays.
TEST(RigidbodyMotion, KinematicBodyPushesAndStaticBodyStays) {
    for (RigidbodyType2D type : {RigidbodyType2D::Kinematic, RigidbodyType2D::Static}) {
        bool kinematic = type == RigidbodyType2D::Kinematic;
        auto app = MakeApp();
        GameObject& mover = MakeBody(*app, {.name = "Mover", .position = {-2, 0}, .type = type});
        GameObject& crate = MakeBody(*app, {.name = "Crate", .position = {0, 0}});
        BodyOf(mover).SetLinearVelocity({5, 0});
        Steps(*app, 50);
        // Fifty steps at 5 units/s are 5 units, from -2 to 3. The static body is given the same
        // velocity and must ignore it.
        ExpectNear(BodyOf(mover).position(), kinematic ? Vector2(3, 0) : Vector2(-2, 0), 1e-4f, "mover");
        // The mover's front edge ends at 3.5, so a pushed crate has its centre near 4 or beyond,
        // while an untouched one is still at 0.
        EXPECT_EQ(BodyOf(crate).position().x > 3.5f, kinematic) << "crate pushed ahead";
    }
}

// A shake or a respawn moves the transform: the body jumps there, without hitting what lies between.
TEST(RigidbodyMotion, TransformMovedByCodeTeleportsItsBody) {
    auto app = MakeApp();
    GameObject& wall = MakeWall(*app, "Wall", {0, 0}, {1, 4});
    GameObject& tank = MakeBody(*app, {.name = "Tank", .position = {-3, 0}, .continuous = true});
    Driver& d = Drive(tank, {0, 0});
    Steps(*app, 2);
    // The wall lies between the old place and the new one, and the body is continuous, so treating
    // this as motion would hit the wall.
    tank.transform().SetPosition({3, 0, 0});
    tank.transform().Rotate(0, 0, 90);
    d.velocity = {5, 0};
    // The velocity is in world axes, so the quarter turn does not redirect it: ten steps lead from
    // x = 3 to 4.
    Steps(*app, 10);
    ExpectNear(BodyOf(tank).position(), {4, 0}, 1e-4f, "moved on from the new place");
    EXPECT_NEAR(BodyOf(tank).rotation(), 90, 1e-3f);
    EXPECT_TRUE(ProbeOf(tank).seen().empty());
    EXPECT_TRUE(ProbeOf(wall).seen().empty());
}

// Leaving a parent without keeping the world pose moves the object; the body must see it.
TEST(RigidbodyMotion, BodyFollowsItsObjectOutOfAParent) {
    auto app = MakeApp();
    GameObject& holder = app->CreateGameObject("Holder");
    holder.transform().SetPosition({5, 0, 0});
    GameObject& crate = app->CreateGameObject("Crate", &holder.transform());
    crate.transform().SetLocalPosition({1, 0, 0});
    crate.AddComponent<Rigidbody2D>().SetGravityScale(0);
    app->Step(kStep);
    ASSERT_EQ(BodyOf(crate).position(), Vector2(6, 0));
    // With false the local position (1, 0) is kept, so losing the holder at x = 5 moves the crate
    // from world x = 6 to 1.
    crate.transform().SetParent(nullptr, false);
    app->Step(kStep);
    EXPECT_EQ(BodyOf(crate).position(), Vector2(1, 0));
    EXPECT_EQ(Vector2(crate.transform().position()), Vector2(1, 0));
}

// An elastic head-on collision: mass and bounciness decide the velocities after it.
TEST(RigidbodyMotion, MassAndBouncinessShapeACollision) {
    struct Case {
        float massA, massB;
    };
    const Case cases[] = {{1, 4}, {1, 1}, {4, 1}};
    // No friction and full bounciness, set on both boxes, so that no energy is lost and the
    // textbook formulas below apply.
    auto bouncy = std::make_shared<PhysicsMaterial2D>(PhysicsMaterial2D{.friction = 0, .bounciness = 1});
    for (const Case& c : cases) {
        auto app = MakeApp();
        GameObject& a = MakeBody(*app, {.name = "A", .position = {-3, 0}});
        GameObject& b = MakeBody(*app, {.name = "B"});
        for (GameObject* go : {&a, &b}) go->GetComponent<BoxCollider2D>()->SetSharedMaterial(bouncy);
        BodyOf(a).SetMass(c.massA);
        BodyOf(b).SetMass(c.massB);
        BodyOf(a).SetLinearVelocity({10, 0});
        Steps(*app, 30);
        float total = c.massA + c.massB;
        std::string name = std::to_string(c.massA) + " on " + std::to_string(c.massB);
        // The formulas for a target at rest give A -6 and B 4 for masses 1 on 4, an exchange to 0
        // and 10 for equal masses, and 6 and 16 for 4 on 1. The boxes meet after 2 units, about 10
        // of the 30 steps.
        ExpectNear(BodyOf(a).linearVelocity(), {10 * (c.massA - c.massB) / total, 0}, 0.05f, name);
        ExpectNear(BodyOf(b).linearVelocity(), {10 * 2 * c.massA / total, 0}, 0.05f, name);
    }
}

// The network layer spawns objects while the App walks its subsystems: the first body made there
// creates the physics world in the middle of that walk.
struct SpawnOnReceive : Subsystem {
    // The hook can run again on later steps; the flag keeps it to a single spawn.
    bool done = false;
    void OnNetworkReceive(App& app) override {
        if (done) return;
        done = true;
        Drive(MakeBody(app, {.name = "Spawned"}), {5, 0});
    }
};

struct Idle : Subsystem {};

TEST(RigidbodyMotion, FirstBodyCanBeMadeDuringAnotherSubsystemsPhase) {
    auto app = MakeApp();
    app->Get<SpawnOnReceive>();
    app->Get<Idle>();  // walked after the spawner, from a list that has grown meanwhile
    // The first step goes to the spawn, and the other ten move the body 10 * 0.1 = 1 unit.
    Steps(*app, 11);
    GameObject* spawned = app->Find("Spawned");
    ASSERT_NE(spawned, nullptr);
    ExpectNear(BodyOf(*spawned).position(), {1, 0}, 1e-4f, "ten steps after the spawn");
}

}  // namespace
}  // namespace ta
