/*
 * Drives a tank through its input actions, or in one test a direct call, and compares hull,
 * turret, firing and reload button with values worked out frame by frame. Most tests build a Solo,
 * a started host with no clients whose frame length the test picks; they raise an input, run
 * frames and read the tank's state. The refusal test needs a second peer, so it builds its own
 * world with one client. Expected headings come from NlerpHeading fed with its own last result,
 * never with the measured heading, so an error in the tank's turning adds up instead of being
 * absorbed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Rigidbody2D.h"
#include "engine/ui/Image.h"
#include "game/Scripts/Player/PlayerMovements.h"
#include "tests/game/match/MatchWorld.h"

namespace {

using match_test::MatchWorld;
using match_test::Peer;
using match_test::WorldOptions;

constexpr double kStep = 0.02;  // one physics step per frame

// Heading in degrees, -180..180, of a rotation about z.
float HeadingOf(const ta::Quaternion& q) {
    // A z of 270 becomes -90, while 180 itself stays positive.
    float z = q.eulerAngles().z;
    return z > 180 ? z - 360 : z;
}

// Where a normalised linear interpolation between two rotations about z lands, worked out on the
// angles: the rotation halfway quaternions make, not a linear step of the angle.
float NlerpHeading(float from, float to, float t) {
    // The difference is not wrapped, so the caller picks a target at most 180 degrees away. From 0
    // to -90 with t = 0.05, half is -45 degrees, atan2(-0.0354, 0.9854) gives -2.055 degrees, and
    // the result is -4.11 where a linear step would give -4.5.
    const float half = (to - from) * ta::Mathf::Deg2Rad / 2;
    return from + 2 * std::atan2(t * std::sin(half), (1 - t) + t * std::cos(half)) * ta::Mathf::Rad2Deg;
}

// Member order matters: host and tank refer into world, and the initialiser of tank is what starts
// the host, so world has to be built first.
struct Solo {
    MatchWorld world;
    Peer& host;
    PlayerMovements& tank;
    explicit Solo(double dt = kStep) : world(WorldOptions{.clients = 0, .dt = dt}), host(world.host()), tank(Start(world)) {}
    static PlayerMovements& Start(MatchWorld& w) {
        // EXPECT and not ASSERT, because a fatal assertion can only return from a void function.
        EXPECT_TRUE(w.StartHost());
        return w.host().OwnTank();
    }
    // One raise holds until the next: the tests raise a direction once and then run many frames on
    // it.
    void Move(ta::Vector2 v) { host.Within([&] { host.input().OnMoveAction.Raise(v); }); }
    void Aim(ta::Vector2 v) { host.Within([&] { host.input().OnTurretRotateAction.Raise(v); }); }
    void Fire() { host.Within([&] { host.input().OnFire1Action.Raise(true); }); }
    ta::Vector2 Velocity() const { return tank.rb->linearVelocity(); }
    float Heading() const { return HeadingOf(tank.playerTransform->rotation()); }
};

TEST(TankControl, HullMovesAlongItsHeadingWhileTurningTowardsTheInput) {
    struct Case {
        const char* name;
        ta::Vector2 input;
        // Heading 0 faces up and angles grow counter-clockwise, so right is -90 and left is 90.
        float targetHeading;  // where the input points
    };
    const Case cases[] = {
        {"a touch to the right drives at full speed", {0.01f, 0}, -90},
        {"full right", {1, 0}, -90},
        {"opposite the heading drives an arc", {0, -1}, 180},
        {"half left", {-0.5f, 0}, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Solo solo;
        solo.Move(c.input);
        float expected = 0;
        for (int step = 0; step < 40; ++step) {
            const ta::Vector3 up = solo.tank.playerTransform->up();
            solo.world.Frame();
            // The velocity is the heading's before this step's turn, at full speed whatever the input's size.
            EXPECT_NEAR(solo.Velocity().x, up.x * 5, 1e-3f);
            EXPECT_NEAR(solo.Velocity().y, up.y * 5, 1e-3f);
            // Factor 0.05 per physics step, not scaled by time. From 180 degrees away either way is shortest.
            expected = NlerpHeading(expected, c.targetHeading == 180 && solo.Heading() < 0 ? -180 : c.targetHeading, 0.05f);
            // Stops at the first step that differs, since later ones build on the same expected
            // value and would only repeat the failure.
            ASSERT_NEAR(solo.Heading(), expected, 0.05f) << "step " << step;
        }
    }
}

TEST(TankControl, MovementInputAtRestStopsTheTankAtOnce) {
    Solo solo;
    solo.Move({0, 1});
    solo.world.Step(0.5);
    ASSERT_NEAR(solo.Velocity().magnitude(), 5, 1e-3f);
    // Read before the release, so the comparison at the end also covers a turn made in the frame
    // that stops the tank.
    const float heading = solo.Heading();
    solo.Move({0, 0});
    solo.world.Frame();
    EXPECT_EQ(solo.Velocity(), ta::Vector2(0, 0));  // no coasting
    const ta::Vector3 at = solo.tank.playerTransform->position();
    solo.world.Step(0.5);
    EXPECT_TRUE(ta::Approximately(solo.tank.playerTransform->position(), at));
    EXPECT_FLOAT_EQ(solo.Heading(), heading);
}

// The blend factor is frame time times 2.5: 0.05 at 0.02 s and 0.1 at 0.04 s. From 90 degrees
// towards 0 the first frame therefore turns about 4.1 or 8.3 degrees.
TEST(TankControl, TurretTurnsAtARateScaledByFrameTime) {
    struct Case {
        const char* name;
        double dt;
        float startHeading;
        ta::Vector2 aim;
        // With no aim the target is the hull's heading, which stays 0 here because no movement is
        // raised.
        float target;
    };
    const Case cases[] = {
        {"at rest it swings back to the hull", 0.02, 90, {0, 0}, 0},
        {"at rest, a frame twice as long swings twice as far", 0.04, 90, {0, 0}, 0},
        {"aim to the right", 0.02, 0, {1, 0}, -90},
        {"aim down and left", 1.0 / 60, 0, {-1, -1}, 135},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Solo solo(c.dt);
        solo.tank.turretPivot->SetRotation(ta::Quaternion::Euler(0, 0, c.startHeading));
        solo.Aim(c.aim);
        float expected = c.startHeading;
        for (int frame = 0; frame < 10; ++frame) {
            solo.world.Frame();
            expected = NlerpHeading(expected, c.target, static_cast<float>(c.dt) * 2.5f);
            ASSERT_NEAR(HeadingOf(solo.tank.turretPivot->rotation()), expected, 0.05f) << "frame " << frame;
        }
    }
}

TEST(TankControl, FireHasA2Point5SecondCooldown) {
    struct Case {
        const char* name;
        double dt;
        // 24 frames of 0.1 s make 2.4 s. The boundary row uses 0.125 s, which binary floating
        // point holds exactly, so 20 frames add up to 2.5 s with no rounding to tip the
        // comparison.
        int frames;  // after the first shot
        bool fires;
    };
    const Case cases[] = {
        {"a press at 2.4 s does nothing", 0.1, 24, false},
        {"a press at exactly 2.5 s fires", 0.125, 20, true},
        {"a press later fires", 0.125, 30, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Solo solo(c.dt);
        const float t0 = static_cast<float>(solo.host.app->time.time);
        solo.host.Within([&] { solo.Fire(); });  // the first shot of a new tank goes at once
        ASSERT_EQ(solo.host.Shells().size(), 1u);
        EXPECT_FLOAT_EQ(solo.tank.nextFireTime, t0 + 2.5f);
        for (int f = 0; f < c.frames; ++f) solo.world.Frame();
        const std::size_t before = solo.host.wire().CallPayloads(match::pm::FireClientRPC.id).size();
        solo.Fire();
        const std::size_t after = solo.host.wire().CallPayloads(match::pm::FireClientRPC.id).size();
        // A press that is accepted moves nextFireTime on, and one within the cooldown leaves it as
        // the first shot set it.
        const bool fired = solo.tank.nextFireTime != t0 + 2.5f;
        EXPECT_EQ(fired, c.fires);
        EXPECT_EQ(after, before);  // no client to send to: the host only runs its own call
        // The presses come 2.4, 2.5 and 3.75 s after the first shot, when its shell is already
        // gone, so a shell found here is from the second press.
        EXPECT_EQ(solo.host.app->FindObjectsOfType<BulletBasicBehaviour>(true).size(), c.fires ? 1u : 0u)
            << "the first shell lives 2 s";
    }
}

TEST(TankControl, ADeadTankNeitherFiresNorMoves) {
    Solo solo;
    solo.host.Within([&] { solo.tank.isAlive.SetValue(false); });
    EXPECT_EQ(solo.tank.gameObject().tag, "Barrier");  // any change of isAlive
    const ta::Quaternion turret = solo.tank.turretPivot->rotation();
    solo.Move({1, 0});
    solo.Aim({1, 0});
    solo.Fire();
    solo.world.Step(0.5);
    EXPECT_TRUE(solo.host.Shells().empty());
    // Still at its initial 0: the press did not even start a cooldown.
    EXPECT_FLOAT_EQ(solo.tank.nextFireTime, 0);
    EXPECT_EQ(solo.Heading(), 0);
    EXPECT_EQ(solo.tank.turretPivot->rotation(), turret);
    // At speed 5 a living tank would have covered about 2.5 units in this half second.
    EXPECT_TRUE(ta::Approximately(solo.tank.playerTransform->position(), {0, 0, 0}));
}

TEST(TankControl, ANonOwnersFireIsRefusedAndItsCooldownRestarts) {
    MatchWorld world(WorldOptions{.clients = 1});
    ASSERT_TRUE(world.Start());
    Peer& client = world.client(1);
    // Client id 0 is the host, so this is the client's own copy of a tank it does not own.
    PlayerMovements& hostsTank = *client.Tank(0);
    client.Within([&] { hostsTank.TouchHandleFire1(); });
    EXPECT_TRUE(client.log->Contains(ta::LogLevel::Error, ta::net::kOwnershipRefusal));
    // The cooldown starts on this copy although the call is refused before anything is sent.
    EXPECT_GT(hostsTank.nextFireTime, 0);
    EXPECT_TRUE(client.wire().CallPayloads(match::pm::FireServerRPC.id).empty());
    // Gives a call that did go out time to reach the other peer and spawn a shell there.
    world.Step(0.5);
    for (auto& p : world.peers()) EXPECT_TRUE(p.Shells().empty());
}

TEST(TankControl, TheFireButtonFadesInOverTheReloadAndPlaysTheSoundOnce) {
    Solo solo(0.125);
    ta::GameObject& button = *solo.tank.fireBtn;
    ta::GameObject& loaded = button.transform().parent()->GetChild(0).gameObject();
    const auto alpha = [&] { return button.GetComponent<ta::Image>()->color.a; };
    EXPECT_TRUE(loaded.activeSelf());
    solo.Fire();
    struct Row {
        int frames;  // since the shot, of 0.125 s
        float alpha;
        bool shown;
        std::size_t sounds;
    };
    // The 2.5 s reload takes 20 frames, so alpha grows by 1/20 = 0.05 a frame. Row 21 checks that
    // the frame after the reload does not play the sound again.
    const Row rows[] = {{1, 0.05f, false, 0}, {10, 0.5f, false, 0}, {19, 0.95f, false, 0}, {20, 1, true, 1}, {21, 1, true, 1}};
    // Carried across the rows: their frame counts run from the one shot, not from the row before.
    int at = 0;
    for (const Row& r : rows) {
        for (; at < r.frames; ++at) solo.world.Frame();
        SCOPED_TRACE(r.frames);
        EXPECT_NEAR(alpha(), r.alpha, 1e-4f);
        EXPECT_EQ(loaded.activeSelf(), r.shown);
        const auto sounds = match_test::SoundsOf(*solo.host.app, 3);
        EXPECT_EQ(sounds.size(), r.sounds);
        for (const auto& p : sounds) EXPECT_EQ(p, ta::Vector3(0, 0, 0));
    }
    EXPECT_TRUE(solo.tank.shellLoaded);
    EXPECT_FLOAT_EQ(solo.tank.fireButtonValue, 1);
}

}  // namespace
