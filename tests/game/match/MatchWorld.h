#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/App.h"
#include "game/Scripts/BulletBasicBehaviour.h"
#include "game/Scripts/Input/InputReader.h"
#include "game/Scripts/Player/PlayerMovements.h"
#include "game/Shell/SFXManager.h"
#include "game/scenes/MatchTemplates.h"
#include "game/scenes/Scenes.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkTransport.h"
#include "net/objects/NetworkObject.h"
#include "net/transport/EnetTransport.h"
#include "net/transport/LoopbackHub.h"
#include "net/transport/LoopbackTransport.h"
#include "net/wire/MessageCodec.h"
#include "tests/support/TestApp.h"

namespace match_test {

// Passes everything on and keeps the reliable packets it sent, so a test can read the wire.
class RecordingTransport final : public ta::net::ITransport {
public:
    explicit RecordingTransport(std::unique_ptr<ta::net::ITransport> inner) : inner_(std::move(inner)) {}
    ta::net::ITransport& Inner() const { return *inner_; }

    // The payloads of the remote calls with that id sent so far, oldest first.
    std::vector<std::vector<std::uint8_t>> CallPayloads(std::uint32_t callId) const {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& packet : sent_) {
            ta::net::Message m;
            if (ta::net::DecodeMessage(packet, m) != ta::net::DecodeError::None) continue;
            if (const auto* call = std::get_if<ta::net::RemoteCall>(&m); call && call->callId == callId)
                out.push_back(call->payload);
        }
        return out;
    }
    // What went to each peer, on every channel, since the last reset.
    struct Count {
        std::uint64_t packets = 0;
        std::uint64_t bytes = 0;
    };
    Count SentTo(ta::net::PeerId peer) const {
        auto it = perPeer_.find(peer);
        return it == perPeer_.end() ? Count{} : it->second;
    }
    void ResetCounts() { perPeer_.clear(); }

    bool StartServer() override { return inner_->StartServer(); }
    bool StartClient() override { return inner_->StartClient(); }
    void Update(double now) override { inner_->Update(now); }
    std::optional<ta::net::TransportEvent> Poll() override { return inner_->Poll(); }
    ta::net::SendResult Send(ta::net::PeerId peer, ta::net::Channel channel, std::span<const std::uint8_t> bytes) override {
        const auto r = inner_->Send(peer, channel, bytes);
        if (r == ta::net::SendResult::Sent) {
            Count& c = perPeer_[peer];
            ++c.packets;
            c.bytes += bytes.size();
            if (channel == ta::net::Channel::ReliableOrdered && keep) sent_.emplace_back(bytes.begin(), bytes.end());
        }
        return r;
    }
    void Flush() override { inner_->Flush(); }
    void DisconnectPeer(ta::net::PeerId peer) override { inner_->DisconnectPeer(peer); }
    void Shutdown() override { inner_->Shutdown(); }
    ta::net::TransportState State() const override { return inner_->State(); }
    std::optional<double> RoundTripTime(ta::net::PeerId peer) const override { return inner_->RoundTripTime(peer); }
    std::size_t MaxPacketSize() const override { return inner_->MaxPacketSize(); }

    bool keep = true;  // benchmarks only count

private:
    std::unique_ptr<ta::net::ITransport> inner_;
    std::vector<std::vector<std::uint8_t>> sent_;
    std::map<ta::net::PeerId, Count> perPeer_;
};

// One game of a match. It owns its App, or looks at one that something else owns (an SDK test App).
struct Peer {
    ta::App* app = nullptr;
    std::shared_ptr<ta::CaptureSink> log;
    std::unique_ptr<ta::App> owned;

    ta::net::NetworkManager& nm() const {
        return *app->Find("NetworkManager")->GetComponent<ta::net::NetworkManager>();
    }
    RecordingTransport& wire() const {
        return *app->Find("NetworkManager")->GetComponent<ta::net::TransportComponent>()->As<RecordingTransport>();
    }
    InputReader& input() const { return app->Get<InputReader>(); }
    // The tank of that client as this peer sees it (its current player object).
    PlayerMovements* Tank(std::uint64_t clientId) const {
        const auto& clients = nm().ConnectedClients();
        auto it = clients.find(clientId);
        if (it == clients.end() || !it->second.playerObject) return nullptr;
        return it->second.playerObject->gameObject().GetComponent<PlayerMovements>();
    }
    PlayerMovements& OwnTank() const { return *Tank(nm().LocalClientId()); }
    std::vector<BulletBasicBehaviour*> Shells() const {
        std::vector<BulletBasicBehaviour*> out;
        for (auto* b : app->FindObjectsOfType<BulletBasicBehaviour>())
            if (!b->gameObject().destroyPending()) out.push_back(b);
        return out;
    }
    // Runs fn with this App current, as game code between frames would be.
    template <class F>
    auto Within(F&& fn) {
        ta::App::Scope scope(*app);
        return fn();
    }
};

struct WorldOptions {
    int clients = 2;
    ta::net::NetworkSimulatorConfig simulator;
    // ENet on 127.0.0.1 instead of the loopback transport; each frame then also sleeps a little.
    bool enet = false;
    std::chrono::microseconds frameSleep{0};
    double dt = 1.0 / 60;
    std::uint64_t seed = 1;
    // Edits a peer's manager after the match configured it (index 0 the host).
    std::function<void(int, ta::net::NetworkManager&)> configure;
};

// The sound slots as the boot scene loads them.
inline void AddSoundPlayer(ta::App& app) {
    std::vector<std::shared_ptr<ta::AudioClip>> clips;
    for (const char* file : {"sounds/sfx_0_shot.wav", "sounds/sfx_1_ricochet.wav", "sounds/sfx_2_explosion.wav",
                             "sounds/sfx_3_reload.wav", "sounds/sfx_4_health.wav", "sounds/sfx_5_shield.wav",
                             "sounds/sfx_6_zoom.wav", "sounds/sfx_7_click.wav"})
        clips.push_back(app.Get<ta::AudioSystem>().LoadClip(file));
    app.CreateGameObject("SFXManager").AddComponent<SFXManager>(std::move(clips));
}

// Live sound objects of a slot ("SFX_3") and where they play.
inline std::vector<ta::Vector3> SoundsOf(ta::App& app, int slot) {
    std::vector<ta::Vector3> out;
    for (auto* t : app.FindObjectsOfType<ta::Transform>())
        if (t->gameObject().name == "SFX_" + std::to_string(slot)) out.push_back(t->position());
    return out;
}

// A host and its clients, each an App with the game's scenes and templates, on one virtual clock.
// The host starts, loads "Game" over the network, and the clients join it.
class MatchWorld {
public:
    explicit MatchWorld(WorldOptions options = {}) : options_(std::move(options)), hub_(std::make_shared<ta::net::LoopbackHub>()) {
        for (int i = 0; i <= options_.clients; ++i) peers_.push_back(MakePeer(i));
    }

    Peer& host() { return peers_[0]; }
    Peer& client(int i) { return peers_[static_cast<std::size_t>(i)]; }
    std::vector<Peer>& peers() { return peers_; }

    void Step(double seconds) {
        const int frames = static_cast<int>(seconds / options_.dt + 0.5);
        for (int f = 0; f < frames; ++f) Frame();
    }
    void Frame() {
        for (auto& p : peers_) p.app->Step(options_.dt);
        if (options_.frameSleep.count() > 0) std::this_thread::sleep_for(options_.frameSleep);
    }
    bool StepUntil(const std::function<bool()>& done, double maxSeconds = 10) {
        for (double t = 0; t < maxSeconds; t += options_.dt) {
            if (done()) return true;
            Frame();
        }
        return done();
    }

    // The host runs "Game"; its own tank has found the follow camera.
    bool StartHost() {
        if (!host().nm().StartHost()) return false;
        host().nm().SceneManager().LoadScene("Game");
        return StepUntil([&] { return host().app->activeSceneName() == "Game" && Settled(host().Tank(0)); });
    }
    bool Join(int i) {
        Peer& c = client(i);
        if (options_.enet) {
            auto& enet = dynamic_cast<ta::net::EnetTransport&>(c.wire().Inner());
            enet.SetEndpoint("127.0.0.1", dynamic_cast<ta::net::EnetTransport&>(host().wire().Inner()).BoundPort());
        }
        if (!c.nm().StartClient()) return false;
        return StepUntil([&] {
            if (!c.nm().IsConnectedClient() || c.app->activeSceneName() != "Game") return false;
            return Settled(c.Tank(c.nm().LocalClientId()));
        });
    }
    bool Start() {
        if (!StartHost()) return false;
        for (int i = 1; i <= options_.clients; ++i)
            if (!Join(i)) return false;
        return true;
    }

private:
    // A tank whose polls have found the follow camera and the match manager.
    static bool Settled(const PlayerMovements* own) {
        return own != nullptr && own->isAlive.Value() && own->vCam && own->gm;
    }

    Peer MakePeer(int index) {
        const std::string name = index == 0 ? "host" : "c" + std::to_string(index);
        Peer p;
        p.owned = ta::test::MakeApp(name, options_.seed * 1000 + static_cast<std::uint64_t>(index));
        p.app = p.owned.get();
        p.log = ta::test::Capture(*p.app);
        ta::App& app = *p.app;
        RegisterScenes(app);
        ta::net::NetworkSimulatorConfig sim = options_.simulator;
        sim.seed = options_.simulator.seed + static_cast<std::uint64_t>(index) * 7919;
        app.RegisterScene("Lobby", [this, sim, index](ta::App& a) {
            AddSoundPlayer(a);
            ta::GameObject& go = a.CreateGameObject("NetworkManager");
            std::unique_ptr<ta::net::ITransport> transport;
            if (options_.enet) {
                ta::net::EnetConfig config;
                config.timeout = 3.0;
                config.shutdownTimeout = 0.2;
                transport = std::make_unique<ta::net::EnetTransport>(config);
            } else {
                ta::net::LoopbackConfig config;
                config.address = "host";
                config.simulator = sim;
                transport = std::make_unique<ta::net::LoopbackTransport>(hub_, config);
            }
            go.AddComponent<ta::net::TransportComponent>(std::make_unique<RecordingTransport>(std::move(transport)));
            auto& nm = go.AddComponent<ta::net::NetworkManager>();
            ConfigureMatchNetwork(a, nm);
            if (options_.configure) options_.configure(index, nm);
        });
        app.LoadSceneNow("Lobby");
        return p;
    }

    WorldOptions options_;
    std::shared_ptr<ta::net::LoopbackHub> hub_;
    std::vector<Peer> peers_;
};

}  // namespace match_test
