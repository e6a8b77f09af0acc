// The tank's effects and pickups on host and clients.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/fx/FxWorld.h"

namespace {

using namespace ta;
using namespace fx_test;
using namespace effect_templates;

// Runs the effects of client 1's tank on a host and one client, and separates what stays on one
// peer from what is shared. owner() is the client that controls the tank, other() the host with
// its remote copy; health and the flags are set on the owner and reach the host with w.Step().
// Pickups, zoom, shake and the thrown turret act on one peer's objects, so tests place or start
// them there, at times stepping that app alone. HookCamera() has to come before CameraSize(),
// which reads through the tank's camera reference.
struct Effects : ::testing::Test {
    World w{{.clients = 1, .runtimeMenu = true, .deathPanel = true}};
    void SetUp() override {
        ASSERT_TRUE(w.StartAll());
        w.Spread();
    }
    Peer& owner() { return w.client(1); }
    Peer& other() { return w.host(); }
    FX& Fx(Peer& p) { return *p.Tank(1); }
    PlayerMovements& Pm(Peer& p) { return p.Pm(1); }
    // Taken per peer, since a remote copy may stand slightly apart and a pickup has to touch the
    // copy on its own peer.
    Vector3 TankAt(Peer& p) { return Fx(p).transform().position(); }
    void SetHealth(int h) {
        owner().Within([&] { Pm(owner()).health.SetValue(h); });
        w.Step(0.1);
    }
    float CameraSize(Peer& p) { return Pm(p).vCam->GetComponent<FollowCamera>()->lens.orthographicSize; }
    // The match's tank finds the scene's follow camera; the test tank is handed it.
    void HookCamera() {
        owner().Within([&] { Pm(owner()).vCam = &owner().app->FindObjectOfType<FollowCamera>()->gameObject(); });
    }
};

TEST_F(Effects, AHealthPickupHealsByUpToThirtyAndStartsTheGlow) {
    // A pickup adds 30 up to a cap of 100: 10 becomes 40, and 80 becomes 100 instead of 110. At
    // full health it is still used up and still starts the glow.
    struct Case {
        int before, after;
    } cases[] = {{100, 100}, {10, 40}, {80, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        SetHealth(c.before);
        owner().Within([&] { Fx(owner()).isHealing.SetValue(false); });
        // Sound objects of an earlier case may still exist, so the later count is compared with
        // this one.
        const int sounds = owner().Count("SFX_4");
        Ref<GameObject> mine = &World::Place(owner(), kHealthIcon, TankAt(owner()));
        Ref<GameObject> theirs = &World::Place(other(), kHealthIcon, TankAt(other()));
        w.Step(0.1);
        EXPECT_FALSE(mine);
        EXPECT_FALSE(theirs) << "each peer removes its own copy";
        EXPECT_EQ(Pm(owner()).health.Value(), c.after);
        EXPECT_TRUE(Fx(owner()).isHealing.Value());
        EXPECT_EQ(owner().Count("SFX_4"), sounds + 1);
        EXPECT_EQ(other().Count("SFX_4"), 0) << "the sound stays on the owner's peer";
        EXPECT_EQ(Pm(other()).health.Value(), c.after);
    }
}

TEST_F(Effects, AWreckOrARemoteTankRemovesAPickupWithNoEffectOrSound) {
    // A remote tank: the host's copy of the client's tank.
    Ref<GameObject> remote = &World::Place(other(), kShieldIcon, TankAt(other()));
    w.Step(0.1);
    EXPECT_FALSE(remote);
    EXPECT_EQ(other().Count("SFX_5"), 0);
    EXPECT_EQ(owner().Count("SFX_5"), 0);
    // This outlasts the five seconds of spawn protection, so a shield still up afterwards could
    // only come from the pickup.
    w.Step(5.5);
    EXPECT_FALSE(Fx(owner()).isShielded.Value());

    // A wreck on its owner's peer.
    SetHealth(10);
    // Health is left at 10, where a living tank would be healed to 40, so the cleared flag is what
    // blocks the pickup.
    owner().Within([&] { Pm(owner()).isAlive.SetValue(false); });
    w.Step(0.1);
    Ref<GameObject> wreck = &World::Place(owner(), kHealthIcon, TankAt(owner()));
    w.Step(0.1);
    EXPECT_FALSE(wreck);
    EXPECT_EQ(Pm(owner()).health.Value(), 10);
    EXPECT_FALSE(Fx(owner()).isHealing.Value());
    EXPECT_EQ(owner().Count("SFX_4"), 0);

    // A trigger tagged "bullet" is left alone.
    GameObject& stray = owner().Within([&]() -> GameObject& {
        GameObject& go = owner().app->CreateGameObject("Stray");
        go.tag = "bullet";
        go.transform().SetPosition(TankAt(owner()));
        go.AddComponent<BoxCollider2D>().SetIsTrigger(true);
        return go;
    });
    Ref<GameObject> bullet = &stray;
    w.Step(0.1);
    EXPECT_TRUE(bullet);
}

TEST_F(Effects, AShieldTakenDuringTheSpawnProtectionDropsWithIt) {
    // A fresh tank for client 1, as a respawn makes it: its protection runs from now.
    w.host().Within([&] {
        GameObject& tank = w.host().app->Instantiate(*w.host().app->FindPrefab("Tank"), {0, 6, 0}, Quaternion::identity());
        tank.GetComponent<net::NetworkObject>()->SpawnAsPlayerObject(1);
    });
    w.Step(0.1);
    FX& fresh = *owner().Tank(1);
    ASSERT_NE(&fresh, nullptr);
    const double born = owner().app->time.time - 0.1;
    // With the 0.1 s above the tank is now 3 s old, and 2 s of its protection are left when it
    // takes the shield.
    w.Step(2.9);
    World::Place(owner(), kShieldIcon, fresh.transform().position());
    w.Step(0.1);
    EXPECT_EQ(owner().Count("SFX_5"), 1);
    // Steps until the tank has the given age, then pairs the owner's flag with the tag on the
    // host's copy. Ages have to be asked for in rising order, because the clock does not go back.
    auto shieldedAt = [&](double seconds) {
        w.StepUntil([&] { return owner().app->time.time >= born + seconds; }, 20);
        return std::make_pair(fresh.isShielded.Value(), other().Tank(1)->gameObject().tag);
    };
    EXPECT_EQ(shieldedAt(4.8), std::make_pair(true, std::string("Barrier")));
    // Protection and pickup share one flag, and the end of either clears it. The protection ends
    // first, at 5 s, and takes the shield along only 2 s after the pickup.
    EXPECT_EQ(shieldedAt(5.3), std::make_pair(false, std::string("Player"))) << "the first end drops it";
    EXPECT_FALSE(other().Tank(1)->shieldSprite->activeSelf());
    EXPECT_EQ(shieldedAt(15.5), std::make_pair(false, std::string("Player"))) << "the second end changes nothing";
}

TEST_F(Effects, TwoZoomsTwoSecondsApartLeaveTheCameraAt18ForGood) {
    HookCamera();
    World::Place(owner(), kCamIcon, TankAt(owner()));
    w.Step(kFrame * 2);
    EXPECT_EQ(CameraSize(owner()), 18);
    EXPECT_EQ(owner().Count("SFX_6"), 1);
    const double first = owner().app->time.time;
    w.StepUntil([&] { return owner().app->time.time >= first + 2; });
    World::Place(owner(), kCamIcon, TankAt(owner()));
    w.Step(kFrame * 2);
    // The first zoom began at size 8 and puts 8 back after 5 s. The second began 2 s later, when
    // the size was already 18, so at 7 s it puts 18 back and nothing is left to undo that.
    w.StepUntil([&] { return CameraSize(owner()) != 18; }, 6);
    EXPECT_NEAR(owner().app->time.time - first, 5, 0.1);
    EXPECT_EQ(CameraSize(owner()), 8);
    w.StepUntil([&] { return CameraSize(owner()) == 18; }, 6);
    EXPECT_NEAR(owner().app->time.time - first, 7, 0.1);
    w.Step(10);
    EXPECT_EQ(CameraSize(owner()), 18);
}

TEST_F(Effects, AZoomEndsOnTheFirstFrameWithItsTimeAdded) {
    HookCamera();
    FX& fx = Fx(owner());
    fx.fovTime = 0.5f;
    // The start of the zoom adds the length of the latest frame, so a frame of 0.125 s is run
    // first; a shorter one from the set-up would shift the count below.
    owner().app->Step(0.125);
    owner().Within([&] { fx.StartCoroutine(fx.CameraFovChange(18)); });
    // Frames of 0.125 s, one added inside the start: the sum is exactly 0.5 after the third frame,
    // so the fourth puts the size back.
    int frames = 0;
    // The limit of 20 makes a zoom that does not end fail the check instead of hanging. A sum of
    // exactly 0.5 does not end it yet; the fourth frame brings 0.625.
    while (CameraSize(owner()) == 18 && frames < 20) {
        owner().app->Step(0.125);
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(CameraSize(owner()), 8);

    owner().Within([&] { Pm(owner()).vCam.reset(); });
    owner().Within([&] { fx.StartCoroutine(fx.CameraFovChange(18)); });
    EXPECT_EQ(owner().app->FindObjectOfType<FollowCamera>()->lens.orthographicSize, 8) << "no camera: no zoom";
}

TEST_F(Effects, AShakeUndoesItsFirstStepAndLeavesTheOthers) {
    FX& fx = Fx(other());
    Transform& hull = *fx.playerTransform;
    const Vector3 p = hull.position();
    other().Within([&] { fx.Shake(); });
    EXPECT_EQ(hull.position(), p) << "the first offset is undone within the call";
    other().app->Step(kFrame);
    const Vector3 moved = hull.position();
    EXPECT_NE(moved, p);
    EXPECT_LE(std::abs(moved.x - p.x), 0.05f + 1e-5f);
    EXPECT_LE(std::abs(moved.y - p.y), 0.1f + 1e-5f);
}

TEST_F(Effects, TheThrownTurretFliesTwoToFourUnitsUpAndRightAndBecomesAnObstacle) {
    for (int run = 0; run < 5; ++run) {
        FX& fx = Fx(other());
        Transform& pivot = *fx.turretPivot;
        // The flight before left the turret where it landed, tagged as an obstacle. Pivot and tag
        // are both put back, since with the old tag the loop below would end at once.
        pivot.SetLocalPosition({0, 0, 0});
        GameObject& turretBody = pivot.GetChild(0).gameObject();
        turretBody.tag = "Untagged";
        const Vector3 start = pivot.position();
        float turned = 0;
        float lastAngle = pivot.eulerAngles().z;
        int steps = 0;
        other().Within([&] { fx.StartCoroutine(fx.Deadfx()); });
        while (turretBody.tag != "Barrier" && steps < 100) {
            const float angle = pivot.eulerAngles().z;
            // DeltaAngle takes the short way round, so going from 350 to 10 degrees counts as 20,
            // not 340.
            turned += std::abs(Mathf::DeltaAngle(lastAngle, angle));
            lastAngle = angle;
            other().app->Step(kFrame);
            ++steps;
        }
        EXPECT_NEAR(steps, 60, 1);
        const Vector3 end = pivot.position();
        // The least distance is 2 units over one second. A flight of 59 frames instead of 60
        // covers about 1.97 of them, and 0.01 more is allowed for rounding.
        EXPECT_GT(end.x - start.x, 2 * 59.0f / 60 - 0.01f);
        EXPECT_LT(end.x - start.x, 4);
        EXPECT_GT(end.y - start.y, 2 * 59.0f / 60 - 0.01f);
        EXPECT_LT(end.y - start.y, 4);
        EXPECT_LE(turned, 600);
        EXPECT_EQ(turretBody.tag, "Barrier");
    }
}

TEST_F(Effects, TheBlastLivesOneSecondOnEveryPeerWithOneExplosionSound) {
    const Vector3 at{1, 2, 0};
    owner().Within([&] { Fx(owner()).ExplodeServerRPC(at); });
    w.Step(kFrame * 3);
    for (auto& p : w.peers()) {
        EXPECT_EQ(p.Count("BlastParticle(Clone)"), 1) << p.app->config().name;
    }
    for (auto& p : w.peers()) {
        EXPECT_EQ(p.Count("SFX_2"), 1);
        for (Transform* t : p.app->FindObjectsOfType<Transform>(true)) {
            if (t->gameObject().name == "SFX_2") {
                EXPECT_EQ(t->position(), at);
            }
        }
    }
    // Three frames, 0.05 s, have already passed, so the checks fall at 0.95 s and 1.05 s, on
    // either side of one second.
    w.Step(0.9);
    for (auto& p : w.peers()) EXPECT_EQ(p.Count("BlastParticle(Clone)"), 1) << "0.95 s";
    w.Step(0.1);
    for (auto& p : w.peers()) EXPECT_EQ(p.Count("BlastParticle(Clone)"), 0) << p.app->config().name;
}

TEST_F(Effects, TheHealingGlowEndsWithinAHundredthOfAnEvenSecond) {
    owner().Within([&] { Fx(owner()).isHealing.SetValue(true); });
    double ended = -1;
    bool shownElsewhere = false;
    for (int f = 0; f < 300 && ended < 0; ++f) {
        w.Step(kFrame);
        shownElsewhere |= other().Tank(1)->healthSprite->GetComponent<SpriteRenderer>()->color.a > 0.5f;
        if (!Fx(owner()).isHealing.Value()) ended = owner().app->time.time;
    }
    ASSERT_GE(ended, 0);
    // Distance to the nearest even second: an end at 7.995 s gives 2 * round(3.9975) = 8 and a
    // distance of 0.005, which passes, while an end at 5 s would be 1 away.
    const double fromEven = std::abs(ended - 2 * std::round(ended / 2));
    EXPECT_LT(fromEven, 0.01 + 1e-6);
    EXPECT_TRUE(shownElsewhere) << "other peers show it while the flag is set";
    w.Step(0.1);
    for (auto& p : w.peers()) EXPECT_EQ(p.Tank(1)->healthSprite->GetComponent<SpriteRenderer>()->color.a, 0);
}

TEST_F(Effects, TheMuzzleFlashFollowsTheFiringFlagOnEveryPeer) {
    // True comes first, so that the second run shows the flash going off again.
    for (bool firing : {true, false}) {
        owner().Within([&] { Fx(owner()).isFiring.SetValue(firing); });
        w.Step(0.1);
        for (auto& p : w.peers()) EXPECT_EQ(Fx(p).muzzleFlash->activeSelf(), firing);
    }
}

TEST_F(Effects, InvisibilityMovesTheTankAndItsDirectChildrenBetweenTheTwoLayers) {
    FX& fx = Fx(owner());
    Transform& grandchild = fx.turretPivot->GetChild(0);
    for (int layer : {kInvisiblePlayerLayer, kPlayerLayer}) {
        // The call is a toggle: the first one moves the tank to the invisible layer and the second
        // brings it back.
        owner().Within([&] { fx.TriggerInvisibilityLayer(); });
        EXPECT_EQ(fx.gameObject().layer, layer);
        for (Transform* child : fx.transform().children()) EXPECT_EQ(child->gameObject().layer, layer);
        EXPECT_EQ(grandchild.gameObject().layer, 0) << "deeper objects keep theirs";
    }
}

}  // namespace
