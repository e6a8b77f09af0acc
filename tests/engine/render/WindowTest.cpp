// A real window on an X display (Xvfb in CI): it opens, draws, follows the vertical-sync setting and
// saves a screenshot read back before the present.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "tests/engine/render/RenderTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/TestApp.h"

namespace ta {
namespace {

using test::Rgba;

TEST(Window, OpensDrawsAndSavesAScreenshot) {
    const char* display = std::getenv("DISPLAY");
    // Without a display the test fails rather than being skipped, so a run that lacks one cannot
    // pass unnoticed. An unset variable and an empty one are treated alike.
    ASSERT_TRUE(display && *display) << "needs an X display: run the tests under xvfb-run";
    auto dir = test::CaseDir();
    auto app = test::MakeApp();
    auto log = test::Capture(*app);
    auto& screen = app->Get<RenderSystem>();
    ASSERT_TRUE(screen.Open({.mode = RenderMode::Window, .width = 320, .height = 240, .title = "render test"}));
    // SDL can also pick a driver that needs no X server, and then the rest would pass without
    // testing a real window.
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
    EXPECT_EQ(screen.mode(), RenderMode::Window);
    EXPECT_EQ(screen.width(), 320);
    EXPECT_EQ(screen.height(), 240);
    EXPECT_TRUE(screen.vSync()) << "vSyncCount starts at 1";
    EXPECT_TRUE(app->application.presentWaitsForDisplay) << "so the frame loop adds no wait of its own";
    // A target frame rate of -1 stands for the display's refresh rate (60 when SDL cannot tell).
    SDL_DisplayMode mode{};
    const int refresh =
        SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    EXPECT_EQ(app->application.defaultFrameRate, refresh);
    std::cout << "display refresh rate: " << mode.refresh_rate << " Hz\n";

    auto& cam = app->CreateGameObject("Main Camera").AddComponent<Camera>();
    cam.orthographicSize = 2.5f;
    // Blue of 0.4 is 0.4 * 255 = 102, the value expected at (300, 200), where neither the tank nor
    // the rectangle reaches.
    cam.backgroundColor = Color(0, 0, 0.4f);
    auto& tank = app->CreateGameObject("Tank").AddComponent<SpriteRenderer>();
    // The picture is plain white so that the tint alone decides the pixel: green of 0.5 gives
    // 127.5, hence 128 with a tolerance of 2 below.
    tank.sprite = LoadSprite(*app, test::WritePng(dir / "white.png", 64, 64, [](int, int) { return Rgba{255, 255, 255}; }).string());
    tank.color = Color(1, 0.5f, 0);
    screen.drawList().Add({.kind = DrawCommand::Kind::Rect, .rect = {0, 0, 20, 20}, .color = Color(0, 1, 0)});

    // Set after the window is open, so the next Step has to notice the change and pass it on to
    // the renderer.
    app->application.vSyncCount = 0;
    auto file = dir / "window.png";
    screen.RequestScreenshot(file);
    app->Step(1.0 / 60);
    EXPECT_FALSE(screen.vSync()) << "vSyncCount 0 turns vertical sync off";
    EXPECT_FALSE(app->application.presentWaitsForDisplay);
    // Now that presenting no longer waits, the frame loop must hold the pace itself, at the
    // display's rate.
    EXPECT_EQ(app->application.FrameRateCap(), refresh);

    test::Shot shot(file);
    ASSERT_TRUE(shot.ok()) << "no screenshot at " << file;
    EXPECT_EQ(shot.w(), 320);
    EXPECT_EQ(shot.h(), 240);
    EXPECT_PRED3(test::Near, shot.At(160, 120), (Rgba{255, 128, 0}), 2);
    EXPECT_PRED3(test::Near, shot.At(10, 10), (Rgba{0, 255, 0}), 0);
    EXPECT_PRED3(test::Near, shot.At(300, 200), (Rgba{0, 0, 102}), 0);
    // 0.1 s is about six frames, drawn with vertical sync off and no screenshot asked for.
    test::StepFor(0.1, 1.0 / 60, *app);  // a few more frames through the event pump
    EXPECT_FALSE(log->Contains(LogLevel::Error, ""));
    // Closing must also drop the display's rate: on a 144 Hz display the cap goes from 144 back to
    // 60.
    screen.Close();
    EXPECT_EQ(app->application.FrameRateCap(), 60) << "without a window";
}

}  // namespace
}  // namespace ta
