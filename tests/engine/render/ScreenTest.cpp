// The screen itself: screenshots, offscreen resizing, and Apps that draw nothing.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "tests/engine/render/HeadlessScene.h"

namespace ta {
namespace {

using test::Rgba;

// Adds nothing to HeadlessScene beyond the suite's name. The plain TESTs that need an App make
// their own, because they open the screen with other settings or do not open it at all.
class Screen : public test::HeadlessScene {};

TEST_F(Screen, ScreenshotGoesToANewFolderAndIsLogged) {
    AddSprite("Tank", {0, 0}, Color(1, 0, 0));
    // The test makes neither folder, so the save has to create both levels before it can write the
    // file.
    auto file = dir / "nested" / "deeper" / "shot.png";
    screen().RequestScreenshot(file);
    EXPECT_FALSE(std::filesystem::exists(file)) << "taken with the next frame, not at once";
    app->Step(1.0 / 60);
    test::Shot shot(file);
    ASSERT_TRUE(shot.ok());
    EXPECT_PRED3(test::Near, shot.At(160, 120), (Rgba{255, 0, 0}), 0);
    EXPECT_TRUE(log->Contains(LogLevel::Info, "Screenshot saved: " + file.string()));
}

// A frame that another run removed (or that was never saved) must fail the visual test, not crash it.
TEST(ScreenShot, AMissingFrameFailsTheTestAndReadsAsAnEmptyPicture) {
    const auto missing = test::CaseDir() / "removed-meanwhile.png";
    // The macro passes only if the block raises exactly one non-fatal failure and its text
    // contains "no frame in". A failing EXPECT inside the block, or a second complaint from Count
    // or At, would make two and fail the test. Unlike EXPECT_FATAL_FAILURE, it lets the block use
    // the local `missing`.
    EXPECT_NONFATAL_FAILURE(
        {
            test::Shot shot(missing);
            EXPECT_FALSE(shot.ok());
            EXPECT_EQ(shot.Count([](const Rgba&) { return true; }, 0, 0, 1280, 720), 0);
            (void)shot.At(100, 600);
        },
        "no frame in");
}

TEST(ScreenOnDemand, DrawsOnlyTheFramesThatAScreenshotAsksFor) {
    auto dir = test::CaseDir();
    auto app = test::MakeApp();
    auto& screen = app->Get<RenderSystem>();
    ASSERT_TRUE(screen.Open({.mode = RenderMode::Headless, .width = 320, .height = 240, .drawOnDemand = true}));
    int draws = 0;
    screen.beforeDraw.Connect([&] { ++draws; });
    // Each frame adds its own rectangle, so a list that was emptied only by drawing would hold
    // five commands after the loop.
    for (int i = 0; i < 5; ++i) {
        screen.drawList().Add({.kind = DrawCommand::Kind::Rect, .rect = {0, 0, 5, 5}});
        app->Step(1.0 / 60);
    }
    EXPECT_EQ(draws, 0);
    EXPECT_TRUE(app->Get<DrawList>().commands.empty()) << "undrawn frames still empty the list";

    // Larger than the earlier rectangles on purpose: the pixel read at (10, 10) lies outside 5 x 5
    // and inside 20 x 20, so only this frame's command can turn it green.
    screen.drawList().Add({.kind = DrawCommand::Kind::Rect, .rect = {0, 0, 20, 20}, .color = Color(0, 1, 0)});
    screen.RequestScreenshot(dir / "asked.png");
    app->Step(1.0 / 60);
    EXPECT_EQ(draws, 1);
    test::Shot shot(dir / "asked.png");
    ASSERT_TRUE(shot.ok());
    EXPECT_PRED3(test::Near, shot.At(10, 10), (Rgba{0, 255, 0}), 0) << "the frame as it is now";
    // A request pays for one draw. This frame has none, so the count must stay at 1.
    app->Step(1.0 / 60);
    EXPECT_EQ(draws, 1);
}

TEST_F(Screen, UnwritableScreenshotIsAnErrorAndTheFrameGoesOn) {
    auto blocker = dir / "file";
    test::WritePng(blocker, 1, 1, [](int, int) { return Rgba{}; });
    screen().RequestScreenshot(blocker / "shot.png");  // a folder where a file is
    app->Step(1.0 / 60);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Screenshot failed: " + (blocker / "shot.png").string()));
    // Asks for a second screenshot at a good path, which shows that the failed one neither stopped
    // the renderer nor blocked later requests.
    test::Shot next = Render();
    EXPECT_TRUE(next.ok());
}

TEST_F(Screen, OffscreenResizeChangesTheFrameAndTellsListeners) {
    std::vector<std::pair<int, int>> sizes;
    screen().resized.Connect([&](int w, int h) { sizes.emplace_back(w, h); });
    AddSprite("Tank", {0, 0}, Color(0, 1, 0));
    Render();  // pictures cached for the old renderer must not outlive it
    screen().Resize(400, 300);
    EXPECT_EQ(screen().width(), 400);
    EXPECT_EQ(screen().height(), 300);
    test::Shot shot = Render();
    ASSERT_EQ(shot.w(), 400);
    ASSERT_EQ(shot.h(), 300);
    // Orthographic size 2.5 on 300 px: 60 px per unit, centred.
    EXPECT_PRED3(test::Near, shot.At(200 + 28, 150), (Rgba{0, 255, 0}), 2);
    // The sprite reaches half a unit, 30 px, to each side of the centre at x 200. So 228 is just
    // inside its edge at 230 and 232 just outside, which pins the scale to within a few pixels.
    EXPECT_PRED3(test::Near, shot.At(200 + 32, 150), kBackground, 0);
    // One Resize gives one call, and the frames rendered before and after it add none.
    EXPECT_EQ(sizes, (std::vector<std::pair<int, int>>{{400, 300}}));
}

TEST(ScreenWithoutDrawing, EmptiesTheDrawListAndRefusesScreenshots) {
    auto dir = test::CaseDir();
    // The first pass never calls Open and so checks the state a new RenderSystem starts in; the
    // second asks for None explicitly. Both must behave alike. App, log and counter are new in
    // each pass, so nothing carries over.
    for (bool openedAsNone : {false, true}) {
        auto app = test::MakeApp();
        auto log = test::Capture(*app);
        auto& screen = app->Get<RenderSystem>();
        if (openedAsNone) {
            ASSERT_TRUE(screen.Open({.mode = RenderMode::None}));
        }
        EXPECT_EQ(screen.mode(), RenderMode::None);
        EXPECT_EQ(screen.width(), 0);
        int draws = 0;
        screen.beforeDraw.Connect([&] { ++draws; });
        screen.drawList().Add({.kind = DrawCommand::Kind::Rect, .rect = {0, 0, 5, 5}});
        screen.RequestScreenshot(dir / "never.png");
        app->Step(1.0 / 60);
        EXPECT_TRUE(app->Get<DrawList>().commands.empty()) << "a list nobody draws must not grow";
        EXPECT_EQ(draws, 0);
        EXPECT_FALSE(std::filesystem::exists(dir / "never.png"));
        EXPECT_TRUE(log->Contains(LogLevel::Error, "Screenshot failed"));
    }
}

TEST(ScreenOpen, RefusesAnEmptySize) {
    auto app = test::MakeApp();
    auto log = test::Capture(*app);
    // One zero side is enough to be refused, even though the other is valid.
    EXPECT_FALSE(app->Get<RenderSystem>().Open({.mode = RenderMode::Headless, .width = 0, .height = 100}));
    EXPECT_EQ(app->Get<RenderSystem>().mode(), RenderMode::None);
    EXPECT_TRUE(log->Contains(LogLevel::Error, "Renderer: cannot open a 0x100 screen"));
    // No check follows: the frame only has to run to its end after the failed Open.
    app->Step(1.0 / 60);
}

}  // namespace
}  // namespace ta
