// The draw list over the world: rects, pictures (stretched and nine-sliced) and placed texts.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/Images.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/render/HeadlessScene.h"

namespace ta {
namespace {

using test::Rgba;
using Kind = DrawCommand::Kind;

class Overlay : public test::HeadlessScene {};

// The samples run left to right across two overlapping rects, so each shows a different stack of
// layers: red spans x 150 to 170, half-transparent white spans x 160 to 200.
TEST_F(Overlay, DrawsOverTheWorldInListOrder) {
    // At 48 pixels per unit the sprite covers x 136 to 184 and y 96 to 144, behind most of both
    // rects. Its high sorting order ranks it among sprites only and must not lift it over the
    // list.
    AddSprite("Tank", {0, 0}, Color(0, 1, 0)).sortingOrder = 1000;
    DrawList& list = screen().drawList();
    list.Add({.kind = Kind::Rect, .rect = {150, 110, 20, 20}, .color = Color(1, 0, 0)});
    // Added after the red rect, so it blends over it: at x 165 half white over (255, 0, 0) gives
    // (255, 128, 128). Swapping the two Add calls would leave plain red there.
    list.Add({.kind = Kind::Rect, .rect = {160, 110, 40, 20}, .color = Color(1, 1, 1, 0.5f)});
    // An image command without a picture is a plain rect of its colour.
    list.Add({.kind = Kind::Image, .rect = {0, 0, 8, 8}, .color = Color(1, 1, 0)});

    test::Shot shot = Render();
    EXPECT_PRED3(test::Near, shot.At(155, 120), (Rgba{255, 0, 0}), 0);
    EXPECT_PRED3(test::Near, shot.At(165, 120), (Rgba{255, 128, 128}), 2);  // over the red
    // x 195 is past the sprite's right edge at 184, so the white blends with the bare background.
    EXPECT_PRED3(test::Near, shot.At(195, 120), (Rgba{128, 128, 178}), 2);  // over the background
    EXPECT_PRED3(test::Near, shot.At(176, 120), (Rgba{128, 255, 128}), 2);  // over the sprite
    EXPECT_PRED3(test::Near, shot.At(4, 4), (Rgba{255, 255, 0}), 0);
    EXPECT_TRUE(screen().drawList().commands.empty()) << "the list is emptied once drawn";
}

TEST_F(Overlay, NineSliceKeepsTheBordersAtTheirPixelSize) {
    // 30 x 30: a 10 px red frame round a green middle.
    auto framed = test::WritePng(dir / "framed.png", 30, 30, [](int x, int y) {
        bool border = x < 10 || y < 10 || x >= 20 || y >= 20;
        return border ? Rgba{255, 0, 0} : Rgba{0, 255, 0};
    });
    DrawList& list = screen().drawList();
    // With a border of 10 the corners keep their size and the middle stretches from 10 x 10 to 80
    // x 40.
    list.Add({.kind = Kind::Image, .rect = {10, 10, 100, 60}, .image = framed.string(), .sliceBorder = 10});
    // Without sliceBorder the whole picture scales, so its 10 px side border becomes about 33 px
    // wide.
    list.Add({.kind = Kind::Image, .rect = {10, 100, 100, 60}, .image = framed.string()});
    list.Add({.kind = Kind::Image, .rect = {150, 10, 100, 60}, .color = Color(0.5f, 0.5f, 1), .image = framed.string(), .sliceBorder = 10});

    test::Shot shot = Render();
    const Rgba red{255, 0, 0};
    const Rgba green{0, 255, 0};
    // Sliced: borders stay 10 px wide.
    EXPECT_PRED3(test::Near, shot.At(10 + 5, 10 + 30), red, 2);
    // This sample tells slicing from stretching: 14 px in is past a 10 px border, but would still
    // be red in a border stretched to 33 px.
    EXPECT_PRED3(test::Near, shot.At(10 + 14, 10 + 30), green, 2);
    EXPECT_PRED3(test::Near, shot.At(10 + 94, 10 + 5), red, 2);
    EXPECT_PRED3(test::Near, shot.At(10 + 50, 10 + 30), green, 2);
    // Stretched: the border grows with the picture (a third of the width).
    EXPECT_PRED3(test::Near, shot.At(10 + 20, 100 + 30), red, 2);
    // Tinted.
    EXPECT_PRED3(test::Near, shot.At(150 + 50, 10 + 30), (Rgba{0, 128, 0}), 2);
    // The tint multiplies the border and the middle alike: red times (0.5, 0.5, 1) is (128, 0, 0).
    EXPECT_PRED3(test::Near, shot.At(150 + 5, 10 + 30), (Rgba{128, 0, 0}), 2);
}

// A UI scaled to the window places its pictures at fractions of a pixel: the nine pieces still meet,
// with no column or row of the background between them.
TEST_F(Overlay, NineSliceAtFractionalPlacesLeavesNoSeam) {
    auto plain = test::WritePng(dir / "plain.png", 30, 30, [](int, int) { return Rgba{0, 255, 0}; });
    DrawList& list = screen().drawList();
    // The red backdrop makes a gap visible: wherever two green pieces fail to meet, it shows
    // through.
    list.Add({.kind = Kind::Rect, .rect = {0, 0, 320, 240}, .color = Color(1, 0, 0)});
    // The rect ends at x 108.0 and y 62.3, so neither its origin nor its inner cuts, 10 px from
    // each edge, all fall on whole pixels.
    list.Add({.kind = Kind::Image, .rect = {10.4f, 10.6f, 97.6f, 51.7f}, .image = plain.string(), .sliceBorder = 10});
    list.Add({.kind = Kind::Image, .rect = {150.7f, 100.3f, 60.55f, 40.45f}, .image = plain.string(), .sliceBorder = 10});

    test::Shot shot = Render();
    // A pixel counts as a gap when red outweighs green, so slight blending at a joint is
    // tolerated.
    auto red = [](const Rgba& p) { return p.r > 128 && p.g < 128; };
    // Inside each rect but for its outer pixel, whose coverage rounding decides.
    EXPECT_EQ(shot.Count(red, 12, 12, 107, 61), 0);
    // This rect spans x 150.7 to 211.25 and y 100.3 to 140.75; the window stays inside it, with
    // its upper bounds exclusive.
    EXPECT_EQ(shot.Count(red, 152, 102, 210, 140), 0);
}

// Pairs an alignment with the one cell of a 3 x 3 grid over the rect where all of the text must
// land.
struct AlignCase {
    TextAlign align;
    int column;  // 0 left, 1 centre, 2 right third of the rect
    int row;     // 0 top, 1 middle, 2 bottom third
};
// gtest finds this by argument-dependent lookup and uses it to describe the parameter in its
// output.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << "align " << static_cast<int>(c.align); }

class TextPlacement : public test::HeadlessScene, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(TextPlacement, TextSitsInItsRectByItsAlignment) {
    const AlignCase& c = GetParam();
    // Both sides divide by three, giving cells of exactly 90 x 60 pixels, and each cell must be
    // large enough to hold the whole word.
    const ScreenRect rect{20, 30, 270, 180};
    screen().drawList().Add({.kind = Kind::Text, .rect = rect, .color = Color(1, 0.5f, 0), .text = "TANK", .fontSize = 24, .align = c.align});

    test::Shot shot = Render();
    // The bounds admit the text colour (255, 128, 0) and nearly opaque glyph edges, but not the
    // bluish background.
    auto orange = [](const Rgba& p) { return p.r > 200 && p.g > 80 && p.g < 160 && p.b < 120; };
    EXPECT_EQ(shot.Count(orange, 0, 0, 320, 240), shot.Count(orange, 20, 30, 290, 210)) << "text outside its rect";
    int thirdW = 90;
    int thirdH = 60;
    // For MiddleCenter, cell 1,1, this counts x 110 to 200 and y 90 to 150.
    int inCell = shot.Count(orange, 20 + c.column * thirdW, 30 + c.row * thirdH, 20 + (c.column + 1) * thirdW, 30 + (c.row + 1) * thirdH);
    // Without this minimum, a frame with no text would pass, since both equalities hold when every
    // count is zero.
    EXPECT_GT(inCell, 40) << "the text's pixels belong in the rect's cell " << c.column << "," << c.row;
    EXPECT_EQ(inCell, shot.Count(orange)) << "all of the text in that cell";
}

// Between them the five cases reach each column and each row at least once.
INSTANTIATE_TEST_SUITE_P(Overlay, TextPlacement,
                         ::testing::Values(AlignCase{TextAlign::UpperLeft, 0, 0}, AlignCase{TextAlign::MiddleCenter, 1, 1},
                                           AlignCase{TextAlign::LowerRight, 2, 2}, AlignCase{TextAlign::UpperRight, 2, 0},
                                           AlignCase{TextAlign::MiddleLeft, 0, 1}));

TEST_F(Overlay, LongTextWrapsInsideItsRect) {
    screen().drawList().Add({.kind = Kind::Text, .rect = {100, 20, 120, 200}, .color = Color(1, 1, 1),
                             .text = "ONE TWO THREE FOUR FIVE SIX", .fontSize = 20, .align = TextAlign::UpperCenter});
    test::Shot shot = Render();
    auto white = [](const Rgba& p) { return p.r > 200 && p.g > 200 && p.b > 200; };
    // Rules out an empty frame, for which the comparison below would hold as 0 == 0.
    EXPECT_GT(shot.Count(white), 100);
    // A glyph pixel outside x 100 to 220 or y 20 to 220 raises only the whole-frame count and
    // breaks the equality.
    EXPECT_EQ(shot.Count(white, 100, 20, 220, 220), shot.Count(white));
}

TEST_F(Overlay, FillersOfBeforeDrawLandInTheSameFrame) {
    int calls = 0;
    // Drawing empties the list, so the handler has to add its rect again for each frame; one call
    // per Render makes three in all.
    screen().beforeDraw.Connect([&] {
        ++calls;
        screen().drawList().Add({.kind = Kind::Rect, .rect = {0, 0, 10, 10}, .color = Color(0, 1, 1)});
    });
    for (int i = 0; i < 3; ++i) {
        test::Shot shot = Render();
        EXPECT_PRED3(test::Near, shot.At(5, 5), (Rgba{0, 255, 255}), 0);
    }
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(screen().drawList().commands.empty());
}

TEST_F(Overlay, MissingPictureDrawsNothingAndIsLoggedOnce) {
    for (int i = 0; i < 3; ++i)
        screen().drawList().Add({.kind = Kind::Image, .rect = {0, 0, 50, 50}, .image = "ui/no_such_picture.png"});
    test::Shot shot = Render();
    Render();
    // The point lies inside the requested rect. Unlike an image command that names no picture, one
    // whose picture can't be loaded leaves no coloured rect behind.
    EXPECT_PRED3(test::Near, shot.At(25, 25), kBackground, 0);
    EXPECT_EQ(log->Count(LogLevel::Error, "no_such_picture.png"), 1);
}

// A timer's text is new every frame: its old textures must go, while a steady label keeps its own.
TEST(TextTextures, ChangingTextsDoNotPileUpAndSteadyOnesAreKept) {
    auto app = test::MakeApp();
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888));
    // The renderer draws into the surface without a window. It is declared after the surface, so
    // it is destroyed first, while its target still exists.
    std::unique_ptr<SDL_Renderer, void (*)(SDL_Renderer*)> renderer(SDL_CreateSoftwareRenderer(target.get()),
                                                                    SDL_DestroyRenderer);
    ASSERT_TRUE(renderer);
    {
        // The inner block ends the cache's life before the renderer's; SDL_DestroyRenderer also
        // frees the renderer's textures, so the cache must not outlive it.
        TextureCache cache(renderer.get(), app->Get<Images>(), app->Get<Fonts>());
        SDL_Texture* steady = cache.Text("SCORE", 16, 0, TextAlign::MiddleCenter).texture;
        ASSERT_TRUE(steady);
        for (int frame = 0; frame < 600; ++frame) {
            // Comparing pointers shows that the label is reused rather than rendered again. Asking
            // for it in every frame is what keeps it in use.
            EXPECT_EQ(cache.Text("SCORE", 16, 0, TextAlign::MiddleCenter).texture, steady);
            EXPECT_TRUE(cache.Text("TIME " + std::to_string(frame), 16, 0, TextAlign::MiddleCenter).texture);
            // Marks the frame boundary, so that texts can age by frames; the loop calls it once
            // after both lookups.
            cache.EndFrame();
        }
        // The loop asks for 601 different texts, 600 times and one label, so the bound holds only
        // if old ones are dropped along the way.
        EXPECT_LE(cache.textCount(), 40u);
        // An empty text yields a null texture, so a caller must be ready for one.
        EXPECT_EQ(cache.Text("", 16, 0, TextAlign::MiddleCenter).texture, nullptr);
    }
}

}  // namespace
}  // namespace ta
