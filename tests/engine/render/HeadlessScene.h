/*
 * Gives render tests an app with an offscreen screen, a camera and a plain white sprite. A test
 * adds sprites or draw commands, calls `Render` to step one frame and save it as a PNG, then
 * compares pixels of the picture read back, finding them with `X` and `Y`. The scene is rebuilt
 * for each test.
 */
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/App.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/TestApp.h"

namespace ta::test {

// A 320 x 240 offscreen screen and a camera of orthographic size 2.5 at the origin, so one world unit
// is 48 pixels and world (x, y) lands on pixel (160 + 48x, 120 - 48y).
class HeadlessScene : public ::testing::Test {
protected:
    // Matches the camera's background below: 0.4 of 255 is 102.
    static constexpr Rgba kBackground{0, 0, 102};
    static constexpr float kPixelsPerUnit = 48;

    void SetUp() override {
        dir = CaseDir();
        app = MakeApp();
        log = Capture(*app);
        // A failed `ASSERT_TRUE` here leaves `SetUp` early, and GoogleTest then skips the test
        // body.
        ASSERT_TRUE(screen().Open({.mode = RenderMode::Headless, .width = 320, .height = 240}));
        camera = &app->CreateGameObject("Main Camera").AddComponent<Camera>();
        camera->orthographicSize = 2.5f;
        camera->backgroundColor = Color(0, 0, 0.4f);
        white = LoadSprite(*app, WritePng(dir / "white.png", 64, 64, [](int, int) { return Rgba{255, 255, 255}; }).string());
        ASSERT_TRUE(white);
    }

    RenderSystem& screen() { return app->Get<RenderSystem>(); }

    SpriteRenderer& AddSprite(const std::string& name, Vector3 position, Color tint,
                              std::shared_ptr<const Sprite> sprite = nullptr) {
        auto& go = app->CreateGameObject(name);
        go.transform().SetPosition(position);
        auto& r = go.AddComponent<SpriteRenderer>();
        r.sprite = sprite ? sprite : white;
        r.color = tint;
        return r;
    }

    // The cast drops the fraction: X(-0.3) is 145.6 and gives pixel 145.
    static int X(float worldX) { return static_cast<int>(160 + kPixelsPerUnit * worldX); }
    static int Y(float worldY) { return static_cast<int>(120 - kPixelsPerUnit * worldY); }

    // Steps one frame and returns its screenshot.
    Shot Render() {
        // A new number for each call keeps a failed screenshot from being mistaken for an earlier
        // frame's file.
        auto file = dir / ("frame" + std::to_string(++frames_) + ".png");
        screen().RequestScreenshot(file);
        app->Step(1.0 / 60);
        Shot shot(file);
        EXPECT_TRUE(shot.ok()) << "no screenshot at " << file;
        return shot;
    }

    std::filesystem::path dir;
    std::unique_ptr<App> app;
    std::shared_ptr<CaptureSink> log;
    // Not owned: the camera belongs to its object in `app`, so the pointer is of no use once that
    // object is destroyed.
    Camera* camera = nullptr;
    std::shared_ptr<const Sprite> white;

private:
    int frames_ = 0;
};

}  // namespace ta::test
