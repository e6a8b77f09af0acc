// The small scene components: the self-removing timer, the turret tint, the music fade-in and the
// health icon.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/App.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Scripts/BGMNormaliser.h"
#include "game/Scripts/HealthIconBehaviour.h"
#include "game/Scripts/LifeTime.h"
#include "game/Scripts/PlayerColorManager.h"
#include "tests/support/TestApp.h"

namespace {

using namespace ta;

// Steps an App by hand, frame by frame, and checks what four small components leave behind on the
// objects they are added to. The fixture gives each test a fresh App, and the test builds its own
// objects, adds the component under test and reads the result after a known number of frames. Both
// music tests get their data from one helper, which records the volume after every frame.
constexpr double kFrame = 1.0 / 60;

struct SceneEffects : ::testing::Test {
    std::unique_ptr<App> app = test::MakeApp("effects", 5);
    // Declared after the App it refers to, so it is set up second and torn down first.
    App::Scope scope{*app};
};

TEST_F(SceneEffects, LifeTimeRemovesItsObjectThatLongAfterItStarts) {
    // The clock is already at half a second when the timer is added, so a lifetime counted from
    // the App's start would end too early and fail.
    test::StepFor(0.5, kFrame, *app);
    GameObject& go = app->CreateGameObject("Blast");
    go.AddComponent<LifeTime>(1.0f);
    Ref<GameObject> blast = &go;
    double lived = 0;
    // The reference turns false once the object is gone. The limit of 3 ends the loop even if that
    // never happens.
    while (blast && lived < 3) {
        app->Step(kFrame);
        lived += kFrame;
    }
    EXPECT_NEAR(lived, 1.0, 1.5 * kFrame);
}

TEST_F(SceneEffects, PlayerColorManagerTintsOnlyItsTurretsOwnMaterial) {
    auto shared = std::make_shared<Material>();
    GameObject& turret = app->CreateGameObject("Turret");
    auto& turretSprite = turret.AddComponent<SpriteRenderer>();
    // Both sprites share one material, so a tint written into it would also show on the other
    // sprite.
    turretSprite.sharedMaterial = shared;
    GameObject& other = app->CreateGameObject("Other");
    auto& otherSprite = other.AddComponent<SpriteRenderer>();
    otherSprite.sharedMaterial = shared;

    const Color tint{0.2f, 0.6f, 0.9f, 1};
    app->CreateGameObject("Tint").AddComponent<PlayerColorManager>(Ref<GameObject>(&turret), tint);
    app->Step(kFrame);
    EXPECT_EQ(turretSprite.drawColor(), tint);
    EXPECT_EQ(otherSprite.drawColor(), Color::white());
    EXPECT_EQ(shared->color, Color::white());
    EXPECT_EQ(turretSprite.color, Color::white()) << "the material, not the tint";
}

// The volume after each frame, from the fade's start, for `seconds` at 60 frames a second.
std::vector<float> Fade(App& app, float target, double seconds) {
    GameObject& music = app.CreateGameObject("Music");
    auto& source = music.AddComponent<AudioSource>();
    // Starting at full volume makes a first value near zero proof that the component silenced the
    // source.
    source.SetVolume(1);
    music.AddComponent<BGMNormaliser>(target);
    std::vector<float> volumes;
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
        app.Step(kFrame);
        volumes.push_back(source.volume());
    }
    return volumes;
}

TEST_F(SceneEffects, MusicAboveHalfRisesFromSilenceAndStopsForGoodAtTheFirstFrameAt0_5) {
    const std::vector<float> v = Fade(*app, 0.8f, 30);
    // The volume gains a tenth of its distance to the target per second: 0.8 * 0.1 / 60, about
    // 0.0013, in the first frame.
    EXPECT_NEAR(v[0], 0.8f * 0.1f * kFrame, 1e-6f) << "from silence: one frame's rise";
    size_t reached = 0;
    while (reached < v.size() && v[reached] < 0.5f) ++reached;
    ASSERT_LT(reached, v.size());
    // 0.8 (1 - e^(-0.1 t)) = 0.5 at t = 10 ln(1.6 / 0.6), about 9.8 s.
    EXPECT_NEAR(reached * kFrame, 9.8, 0.1);
    // Near 0.5 a frame adds only 0.3 * 0.1 / 60 = 0.0005, so the first value past the limit is
    // still under 0.501.
    EXPECT_LT(v[reached], 0.501f);
    for (size_t i = 1; i < reached; ++i) EXPECT_GT(v[i], v[i - 1]);
    for (size_t i = reached; i < v.size(); ++i) EXPECT_EQ(v[i], v[reached]) << i;
}

TEST_F(SceneEffects, MusicBelowHalfApproachesItsTargetForAsLongAsTheSceneLasts) {
    const std::vector<float> v = Fade(*app, 0.3f, 60);
    for (size_t i = 1; i < v.size(); ++i) {
        EXPECT_GE(v[i], v[i - 1]);
        EXPECT_LT(v[i], 0.3f);
    }
    EXPECT_NEAR(v.back(), 0.3f * (1 - std::exp(-6.0f)), 0.0001f);
    // After 60 s the gap is about 0.0007 and a frame adds about 0.000001, still more than the
    // float spacing near 0.3.
    EXPECT_GT(v.back(), v[v.size() - 2]) << "still rising after a minute";
}

TEST_F(SceneEffects, HealthIconLeavesItsObjectAsItWas) {
    GameObject& icon = app->CreateGameObject("HealthIcon");
    icon.transform().SetLocalScale({2, 3, 1});
    icon.AddComponent<HealthIconBehaviour>();
    const auto before = icon.transform().localScale();
    test::StepFor(1, kFrame, *app);
    EXPECT_EQ(icon.transform().localScale(), before);
}

}  // namespace
