#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "game/GameSettings.h"
#include "game/Scripts/MatchProtocol.h"
#include "game/Scripts/Player/FX.h"
#include "game/Scripts/UI/Runtime/PingerScript.h"
#include "game/Scripts/UI/Runtime/RespawnMenu.h"
#include "game/Scripts/UI/Runtime/RuntimeMenu.h"
#include "game/Scripts/UI/Runtime/ScoreboardHandler.h"
#include "game/scenes/MatchTemplates.h"
#include "game/scenes/Scenes.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkTransport.h"
#include "net/objects/NetworkObject.h"
#include "net/transport/LoopbackTransport.h"
#include "net/wire/MessageCodec.h"
#include "tests/support/RawSocket.h"
#include "tests/support/TestApp.h"

namespace runtime_test {

constexpr double kFrame = 1.0 / 60;

// Passes everything on and notes, for each remote call sent, its id and the frame it went in.
class CallTap final : public ta::net::ITransport {
public:
    struct Sent {
        std::uint32_t callId;
        long long frame;
    };
    CallTap(std::unique_ptr<ta::net::ITransport> inner, ta::App& app) : inner_(std::move(inner)), app_(app) {}

    int Count(std::uint32_t callId) const {
        int n = 0;
        for (const Sent& s : sent) n += s.callId == callId;
        return n;
    }
    std::vector<Sent> sent;

    bool StartServer() override { return inner_->StartServer(); }
    bool StartClient() override { return inner_->StartClient(); }
    void Update(double now) override { inner_->Update(now); }
    std::optional<ta::net::TransportEvent> Poll() override { return inner_->Poll(); }
    ta::net::SendResult Send(ta::net::PeerId peer, ta::net::Channel channel, std::span<const std::uint8_t> bytes) override {
        ta::net::Message m;
        if (ta::net::DecodeMessage(bytes, m) == ta::net::DecodeError::None)
            if (auto* call = std::get_if<ta::net::RemoteCall>(&m)) sent.push_back({call->callId, app_.time.frameCount});
        return inner_->Send(peer, channel, bytes);
    }
    void Flush() override { inner_->Flush(); }
    void DisconnectPeer(ta::net::PeerId peer) override { inner_->DisconnectPeer(peer); }
    void Shutdown() override { inner_->Shutdown(); }
    ta::net::TransportState State() const override { return inner_->State(); }
    std::optional<double> RoundTripTime(ta::net::PeerId peer) const override { return inner_->RoundTripTime(peer); }
    std::size_t MaxPacketSize() const override { return inner_->MaxPacketSize(); }

private:
    std::unique_ptr<ta::net::ITransport> inner_;
    ta::App& app_;
};

// One game on the virtual clock: the real boot and match scenes and tank template; in place of the main
// menu a bare scene that puts the networking manager (on a loopback link) on the object "NetworkManager",
// once.
struct Peer {
    ta::test::RawSocket silentProbe{true};
    std::unique_ptr<ta::App> app;
    std::shared_ptr<ta::CaptureSink> log;
    CallTap* tap = nullptr;
    // A link that stops delivering what this peer sends: a hung client.
    bool hung = false;

    Peer(const std::string& name, std::uint64_t seed, std::shared_ptr<ta::net::LoopbackHub> hub,
         ta::net::NetworkSimulatorConfig simulator) {
        app = ta::test::MakeApp(name, seed);
        log = ta::test::Capture(*app);
        app->Get<GameSettings>().probeEndpoint = silentProbe.Url();
        // With no time limit the probe never ends, so a run slowed down past 10 s stays online too.
        app->Get<GameSettings>().probeTimeoutSeconds = 0;
        RegisterScenes(*app);
        app->RegisterScene("Menu", [this, hub, simulator](ta::App& a) {
            a.CreateGameObject("MenuScene");
            if (a.Find("NetworkManager") != nullptr) return;
            ta::GameObject& go = a.CreateGameObject("NetworkManager");
            ta::DontDestroyOnLoad(go);
            ta::net::LoopbackConfig config;
            config.address = "host";
            config.simulator = simulator;
            auto tapped = std::make_unique<CallTap>(std::make_unique<ta::net::LoopbackTransport>(hub, config), a);
            tap = tapped.get();
            go.AddComponent<ta::net::TransportComponent>(std::move(tapped));
            auto& manager = go.AddComponent<ta::net::NetworkManager>();
            ConfigureMatchNetwork(a, manager);
        });
        app->LoadSceneNow("Boot");
    }

    ta::App& operator*() { return *app; }
    template <class F>
    decltype(auto) Within(F&& fn) const {
        ta::App::Scope scope(*app);
        return fn();
    }
    ta::net::NetworkManager& nm() const { return *app->Find("NetworkManager")->GetComponent<ta::net::NetworkManager>(); }
    std::string scene() const { return app->activeSceneName(); }
    RuntimeMenu* menu() const { return Within([] { return RuntimeMenu::Instance(); }); }
    RespawnMenu* deathPanel() const { return Within([] { return RespawnMenu::Instance(); }); }
    PingerScript* pinger() const { return app->FindObjectOfType<PingerScript>(true); }
    ScoreboardHandler& scoreboard() const { return *menu()->scoreboard->GetComponent<ScoreboardHandler>(); }
    // This peer's copy of a client's tank state.
    FX* TankOf(std::uint64_t clientId) const {
        const auto& clients = nm().ConnectedClients();
        auto it = clients.find(clientId);
        if (it == clients.end() || !it->second.playerObject) return nullptr;
        return it->second.playerObject->gameObject().GetComponent<FX>();
    }
};

// A host and its clients stepped together.
class Match {
public:
    explicit Match(int clients, ta::net::NetworkSimulatorConfig simulator = {})
        : hub_(std::make_shared<ta::net::LoopbackHub>()) {
        for (int i = 0; i <= clients; ++i) {
            auto sim = simulator;
            sim.seed = simulator.seed + static_cast<std::uint64_t>(i) * 7919;
            peers_.push_back(std::make_unique<Peer>(i == 0 ? "host" : "c" + std::to_string(i),
                                                    static_cast<std::uint64_t>(i + 1), hub_, sim));
        }
        Step(2 * kFrame);  // Boot hands over to the menu scene
    }

    Peer& host() { return *peers_[0]; }
    Peer& client(int i) { return *peers_[static_cast<std::size_t>(i)]; }
    int clients() const { return static_cast<int>(peers_.size()) - 1; }

    void Step(double seconds, double dt = kFrame) {
        const int frames = static_cast<int>(seconds / dt + 0.5);
        for (int f = 0; f < frames; ++f)
            for (auto& p : peers_)
                if (!p->hung) p->app->Step(dt);
    }
    bool StepUntil(const std::function<bool()>& done, double maxSeconds = 5, double dt = kFrame) {
        for (double t = 0; t < maxSeconds; t += dt) {
            if (done()) return true;
            Step(dt, dt);
        }
        return done();
    }

    // The host starts and loads "Game" over the network; then the clients join one by one, and every
    // peer has the match scene with its in-match menu started and a tank for every player.
    bool Start() {
        if (!host().nm().StartHost()) return false;
        host().Within([&] { host().nm().SceneManager().LoadScene("Game"); });
        if (!StepUntil([&] { return host().scene() == "Game" && host().menu() != nullptr; })) return false;
        for (int i = 1; i <= clients(); ++i) {
            if (!client(i).nm().StartClient()) return false;
            if (!StepUntil([&] { return client(i).nm().IsConnectedClient() && client(i).menu() != nullptr; })) return false;
        }
        return StepUntil([&] {
            for (auto& p : peers_)
                for (std::uint64_t id = 0; id <= static_cast<std::uint64_t>(clients()); ++id)
                    // The match manager has handed out every colour, so a test's own colours stay.
                    if (p->TankOf(id) == nullptr || p->TankOf(id)->color.Value().Empty()) return false;
            return true;
        });
    }

private:
    std::shared_ptr<ta::net::LoopbackHub> hub_;
    std::vector<std::unique_ptr<Peer>> peers_;
};

}  // namespace runtime_test
