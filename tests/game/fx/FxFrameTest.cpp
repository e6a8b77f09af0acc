// A frame of the match drawn offscreen with the tank effects in it: a smoking tank, a wreck with its
// thrown turret and big smoke, a shielded tank and the three pickups.
#include <gtest/gtest.h>

#include <iostream>

#include "engine/render/Camera.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/RenderSystem.h"
#include "game/Scripts/Player/FX.h"
#include "game/scenes/MatchEffects.h"
#include "game/scenes/MatchTemplates.h"
#include "net/objects/NetworkObject.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/game/match/MatchWorld.h"

namespace {

using namespace ta;
using match_test::MatchWorld;
using match_test::Peer;
using match_test::WorldOptions;

PlayerMovements& SpawnTank(Peer& host, Vector3 at) {
    return *host.Within([&] {
        GameObject& go = host.app->Instantiate(*host.app->FindPrefab(match_templates::kTank), at, Quaternion::identity());
        go.GetComponent<net::NetworkObject>()->Spawn();
        return go.GetComponent<PlayerMovements>();
    });
}

TEST(FxFrame, ASmokingTankAWreckAShieldedTankAndThePickups) {
    MatchWorld world(WorldOptions{.clients = 0});
    Peer& host = world.host();
    auto& screen = host.app->Get<RenderSystem>();
    ASSERT_TRUE(screen.Open({.mode = RenderMode::Headless, .width = 1280, .height = 720}));
    ASSERT_TRUE(world.Start());
    // The scene is laid out around the spawn point p; the host's own tank smokes on the left.
    const Vector3 p = host.OwnTank().transform().position();
    const Vector3 smoking = p + Vector3{-5.5f, 0.5f, 0};
    host.Within([&] { host.OwnTank().transform().SetPosition(smoking); });

    PlayerMovements& wreck = SpawnTank(host, p + Vector3{-3, -3.5f, 0});
    world.Step(5.5);  // past both tanks' spawn protection
    host.Within([&] {
        host.OwnTank().health.SetValue(15);
        wreck.health.SetValue(10);
    });
    world.Step(0.1);
    host.Within([&] {
        wreck.health.SetValue(-20);
        wreck.gameObject().GetComponent<FX>()->Die();
    });
    const Vector3 pickups[] = {p + Vector3{-2, 2.5f, 0}, p + Vector3{0, 2.5f, 0}, p + Vector3{2, 2.5f, 0}};
    const char* names[] = {effect_templates::kHealthIcon, effect_templates::kShieldIcon, effect_templates::kCamIcon};
    host.Within([&] {
        for (int i = 0; i < 3; ++i)
            host.app->Instantiate(*host.app->FindPrefab(names[i]), pickups[i], Quaternion::identity());
    });
    world.Step(3);
    PlayerMovements& shielded = SpawnTank(host, p + Vector3{4.5f, 0.5f, 0});
    world.Step(0.5);
    // Every tank the host owns hooks the follow camera; the picture wants it on the spawn point.
    host.Within([&] {
        auto* rig = host.app->FindObjectOfType<FollowCamera>();
        rig->follow = {};
        rig->transform().SetPosition({p.x, p.y, rig->transform().position().z});
    });
    world.Step(0.1);

    const auto file = test::CaseDir() / "fx-effects.png";
    screen.RequestScreenshot(file);
    world.Frame();
    std::cout << "frame saved: " << file.string() << "\n";

    test::Shot shot(file);
    ASSERT_TRUE(shot.ok());
    const CameraView view = Camera::main(*host.app)->View(1280, 720);
    auto around = [&](Vector3 world, int half, const std::function<bool(const test::Rgba&)>& match) {
        const Vector2 s = view.WorldToScreen(world);
        return shot.Count(match, static_cast<int>(s.x) - half, static_cast<int>(s.y) - half, static_cast<int>(s.x) + half,
                          static_cast<int>(s.y) + half);
    };
    // The badges' rims: red, blue, amber.
    EXPECT_GT(around(pickups[0], 24, [](const test::Rgba& c) { return c.r > 180 && c.g < 90 && c.b < 90; }), 40);
    EXPECT_GT(around(pickups[1], 24, [](const test::Rgba& c) { return c.b > 160 && c.r < 110; }), 40);
    EXPECT_GT(around(pickups[2], 24, [](const test::Rgba& c) { return c.r > 180 && c.g > 120 && c.b < 90; }), 40);
    // Smoke is grey: above the smoking tank and the wreck there are puffs.
    auto grey = [](const test::Rgba& c) { return std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12 && c.r > 60; };
    EXPECT_GT(around(smoking, 80, grey), 50);
    EXPECT_GT(around(wreck.transform().position(), 80, grey), 50);
    EXPECT_EQ(shielded.gameObject().tag, "Barrier");
    EXPECT_TRUE(shielded.gameObject().GetComponent<FX>()->shieldSprite->activeSelf());
    EXPECT_EQ(wreck.turretPivot->GetChild(0).gameObject().tag, "Barrier");
    EXPECT_FALSE(host.log->Contains(LogLevel::Error, ""));
}

}  // namespace
