/*
 * Loads pictures as sprites, then checks how renderers mix their colours and when they join or
 * leave the list of visible ones. Each test makes its own app and works through that app's
 * registry and log. A load that fails gives a null sprite, so an ASSERT stands before the first
 * dereference of each loaded one.
 */
#include <gtest/gtest.h>

#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

TEST(Sprite, LoadsFromTheAssetsFolderWithItsPivot) {
    auto app = test::MakeApp();
    auto hull = LoadSprite(*app, "sprites/tank_hull.png");
    ASSERT_TRUE(hull);
    EXPECT_EQ(hull->width, 64);
    EXPECT_EQ(hull->height, 64);
    // With no pivot passed, the middle of the picture is used: 64 / 2 = 32 on both axes.
    EXPECT_EQ(hull->pivot, Vector2(32, 32));
    // 64 pixels span one world unit here, so 64 x 64 comes out as 1 x 1.
    EXPECT_EQ(hull->worldSize(), Vector2(1, 1));
    auto wall = LoadSprite(*app, "sprites/barrier_wall.png");
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->worldSize(), Vector2(2, 0.5f));
    auto flash = LoadSprite(*app, "sprites/muzzle_flash.png", Vector2(16, 31));
    ASSERT_TRUE(flash);
    EXPECT_EQ(flash->pivot, Vector2(16, 31));
}

TEST(Sprite, MissingPictureIsNullAndLoggedOnce) {
    auto app = test::MakeApp();
    auto log = test::Capture(*app);
    EXPECT_FALSE(LoadSprite(*app, "sprites/nope.png"));
    EXPECT_FALSE(LoadSprite(*app, "sprites/nope.png"));
    // Both loads fail on the same path, yet the count stays 1: the repeat must be silent.
    EXPECT_EQ(log->Count(LogLevel::Error, "sprites/nope.png"), 1);
}

TEST(SpriteRenderer, MaterialIsCopiedOnceAndOnlyForItself) {
    auto app = test::MakeApp();
    auto shared = std::make_shared<Material>(Material{Color(1, 0, 0)});
    auto& a = app->CreateGameObject("A").AddComponent<SpriteRenderer>();
    auto& b = app->CreateGameObject("B").AddComponent<SpriteRenderer>();
    a.sharedMaterial = b.sharedMaterial = shared;
    a.color = Color(1, 1, 1, 0.5f);

    Material& own = a.material();
    EXPECT_EQ(own.color, Color(1, 0, 0)) << "the copy starts as the shared one";
    own.color = Color(0, 0, 1);
    EXPECT_EQ(&a.material(), &own) << "copied once";
    // The drawn colour is the renderer's colour times the material's, channel by channel: (1, 1,
    // 1, 0.5) times (0, 0, 1, 1) gives half-transparent blue.
    EXPECT_EQ(a.drawColor(), Color(0, 0, 1, 0.5f));
    EXPECT_EQ(b.drawColor(), Color(1, 0, 0));
    EXPECT_EQ(shared->color, Color(1, 0, 0));

    // A new shared material replaces the copy; asking for its own again copies the new one.
    a.sharedMaterial = shared;
    // This call makes the copy that the next check sees, so the two must stay in this order.
    EXPECT_EQ(a.material().color, Color(1, 0, 0));
    EXPECT_NE(a.sharedMaterial, shared);

    auto& plain = app->CreateGameObject("C").AddComponent<SpriteRenderer>();
    plain.color = Color(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(plain.drawColor(), Color(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(plain.material().color, Color::white());
}

TEST(SpriteRenderer, DrawnWhileActiveAndEnabledInTheOrderItBecameSo) {
    auto app = test::MakeApp();
    auto& reg = app->Get<SpriteRegistry>();
    auto& a = app->CreateGameObject("A").AddComponent<SpriteRenderer>();
    auto& parent = app->CreateGameObject("Parent");
    auto& child = app->CreateGameObject("Child", &parent.transform());
    auto& b = child.AddComponent<SpriteRenderer>();
    using List = std::vector<SpriteRenderer*>;
    EXPECT_EQ(reg.visible(), (List{&a, &b}));
    parent.SetActive(false);
    EXPECT_EQ(reg.visible(), (List{&a}));
    a.SetEnabled(false);
    parent.SetActive(true);
    a.SetEnabled(true);
    // The list keeps the order of becoming visible, not of creation. B returned with its parent
    // while A was still disabled, so A now comes last.
    EXPECT_EQ(reg.visible(), (List{&b, &a}));
    app->Destroy(child);
    app->Step(0.01);
    EXPECT_EQ(reg.visible(), (List{&a}));
}

}  // namespace
}  // namespace ta
