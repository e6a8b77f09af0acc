/*
 * Checks how a follow object glides after its target and passes its place and lens size to the
 * screen's camera. The tests build a fresh app with a target, a camera and a follow, move the
 * target, step frames and read the transforms back. Positions change only inside a step, so
 * assertions come after stepping. A damping of 0 makes the follow arrive within one frame, which
 * lets the later tests expect exact positions.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

// `app` must stay the first member: the references below are initialised from it in declaration
// order.
struct Rig {
    std::unique_ptr<App> app = test::MakeApp();
    GameObject& hull = app->CreateGameObject("Hull");
    Camera& camera = app->CreateGameObject("Main Camera").AddComponent<Camera>();
    FollowCamera& follow = app->CreateGameObject("Follow").AddComponent<FollowCamera>();
    Rig() {
        camera.transform().SetPosition({0, 0, -10});
        follow.follow = &hull.transform();
    }
};

// The follow closes 99% of the gap in `damping` seconds whatever the frame rate.
TEST(FollowCamera, GlidesToTheTargetInDampingTimeAtAnyFrameRate) {
    for (double dt : {1.0 / 30, 1.0 / 60, 1.0 / 240}) {
        Rig rig;
        rig.follow.damping = 0.5f;
        rig.hull.transform().SetPosition({10, -4});
        // This first frame counts towards the damping time, so the later `StepFor` runs for 0.5 -
        // dt and the total is 0.5 s.
        rig.app->Step(dt);  // Start
        Vector3 early = rig.follow.transform().position();
        EXPECT_GT(early.x, 0);
        EXPECT_LT(early.x, 5) << "a smooth follow does not jump";
        test::StepFor(0.5 - dt, dt, *rig.app);
        Vector3 p = rig.follow.transform().position();
        // 99% of the way to (10, -4) is (9.9, -3.96).
        EXPECT_NEAR(p.x, 9.9, 0.02) << "dt " << dt;
        EXPECT_NEAR(p.y, -3.96, 0.02) << "dt " << dt;
        EXPECT_EQ(p.z, 0) << "only the plane is followed";
    }
}

TEST(FollowCamera, DrivesTheScreensCameraAndItsLensZooms) {
    Rig rig;
    rig.follow.damping = 0;
    rig.hull.transform().SetPosition({3, 2, 7});
    rig.app->Step(1.0 / 60);
    EXPECT_EQ(rig.follow.transform().position(), Vector3(3, 2, 0));
    // The target's z of 7 is ignored, and the camera keeps its own z of -10, set by the rig. Both
    // moves happen in the same step, so the camera does not lag a frame behind.
    EXPECT_EQ(rig.camera.transform().position(), Vector3(3, 2, -10));
    EXPECT_EQ(rig.camera.orthographicSize, 5);

    rig.follow.lens.orthographicSize = 18;
    rig.hull.transform().SetPosition({-1, 0});
    rig.app->Step(1.0 / 60);
    EXPECT_EQ(rig.camera.orthographicSize, 18);
    EXPECT_EQ(rig.camera.transform().position(), Vector3(-1, 0, -10));
}

TEST(FollowCamera, WithoutATargetStaysAndALostTargetIsLetGo) {
    Rig rig;
    rig.follow.follow = nullptr;
    rig.follow.transform().SetPosition({4, 4});
    test::StepFor(0.5, 1.0 / 60, *rig.app);
    EXPECT_EQ(rig.follow.transform().position(), Vector3(4, 4, 0));

    rig.follow.follow = &rig.hull.transform();
    rig.follow.damping = 0;
    rig.app->Step(1.0 / 60);
    EXPECT_EQ(rig.follow.transform().position(), Vector3(0, 0, 0));
    rig.hull.transform().SetPosition({5, 5});
    rig.app->Destroy(rig.hull);  // at the end of the frame, after the rig's last follow
    test::StepFor(0.1, 1.0 / 60, *rig.app);
    // The pointer must read as empty once its target is destroyed. The remaining frames of the 0.1
    // s then leave the follow at the last place it reached, (5, 5).
    EXPECT_FALSE(rig.follow.follow);
    EXPECT_EQ(rig.follow.transform().position(), Vector3(5, 5, 0));
}

TEST(FollowCamera, OnlyTheFirstActiveOneDrivesTheCamera) {
    Rig rig;
    rig.follow.gameObject().SetActive(false);
    auto& second = rig.app->CreateGameObject("Second").AddComponent<FollowCamera>();
    second.lens.orthographicSize = 9;
    auto& third = rig.app->CreateGameObject("Third").AddComponent<FollowCamera>();
    third.lens.orthographicSize = 11;

    EXPECT_EQ(rig.app->FindObjectOfType<FollowCamera>(), &second);
    EXPECT_EQ(FollowCamera::active(*rig.app), &second);
    rig.app->Step(1.0 / 60);
    // Each follow has its own lens size, so the camera's size tells which one drove it: 9 for the
    // second, 11 for the third.
    EXPECT_EQ(rig.camera.orthographicSize, 9);
    second.SetEnabled(false);
    rig.app->Step(1.0 / 60);
    EXPECT_EQ(rig.camera.orthographicSize, 11);
}

}  // namespace
}  // namespace ta
