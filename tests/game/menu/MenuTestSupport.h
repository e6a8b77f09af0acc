#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/App.h"
#include "engine/render/PlatformEvents.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiDriver.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/Ads/AdsContext.h"
#include "game/GameSettings.h"
#include "game/Scripts/UI/MainMenu/MenuUI.h"
#include "game/Scripts/UI/MainMenu/LoadingScreen.h"
#include "game/Scripts/UI/MainMenu/RelayManager.h"
#include "game/scenes/MenuScene.h"
#include "game/scenes/Scenes.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkTransport.h"
#include "net/relay/RelayTransport.h"
#include "services/client/AuthenticationService.h"
#include "services/client/LobbyService.h"
#include "services/client/OnlineServices.h"
#include "services/server/Server.h"
#include "tests/services/client/SdkTestSupport.h"
#include "tests/support/RawSocket.h"
#include "tests/support/TestApp.h"

namespace menu_test {

// The real daemon in this process on free ports of 127.0.0.1, its store in memory, its log kept.
class Daemon {
public:
    Daemon() : server_(Config(), nullptr, [this](ta::services::LogLevel, std::string_view text) {
          std::lock_guard lock(mutex_);
          log_.emplace_back(text);
      }) {
        server_.Start();
    }
    std::string address() const { return ta::services::test::LocalAddress(server_.HttpPort()); }
    void Stop() { server_.Stop(); }
    int Count(std::string_view part) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& line : log_) n += line.find(part) != std::string::npos;
        return n;
    }

private:
    static ta::services::ServerConfig Config() {
        ta::services::ServerConfig c;
        c.httpPort = 0;
        c.relayPort = 0;
        c.dbPath = ":memory:";
        return c;
    }
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
    ta::services::Server server_;
};

// An object of the menu's canvas by its path of names ("MenuBtns/HostBtn").
inline ta::Transform* MenuPath(ta::App& app, std::string_view path) {
    ta::GameObject* canvas = app.Find("Canvas");
    ta::Transform* t = canvas ? &canvas->transform() : nullptr;
    while (t && !path.empty()) {
        const auto slash = path.find('/');
        t = t->Find(path.substr(0, slash));
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return t;
}

// One game on the virtual clock, booted into the real scenes against a daemon, with a session file of
// its own (so each is its own player); the connectivity watchdog probes the daemon, as in the game.
struct Player {
    ta::services::test::TempDir dir;
    std::unique_ptr<ta::App> app;
    std::shared_ptr<ta::CaptureSink> log;

    // adsFill: the first network fills its requests (its interstitials are then ready to show).
    Player(const std::string& address, const std::string& name, bool adsFill = false) {
        app = ta::test::MakeApp(name);
        log = ta::test::Capture(*app);
        // No ad is ever ready unless a test says so: the flows then go on at once.
        auto& ads = AdsContext::Of(*app);
        ads.mobileSettings.fill.mode = adsFill ? ta::ads::FillMode::all : ta::ads::FillMode::none;
        ads.orviaSettings.fill.mode = ta::ads::FillMode::none;
        ads.mobileSettings.initDelay = ads.mobileSettings.loadDelay = ads.mobileSettings.showDelay = {};
        ads.orviaSettings.initDelay = ads.orviaSettings.loadDelay = ads.orviaSettings.showDelay = {};
        // In the game's order: the event pump, then the UI that reads its events.
        app->Get<ta::PlatformEvents>();
        app->Get<ta::UiSystem>();
        auto& settings = app->Get<GameSettings>();
        settings.servicesAddress = address;
        app->Get<ta::services::OnlineServices>().Configure({.address = address, .sessionFile = dir / "session.json"});
        RegisterScenes(*app);
        app->LoadSceneNow("Boot");
    }
    ta::App& operator*() { return *app; }

    // Frames of no length until done() holds: for answers of the real daemon.
    bool Poll(const std::function<bool()>& done, double seconds = 10) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            app->Step(0);
        }
        return true;
    }
    // Virtual time in frames of dt, with what the daemon answers meanwhile.
    void Advance(double seconds, double dt = 0.1) {
        for (double t = 0; t + 1e-9 < seconds; t += dt) {
            app->Step(dt);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    template <class F>
    decltype(auto) Within(F&& fn) const {
        ta::App::Scope scope(*app);
        return fn();
    }

    // The player's press of the open interstitial's close button. The creative reaches the screen
    // from the SDK's thread, which a loaded machine may not have run yet: waits for it, in real time.
    bool CloseTheAd() {
        return Poll([&] { return Within([] { return AdsContext::Current().Mobile().CloseFullScreen(); }); });
    }

    RelayManager* rm() const { return Within([] { return RelayManager::Instance(); }); }
    // Signed in, the start routine through.
    bool Ready() {
        return Poll([&] { return rm() && auth().IsSignedIn() && log->Contains(ta::LogLevel::Info, "Signed in as: "); });
    }
    ta::services::AuthenticationService& auth() const { return app->Get<ta::services::AuthenticationService>(); }
    ta::net::NetworkManager& nm() const { return *app->Find("NetworkManager")->GetComponent<ta::net::NetworkManager>(); }
    ta::net::RelayTransport& relay() const {
        return *app->Find("NetworkManager")->GetComponent<ta::net::TransportComponent>()->As<ta::net::RelayTransport>();
    }
    // A player's click on the menu's element at that path, and typing into a field there.
    bool Click(std::string_view path) {
        ta::Transform* t = MenuPath(*app, path);
        return t != nullptr && ta::ui::Click(*app, *t);
    }
    void Type(std::string_view path, std::string_view text) {
        ASSERT_TRUE(Click(path)) << path;
        ta::ui::TypeText(*app, text);
        ta::ui::PressKey(*app, SDLK_RETURN);
    }
    MenuUI& menu() const { return *Within([] { return MenuUI::Instance(); }); }
    bool Shown(std::string_view path) const {
        ta::Transform* t = MenuPath(*app, path);
        return t != nullptr && t->gameObject().activeInHierarchy();
    }
    bool LoadingShown() { return Within([] { return LoadingScreenShown(); }); }
    int Count(ta::LogLevel level, std::string_view part) const { return log->Count(level, part); }
    // The log's text of the first entry at that level that contains the part.
    std::string Line(ta::LogLevel level, std::string_view part) const {
        for (const auto& e : log->Entries())
            if (e.level == level && e.text.find(part) != std::string::npos) return e.text;
        return {};
    }
};

// Whether the loading panel was up at each log line of a game that holds `part`, as the line is
// written. The daemon in this process may answer within the frame that sent the request, so a look
// after that frame can come after what the answer did; the line of the answer comes before it.
class PanelAtLine : public ta::LogSink {
public:
    explicit PanelAtLine(std::string part) : part_(std::move(part)) {}
    void Write(const ta::LogEntry& e) override {
        if (e.text.find(part_) == std::string::npos) return;
        std::lock_guard lock(mutex_);
        seen_.push_back(LoadingScreenShown());
    }
    std::vector<bool> Seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    std::string part_;
    mutable std::mutex mutex_;
    std::vector<bool> seen_;
};
inline std::shared_ptr<PanelAtLine> WatchPanelAt(Player& p, std::string part) {
    auto sink = std::make_shared<PanelAtLine>(std::move(part));
    p.app->log.AddSink(sink);
    return sink;
}

// The games' clocks follow the real one here, so the framework's connection time-outs measure what the
// relay really takes, however loaded the machine is.
inline bool PollAll(std::initializer_list<Player*> players, const std::function<bool()>& done, double seconds = 10) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    auto last = Clock::now();
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        const auto now = Clock::now();
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        for (Player* p : players) p->app->Step(dt);
    }
    return true;
}

// The parts of a main menu that the matchmaking layer reaches (name field, player-count field, server
// list with its row template), linked to the player's RelayManager.
inline MenuUI& LinkMenuFields(Player& p) {
    return p.Within([&]() -> MenuUI& {
        ta::App& app = *p.app;
        ta::Canvas& canvas = ta::ui::CreateCanvas(app, "MenuFields");
        MenuUI* menu = nullptr;
        app.Build([&] {
            ta::Transform& t = canvas.transform();
            menu = &canvas.gameObject().AddComponent<MenuUI>();
            menu->username = &ta::ui::CreateInputField(t, "Username", "name", ta::RectDef::At({0.5f, 1}, {0, -20}, {400, 60}));
            menu->maxPlayersIF = &ta::ui::CreateInputField(t, "MaxPlayers", "2", ta::RectDef::At({0.5f, 1}, {0, -100}, {400, 60}));
            ta::GameObject& content = app.CreateGameObject("Content", &t);
            content.AddComponent<ta::RectTransform>(ta::RectDef::Fill(200));
            content.AddComponent<ta::VerticalLayoutGroup>();
            menu->serverListContent = &content;
            menu->serverInstanceBtn = &ServerRowTemplate(app);
        });
        RelayManager::Instance()->menuUI = menu;
        return *menu;
    });
}

}  // namespace menu_test
