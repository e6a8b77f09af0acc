#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/App.h"
#include "game/GameSettings.h"
#include "game/scenes/PlaceholderScene.h"
#include "game/scenes/Scenes.h"
#include "tests/support/RawSocket.h"
#include "tests/support/TestApp.h"

namespace shell_test {

using ta::test::RawSocket;

// Nothing listens there once the socket is closed.
inline std::string ClosedPortUrl() {
    return RawSocket(false).Url();
}

// The game on the virtual clock, booted: "Boot" loaded, not yet stepped.
struct Game {
    std::unique_ptr<ta::App> app;
    std::shared_ptr<ta::CaptureSink> log;

    explicit Game(const std::string& probeEndpoint, float probeTimeoutSeconds = 10) {
        app = ta::test::MakeApp("game");
        log = ta::test::Capture(*app);
        auto& settings = app->Get<GameSettings>();
        settings.probeEndpoint = probeEndpoint;
        settings.probeTimeoutSeconds = probeTimeoutSeconds;
        RegisterScenes(*app);
        // The shell on its own: stand-ins for the menu and the match, which need the online services.
        for (const char* scene : {"Menu", "Game"})
            app->RegisterScene(scene, [name = std::string(scene)](ta::App& a) { BuildPlaceholderScene(a, name); });
        app->LoadSceneNow("Boot");
    }
    ta::App& operator*() { return *app; }
    ta::App* operator->() { return app.get(); }
    // Runs fn with this App current, as game code between frames would be.
    template <class F>
    auto Within(F&& fn) {
        ta::App::Scope scope(*app);
        return fn();
    }
};

// A game whose connectivity probe never answers, so the watchdog stays connected and still: for the
// tests of everything else. The socket is made first, so it outlives the App.
struct QuietGame {
    RawSocket silentProbe{true};
    // With no time limit: a run slowed down past the 10 s of the default would go offline.
    Game game{silentProbe.Url(), 0};
};

// Steps frames of no length until done() holds, for answers of the real network; fails after `seconds`
// of real time.
inline bool PollUntil(ta::App& app, const std::function<bool()>& done, double seconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        app.Step(0);
    }
    return true;
}

}  // namespace shell_test
