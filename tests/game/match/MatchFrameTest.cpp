// A frame of the match drawn offscreen, as the owner of one tank sees it.
#include <gtest/gtest.h>

#include <iostream>

#include "engine/render/RenderSystem.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/game/match/MatchWorld.h"

namespace {

using match_test::MatchWorld;
using match_test::Peer;
using match_test::WorldOptions;

void Drive(Peer& p, ta::Vector2 move, ta::Vector2 aim) {
    p.Within([&] {
        p.input().OnMoveAction.Raise(move);
        p.input().OnTurretRotateAction.Raise(aim);
    });
}

bool Bounced(const BulletBasicBehaviour* shell) { return shell->transform().up().y < 0; }

TEST(MatchFrame, TwoTanksAShellInFlightAndOneThatHasJustBounced) {
    MatchWorld world(WorldOptions{.clients = 1});
    Peer& viewer = world.client(1);
    auto& screen = viewer.app->Get<ta::RenderSystem>();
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
    ASSERT_TRUE(world.StepUntil([&] { return viewer.Shells().size() == 1 && Bounced(viewer.Shells()[0]); }, 1));
    world.host().Within([&] { world.host().input().OnFire1Action.Raise(true); });
    ASSERT_TRUE(world.StepUntil([&] { return viewer.Shells().size() == 2; }, 1));

    const auto file = ta::test::CaseDir() / "match-two-tanks.png";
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
    EXPECT_LT(ta::Vector2::Distance(hull, cam), 1.0f);
    EXPECT_FALSE(viewer.log->Contains(ta::LogLevel::Error, ""));
}

}  // namespace
