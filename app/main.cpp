// The game executable: one App on the real clock, from the boot scene on.
#include <SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "app/Launch.h"
#include "app/ScreenshotAtFrame.h"
#include "app/StopSignals.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/App.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/PlatformEvents.h"
#include "engine/render/RenderSystem.h"
#include "engine/script/ScriptedInput.h"
#include "engine/ui/UiSystem.h"
#include "game/Ads/AdsContext.h"
#include "game/GameSettings.h"
#include "game/scenes/Scenes.h"
#include "services/client/OnlineServices.h"
#include "services/embedded/ServicesStartup.h"

int main() {
    // First, before any thread starts: SIGINT and SIGTERM then stop the game cleanly whatever it is doing.
    StopSignals::Install();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    LaunchOptions options = LaunchOptionsFromEnvironment();
    std::vector<ta::ScriptStep> script;
    if (!options.script.empty()) {
        try {
            script = ta::LoadInputScript(options.script);
        } catch (const ta::InputScriptError& e) {
            ta::Debug::LogError(std::string("Script: ") + options.script.string() + ": " + e.what());
            return 2;
        }
    }

    // ---- online services ------------------------------------------------------------------------
    // A daemon named by TANKARENA_SERVICES is used as it is; otherwise this process starts the embedded
    // one on 127.0.0.1, or uses the one another game on this machine already runs.
    std::optional<ta::services::ServicesStartup> services;
    try {
        auto startup = ta::services::StartupOptionsFromEnvironment();
        if (options.embeddedHttpPort) startup.httpPort = *options.embeddedHttpPort;
        if (options.embeddedRelayPort) startup.relayPort = *options.embeddedRelayPort;
        services.emplace(ta::services::ServicesStartup::Start(std::move(startup)));
    } catch (const ta::services::ServicesStartupError& e) {
        ta::Debug::LogError(std::string("online services unavailable: ") + e.what());
    }
    if (services) options.settings.servicesAddress = services->config().address;

    ta::App app({.name = "tankarena", .prefsFile = ta::UserDataDirectory() / "prefs.json"});
    app.Get<GameSettings>() = options.settings;
    if (services) app.Get<ta::services::OnlineServices>().Configure(services->config());
    if (options.adsCloseAfter) {
        auto& ads = AdsContext::Of(app);  // before the scenes first use the SDKs
        ads.mobileSettings.autoCloseAfter = options.adsCloseAfter;
        ads.orviaSettings.autoCloseAfter = options.adsCloseAfter;
    }

    // Subsystems in the order their hooks run within each phase: the event pump first, so input,
    // UI and window see this frame's events; the renderer last, after the UI has recorded its frame.
    app.Get<StopSignals>();
    app.Get<ta::PlatformEvents>();
    // Right after the pump: a scripted player's events come in the same phase as a real one's.
    if (!options.script.empty()) app.Get<ta::ScriptedInput>().Play(std::move(script));
    app.Get<ta::InputSystem>();
    app.Get<ta::PhysicsWorld>();
    app.Get<ta::UiSystem>();
    app.Get<ta::AudioSystem>();
    if (!options.screenshot.empty())
        app.Get<ScreenshotAtFrame>().Arm(options.screenshot, options.screenshotFrame);
    auto& screen = app.Get<ta::RenderSystem>();

    if (options.headless) {
        screen.Open({.mode = ta::RenderMode::Headless, .drawOnDemand = true});
    } else {
        if (!screen.Open({.mode = ta::RenderMode::Window, .title = "Tank Arena"})) return 1;
        app.Get<ta::AudioSystem>().OpenDevice();
    }

    RegisterScenes(app);
    app.LoadSceneNow("Boot");
    app.Run();
    const auto* played = app.TryGet<ta::ScriptedInput>();
    return played && played->failed() ? 1 : 0;  // the App goes first, then the embedded services ("stopped")
}
