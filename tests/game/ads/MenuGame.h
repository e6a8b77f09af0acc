#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "engine/core/App.h"
#include "engine/render/RenderSystem.h"
#include "game/Ads/AdsContext.h"
#include "game/GameSettings.h"
#include "game/scenes/Scenes.h"
#include "tests/support/RawSocket.h"
#include "tests/support/TestApp.h"

namespace ads_test {

// The whole game's scenes on the virtual clock, booted into "Menu"; the connectivity probe goes to a
// socket that never answers, so the device stays online. With `screen` the frames are drawn headless
// at 1280 x 720 (opened before the boot, so that the SDKs' creatives are drawn).
struct MenuGame {
    ta::test::RawSocket silentProbe{true};
    std::unique_ptr<ta::App> app = ta::test::MakeApp("menu");
    std::shared_ptr<ta::CaptureSink> log = ta::test::Capture(*app);

    explicit MenuGame(bool screen = false) {
        if (screen) {
            bool opened = app->Get<ta::RenderSystem>().Open(
                {.mode = ta::RenderMode::Headless, .width = 1280, .height = 720, .title = "Tank Arena"});
            EXPECT_TRUE(opened);
        }
        app->Get<GameSettings>().probeEndpoint = silentProbe.Url();
        // With no time limit the probe never ends, so a run slowed down past 10 s stays online too.
        app->Get<GameSettings>().probeTimeoutSeconds = 0;
        RegisterScenes(*app);
        app->LoadSceneNow("Boot");
        app->Step(1.0 / 60);
        app->Step(1.0 / 60);
        EXPECT_EQ(app->activeSceneName(), "Menu");
    }
    ~MenuGame() { app.reset(); }

    template <class F>
    auto Within(F&& fn) {
        ta::App::Scope scope(*app);
        return fn();
    }
    // Frames of no length, with real time between them for the SDKs' threads, until done() holds.
    bool Settle(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Within(done)) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            app->Step(0);
        }
        return true;
    }
};

}  // namespace ads_test
