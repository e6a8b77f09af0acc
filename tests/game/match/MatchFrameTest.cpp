// A frame of the match drawn offscreen, as the owner of one tank sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/game/match/MatchScript.h"

namespace {

using match_test::MatchWorld;
using match_test::Peer;
using match_test::WorldOptions;

// Raises each action once with the given value; the tests raise a move of {0, 0} to end a drive.
void Drive(Peer& p, ta::Vector2 move, ta::Vector2 aim) {
    p.Within([&] {
        p.input().OnMoveAction.Raise(move);
        p.input().OnTurretRotateAction.Raise(aim);
    });
}

// True once the shell's up direction points down the screen. It suits a shell fired upwards at the
// top wall: an aim of (-0.4, 1) has an up.y of about 0.93, which the bounce turns negative. A
// bounce off a side wall would not change that sign.
bool Bounced(const BulletBasicBehaviour* shell) { return shell->transform().up().y < 0; }

TEST(MatchFrame, TwoTanksAShellInFlightAndOneThatHasJustBounced) {
    MatchWorld world(WorldOptions{.clients = 1});
    Peer& viewer = world.client(1);
    auto& screen = viewer.app->Get<ta::RenderSystem>();
    // Only the viewer opens a screen, so the saved picture is the match as that client holds it.
    ASSERT_TRUE(screen.Open({.mode = ta::RenderMode::Headless, .width = 1280, .height = 720}));
    ASSERT_TRUE(world.Start());

    // The viewer drives towards the top wall, the host up and to the right beside it.
    Drive(viewer, {0, 1}, {-0.4f, 1});
    Drive(world.host(), {1, 1}, {0.3f, 1});
    world.Step(1.2);
    Drive(viewer, {0, 0}, {-0.4f, 1});
    Drive(world.host(), {0, 0}, {0.2f, 1});
    world.Step(1.0);

    viewer.Within([&] { viewer.input().OnFire1Action.Raise(true); });
    // The size is tested first, so the list is not indexed while it is still empty. Waiting for
    // the bounce before the host fires is what puts one bounced and one fresh shell in the same
    // frame.
    ASSERT_TRUE(world.StepUntil([&] { return viewer.Shells().size() == 1 && Bounced(viewer.Shells()[0]); }, 1));
    world.host().Within([&] { world.host().input().OnFire1Action.Raise(true); });
    ASSERT_TRUE(world.StepUntil([&] { return viewer.Shells().size() == 2; }, 1));

    const auto file = ta::test::CaseDir() / "match-two-tanks.png";
    // The request is made before the frame that serves it, and the file is read only after that
    // frame.
    screen.RequestScreenshot(file);
    world.Frame();
    std::cout << "frame saved: " << file.string() << "\n";

    ta::test::Shot shot(file);
    ASSERT_TRUE(shot.ok());
    EXPECT_EQ(shot.w(), 1280);
    EXPECT_EQ(shot.h(), 720);
    // The viewer's own tank is in the middle of the screen, the follow camera on it.
    const ta::Vector3 hull = viewer.OwnTank().playerTransform->position();
    const ta::Vector3 cam = viewer.app->FindObjectOfType<ta::Camera>()->transform().position();
    // Measured in two dimensions, so the camera's distance from the playing plane does not count.
    EXPECT_LT(ta::Vector2::Distance(hull, cam), 1.0f);
    EXPECT_FALSE(viewer.log->Contains(ta::LogLevel::Error, ""));
}

TEST(MatchFrame, FourTanksWithBarriersPickupsAndShells) {
    MatchWorld world(WorldOptions{.clients = 3});
    Peer& viewer = world.client(1);
    auto& screen = viewer.app->Get<ta::RenderSystem>();
    ASSERT_TRUE(screen.Open({.mode = ta::RenderMode::Headless, .width = 1280, .height = 720}));
    ASSERT_TRUE(world.Start());
    world.Step(21);  // a few rounds of pickups; spawn protection over
    // The four tanks gather where a barrier and a pickup lie closest together.
    const auto barriers = match_test::BarrierCentres(viewer);
    std::vector<ta::Vector3> pickups;
    for (auto* t : viewer.app->FindObjectsOfType<ta::Transform>())
        if (t->gameObject().tag == "health++" || t->gameObject().tag == "shield" || t->gameObject().tag == "camicon")
            pickups.push_back(t->position());
    // Both lists must have an entry, or the search below would find no pair and leave centre
    // unset.
    ASSERT_FALSE(barriers.empty());
    ASSERT_FALSE(pickups.empty());
    ta::Vector3 centre;
    float best = 1e9f;
    // Tries each barrier with each pickup and keeps the midpoint of the closest pair. A barrier at
    // (4, 0) and a pickup at (6, 2) give (5, 1), which puts the viewer at (5, -0.5).
    for (const auto& b : barriers)
        for (const auto& k : pickups)
            if (ta::Vector3::Distance(b, k) < best) {
                best = ta::Vector3::Distance(b, k);
                centre = (b + k) * 0.5f;
            }
    match_test::Place(viewer, centre + ta::Vector3(0, -1.5f, 0));
    match_test::Place(world.host(), centre + ta::Vector3(-4.5f, -2.5f, 0));
    match_test::Place(world.client(2), centre + ta::Vector3(4.5f, -2.5f, 0));
    match_test::Place(world.client(3), centre + ta::Vector3(2.5f, 2.5f, 0));
    Drive(world.host(), {0, 0}, {1, 0.4f});
    Drive(world.client(2), {0, 0}, {-1, -0.2f});
    Drive(world.client(3), {0, 0}, {0.6f, 1});
    Drive(viewer, {0, 0}, {-0.3f, 1});
    // Gives the new positions and turret aims time to settle and to reach the viewer before anyone
    // fires.
    world.Step(2);
    match_test::Fire(world.client(3));
    match_test::Fire(world.host());
    world.Step(0.07);
    match_test::Fire(viewer);
    // Three tanks have fired, but two shells are enough, as the first may be gone before the last
    // appears.
    ASSERT_TRUE(world.StepUntil([&] { return viewer.Shells().size() >= 2; }, 1));

    const auto file = ta::test::CaseDir() / "match-four-tanks.png";
    screen.RequestScreenshot(file);
    world.Frame();
    std::cout << "frame saved: " << file.string() << "\n";
    ta::test::Shot shot(file);
    ASSERT_TRUE(shot.ok());
    // Five is the smallest number of barriers a layout has.
    EXPECT_GE(match_test::BarrierCentres(viewer).size(), 5u);
    EXPECT_GT(match_test::Pickups(viewer), 0);
}

}  // namespace
