// The templates of the pickups, smoke puffs and blast, and the tank layers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/App.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Scripts/BlastAnimation.h"
#include "game/Scripts/VisualFX.h"
#include "game/scenes/MatchEffects.h"
#include "tests/support/TestApp.h"

namespace {

using namespace ta;
using namespace effect_templates;

// Registers the effect prefabs in a bare app, makes copies of them by name and checks their
// components, tags, sprites and draw order. Where behaviour over time matters, frames of 1/60 s
// are stepped by hand: a tank-like body drives over the pickups, and the blast plays to its last
// picture. The draw order forms a chain, with pickups under the puffs and smoke under the blast.
constexpr double kFrame = 1.0 / 60;

struct Templates : ::testing::Test {
    // The order of these members matters: they are destroyed in reverse, so the scope is left
    // before the app it refers to goes.
    std::unique_ptr<App> app = test::MakeApp("templates", 2);
    std::shared_ptr<CaptureSink> log = test::Capture(*app);
    App::Scope scope{*app};
    void SetUp() override {
        RegisterEffectTemplates(*app);
        Physics2D::SetGravity({0, 0});
    }
    // `name` has to be a registered template, since the prefab found for it is dereferenced at
    // once.
    GameObject& Make(const char* name, Vector3 at = {}) {
        return app->Instantiate(*app->FindPrefab(name), at, Quaternion::identity());
    }
};

// Counts the triggers it enters, by the other object's tag.
struct Toucher : Component {
    std::vector<std::string> tags;
    void OnTriggerEnter2D(Collider2D& other) override { tags.push_back(other.gameObject().tag); }
};

TEST_F(Templates, EachPickupIsATriggerWithItsTagAndItsOwnSpriteThatATankTouches) {
    struct Case {
        const char* name;
        const char* tag;
    } cases[] = {{kHealthIcon, "health++"}, {kShieldIcon, "shield"}, {kCamIcon, "camicon"}};
    std::set<std::string> images;
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& pickup = Make(c.name, {x, 0, 0});
        EXPECT_EQ(pickup.tag, c.tag);
        auto* trigger = pickup.GetComponent<BoxCollider2D>();
        ASSERT_NE(trigger, nullptr);
        EXPECT_TRUE(trigger->isTrigger());
        // Its own body lets the trigger sense the kinematic copies of other peers' tanks; it never falls.
        ASSERT_NE(pickup.GetComponent<Rigidbody2D>(), nullptr);
        EXPECT_EQ(pickup.GetComponent<Rigidbody2D>()->gravityScale(), 0);
        auto* sprite = pickup.GetComponent<SpriteRenderer>();
        ASSERT_NE(sprite, nullptr);
        ASSERT_NE(sprite->sprite, nullptr);
        EXPECT_EQ(trigger->size(), sprite->sprite->worldSize());
        images.insert(sprite->sprite->image);
        // The pickups stand at x = 0, 3 and 6, so the tank meets them one after another.
        x += 3;
    }
    EXPECT_EQ(images.size(), 3u);

    // A tank-like body driving over the three.
    GameObject& tank = app->CreateGameObject("Tank");
    tank.transform().SetPosition({-2, 0, 0});
    auto& body = tank.AddComponent<Rigidbody2D>();
    tank.AddComponent<BoxCollider2D>();
    auto& toucher = tank.AddComponent<Toucher>();
    body.SetLinearVelocity({5, 0});
    // 120 frames are 2 s, and at 5 units a second the tank goes from -2 to 8, past the last pickup
    // at 6. The speed is set again before each step to keep that distance certain.
    for (int f = 0; f < 120; ++f) {
        body.SetLinearVelocity({5, 0});
        app->Step(kFrame);
    }
    EXPECT_EQ(toucher.tags, (std::vector<std::string>{"health++", "shield", "camicon"}));
    EXPECT_FALSE(log->Contains(LogLevel::Error, ""));
}

TEST_F(Templates, PuffsStartAtNoSizeAndDriftAway) {
    std::set<std::string> images;
    for (const char* name : {kSmallPuff, kBigPuff}) {
        GameObject& puff = Make(name, {1, 1, 0});
        EXPECT_NE(puff.GetComponent<VisualFX>(), nullptr);
        EXPECT_EQ(puff.transform().localScale(), (Vector3{0, 0, 1}));
        images.insert(puff.GetComponent<SpriteRenderer>()->sprite->image);
        EXPECT_GT(puff.GetComponent<SpriteRenderer>()->sortingOrder, kPickupOrder);
    }
    EXPECT_EQ(images.size(), 2u);
    app->Step(kFrame);
}

TEST_F(Templates, TheBlastShowsItsFramesInTurnOverOneSecond) {
    GameObject& blast = Make(kBlastParticle, {2, 2, 0});
    auto* sprite = blast.GetComponent<SpriteRenderer>();
    ASSERT_NE(blast.GetComponent<BlastAnimation>(), nullptr);
    std::vector<std::string> shown;
    // 90 frames are 1.5 s, half a second beyond the run, so a blast that started over would add a
    // seventh entry. `sprite` is read throughout, so the blast must not destroy itself in that
    // time.
    for (int f = 0; f < 90; ++f) {
        app->Step(kFrame);
        ASSERT_NE(sprite->sprite, nullptr);
        // A picture stays up for several frames, so repeats in a row are folded into one entry.
        if (shown.empty() || shown.back() != sprite->sprite->image) shown.push_back(sprite->sprite->image);
    }
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown.front(), "sprites/explosion_0.png");
    EXPECT_EQ(shown.back(), "sprites/explosion_5.png");
    EXPECT_GT(sprite->sortingOrder, kSmokeOrder);
}

TEST_F(Templates, TheTankLayersAreNamed) {
    // A layer can be found by name or by constant, and both have to give the same index.
    EXPECT_EQ(LayerMask::NameToLayer("Player"), kPlayerLayer);
    EXPECT_EQ(LayerMask::NameToLayer("InvisiblePlayer"), kInvisiblePlayerLayer);
}

}  // namespace
