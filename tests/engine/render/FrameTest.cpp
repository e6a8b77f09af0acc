// Frames drawn offscreen and read back from their screenshots: where sprites land and in what colour.
#include <gtest/gtest.h>

#include "engine/render/FollowCamera.h"
#include "tests/engine/render/HeadlessScene.h"

namespace ta {
namespace {

using test::Rgba;

class Frame : public test::HeadlessScene {};

bool Magenta(const Rgba& c) { return c.r > 200 && c.g < 60 && c.b > 200; }

TEST_F(Frame, TintedSpriteAtItsPlaceAndNothingOfHiddenOnes) {
    AddSprite("Tank", {1, 0.5f}, Color(0.2f, 0.8f, 0.4f));
    AddSprite("Inactive", {-1, -0.5f}, Color(1, 0, 1)).gameObject().SetActive(false);
    AddSprite("Disabled", {-2, 1}, Color(1, 0, 1)).SetEnabled(false);
    AddSprite("Clear", {0, -1.5f}, Color(1, 0, 1, 0));
    auto& later = AddSprite("HiddenLater", {2, -1.5f}, Color(1, 0, 1));
    app->Step(1.0 / 60);
    later.gameObject().SetActive(false);

    test::Shot shot = Render();
    ASSERT_EQ(shot.w(), 320);
    ASSERT_EQ(shot.h(), 240);
    const Rgba tint{51, 204, 102};
    // One world unit square: 48 pixels, centred on (208, 96).
    for (auto [x, y] : {std::pair{208, 96}, {186, 75}, {230, 117}}) EXPECT_PRED3(test::Near, shot.At(x, y), tint, 3) << x << "," << y;
    for (auto [x, y] : {std::pair{208 + 30, 96}, {208, 96 - 30}}) EXPECT_PRED3(test::Near, shot.At(x, y), kBackground, 0);
    EXPECT_EQ(shot.Count(Magenta), 0);
    EXPECT_PRED3(test::Near, shot.At(X(-1), Y(-0.5f)), kBackground, 0);
}

TEST_F(Frame, AlphaBlendsTheTintWithWhatIsBehind) {
    AddSprite("Ghost", {0, 0}, Color(1, 0, 0, 0.5f));
    AddSprite("Under", {1, 0}, Color(0, 1, 0)).sortingOrder = -1;
    AddSprite("Over", {0.5f, 0}, Color(1, 1, 1, 0.25f));
    test::Shot shot = Render();
    EXPECT_PRED3(test::Near, shot.At(X(-0.3f), Y(0)), (Rgba{128, 0, 51}), 3);
    // A quarter of white over green.
    EXPECT_PRED3(test::Near, shot.At(X(0.8f), Y(0)), (Rgba{64, 255, 64}), 3);
}

TEST_F(Frame, OwnMaterialRecoloursOneSpriteOfThoseSharingIt) {
    auto shared = std::make_shared<Material>(Material{Color(1, 1, 0)});
    auto& turret = AddSprite("Turret", {-1, 0}, Color::white());
    auto& other = AddSprite("Other", {1, 0}, Color(1, 0.5f, 1));
    turret.sharedMaterial = shared;
    other.sharedMaterial = shared;
    turret.material().color = Color(0, 1, 1);

    test::Shot shot = Render();
    EXPECT_PRED3(test::Near, shot.At(X(-1), Y(0)), (Rgba{0, 255, 255}), 2);
    // Tint times the untouched shared colour.
    EXPECT_PRED3(test::Near, shot.At(X(1), Y(0)), (Rgba{255, 128, 0}), 2);
    EXPECT_EQ(shared->color, Color(1, 1, 0));
}

// One picture, drawn upright, turned and mirrored: each sprite keeps its own tint whatever was
// drawn with the picture before it.
TEST_F(Frame, SpritesSharingAPictureKeepTheirOwnTints) {
    AddSprite("Upright", {-1.5f, 0}, Color(1, 0, 0));
    AddSprite("Turned", {0, 0}, Color(0, 1, 0)).transform().SetEulerAngles({0, 0, 45});
    AddSprite("Mirrored", {1.5f, 0}, Color(0, 0, 1)).transform().SetLocalScale({-1, 1, 1});
    AddSprite("UprightAgain", {0, 1.5f}, Color(1, 1, 0));
    test::Shot shot = Render();
    EXPECT_PRED3(test::Near, shot.At(X(-1.5f), Y(0)), (Rgba{255, 0, 0}), 2);
    EXPECT_PRED3(test::Near, shot.At(X(0), Y(0)), (Rgba{0, 255, 0}), 2);
    EXPECT_PRED3(test::Near, shot.At(X(0.6f), Y(0)), (Rgba{0, 255, 0}), 2) << "a turned square reaches further";
    EXPECT_PRED3(test::Near, shot.At(X(1.5f), Y(0)), (Rgba{0, 0, 255}), 2);
    EXPECT_PRED3(test::Near, shot.At(X(0), Y(1.5f)), (Rgba{255, 255, 0}), 2);
}

TEST_F(Frame, HigherSortingOrderCoversWhateverTheCreationOrder) {
    AddSprite("Top", {0, 0}, Color(0, 1, 0)).sortingOrder = 5;
    AddSprite("Bottom", {0.5f, 0}, Color(1, 0, 0)).sortingOrder = 2;
    AddSprite("Last", {-0.5f, 0}, Color(1, 1, 1)).sortingOrder = 2;
    test::Shot shot = Render();
    EXPECT_PRED3(test::Near, shot.At(X(0.25f), Y(0)), (Rgba{0, 255, 0}), 2);
    EXPECT_PRED3(test::Near, shot.At(X(-0.25f), Y(0)), (Rgba{0, 255, 0}), 2);
    EXPECT_PRED3(test::Near, shot.At(X(0.75f), Y(0)), (Rgba{255, 0, 0}), 2);
}

// How the transform and the sprite's pivot place the picture: a 64 px sprite whose top half is
// opaque, drawn at the origin.
struct PlacementCase {
    const char* name;
    Vector2 pivot;  // sprite pixels from the top left
    float rotationZ;
    Vector3 scale;
    std::vector<Vector2> covered;  // world points that show the sprite
    std::vector<Vector2> empty;    // world points that show the background
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class Placement : public test::HeadlessScene, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(Placement, PictureLandsWhereTheTransformPutsIt) {
    const PlacementCase& c = GetParam();
    auto topHalf = test::WritePng(dir / "top.png", 64, 64, [](int, int y) { return y < 32 ? Rgba{255, 255, 255} : Rgba{0, 0, 0, 0}; });
    auto& r = AddSprite("S", {0, 0}, Color(1, 0.5f, 0), LoadSprite(*app, topHalf.string(), c.pivot));
    r.transform().SetEulerAngles({0, 0, c.rotationZ});
    r.transform().SetLocalScale(c.scale);
    test::Shot shot = Render();
    for (Vector2 p : c.covered) EXPECT_PRED3(test::Near, shot.At(X(p.x), Y(p.y)), (Rgba{255, 128, 0}), 3) << p.x << "," << p.y;
    for (Vector2 p : c.empty) EXPECT_PRED3(test::Near, shot.At(X(p.x), Y(p.y)), kBackground, 0) << p.x << "," << p.y;
}

INSTANTIATE_TEST_SUITE_P(
    Frame, Placement,
    ::testing::Values(
        PlacementCase{"Upright", {32, 32}, 0, {1, 1, 1}, {{0, 0.25f}, {-0.4f, 0.4f}}, {{0, -0.25f}, {0, 0.6f}}},
        // Counter-clockwise: the top half turns to the left.
        PlacementCase{"QuarterTurn", {32, 32}, 90, {1, 1, 1}, {{-0.25f, 0}, {-0.4f, 0.4f}}, {{0.25f, 0}}},
        PlacementCase{"Doubled", {32, 32}, 0, {2, 2, 1}, {{0.9f, 0.9f}, {0, 0.1f}}, {{0, -0.25f}, {1.1f, 0.5f}}},
        // A pivot on the bottom edge stands the picture on the object's position.
        PlacementCase{"BottomPivot", {32, 64}, 0, {1, 1, 1}, {{0, 0.75f}}, {{0, 0.25f}, {0, -0.25f}}},
        // Mirrored about a pivot on the left edge: the picture reaches to the left.
        PlacementCase{"MirroredX", {0, 32}, 0, {-1, 1, 1}, {{-0.5f, 0.25f}}, {{0.5f, 0.25f}}},
        PlacementCase{"MirroredY", {32, 32}, 0, {1, -1, 1}, {{0, -0.25f}}, {{0, 0.25f}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Frame, FollowCameraAndItsLensDecideWhatTheScreenShows) {
    auto& target = app->CreateGameObject("Hull");
    target.transform().SetPosition({2, 1});
    AddSprite("OnHull", {2, 1}, Color(0, 1, 0));
    auto& rig = app->CreateGameObject("Follow").AddComponent<FollowCamera>();
    rig.follow = &target.transform();
    rig.damping = 0;
    rig.lens.orthographicSize = 5;  // 24 px per unit

    test::Shot shot = Render();
    EXPECT_PRED3(test::Near, shot.At(160, 120), (Rgba{0, 255, 0}), 2);
    EXPECT_PRED3(test::Near, shot.At(160 + 9, 120 - 9), (Rgba{0, 255, 0}), 2);
    EXPECT_PRED3(test::Near, shot.At(160 + 15, 120), kBackground, 0);
}

TEST_F(Frame, WithoutACameraOnlyTheOverlayShows) {
    AddSprite("Tank", {0, 0}, Color(0, 1, 0));
    app->Destroy(camera->gameObject());
    app->Step(1.0 / 60);
    screen().drawList().Add({.kind = DrawCommand::Kind::Rect, .rect = {0, 0, 10, 10}, .color = Color(1, 1, 0)});
    test::Shot shot = Render();
    EXPECT_PRED3(test::Near, shot.At(5, 5), (Rgba{255, 255, 0}), 0);
    EXPECT_PRED3(test::Near, shot.At(160, 120), (Rgba{0, 0, 0}), 0);
}

}  // namespace
}  // namespace ta
