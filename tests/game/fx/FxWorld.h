#pragma once
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/App.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Text.h"
#include "game/Scripts/MatchProtocol.h"
#include "game/Scripts/Player/FX.h"
#include "game/Scripts/Player/PlayerMovements.h"
#include "game/Scripts/UI/Runtime/RespawnMenu.h"
#include "game/Scripts/UI/Runtime/RuntimeMenu.h"
#include "game/Scripts/VisualFXHandler.h"
#include "game/Shell/SFXManager.h"
#include "game/scenes/MatchEffects.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkTransport.h"
#include "net/objects/NetworkObject.h"
#include "net/transport/LoopbackTransport.h"
#include "tests/support/TestApp.h"

namespace fx_test {

using namespace ta;

inline constexpr double kFrame = 1.0 / 60;
inline const Color kTemplateTurret{0.5f, 0.5f, 0.5f, 1};

// The tank as the match's template lays it out: the hull is the tank object with the body and its
// sprite; the turret pivot's first child is the turret body with its box collider; the turret sprite
// carries the muzzle. Effects come from the game's own hook.
inline void BuildTank(GameObject& root) {
    App& app = root.app();
    root.tag = "Player";
    root.layer = kPlayerLayer;
    root.AddComponent<net::NetworkObject>();
    auto& rb = root.AddComponent<Rigidbody2D>();
    rb.SetGravityScale(0);
    root.AddComponent<BoxCollider2D>().SetSize({0.9f, 0.9f});
    auto& hull = root.AddComponent<SpriteRenderer>();
    hull.color = {0.8f, 0.8f, 0.8f, 1};
    auto& pm = root.AddComponent<PlayerMovements>();
    root.AddComponent<FX>();

    GameObject& pivot = app.CreateGameObject("TurretPivot", &root.transform());
    GameObject& turretBody = app.CreateGameObject("TurretBody", &pivot.transform());
    turretBody.AddComponent<BoxCollider2D>().SetSize({0.3f, 0.8f});
    GameObject& turret = app.CreateGameObject("Turret", &pivot.transform());
    turret.AddComponent<SpriteRenderer>().color = kTemplateTurret;
    GameObject& muzzle = app.CreateGameObject("Muzzle", &turret.transform());
    muzzle.transform().SetLocalPosition({0, 0.5f, 0});

    pm.playerTransform = &root.transform();
    pm.turretPivot = &pivot.transform();
    pm.turret = &turret;
    pm.body = &hull;
    pm.rb = &rb;
    pm.bulletPointObj = &muzzle;
    AddTankEffects(root, muzzle.transform());
}

struct Peer {
    std::unique_ptr<App> app;
    std::shared_ptr<CaptureSink> log;

    net::NetworkManager& nm() const { return *app->Find("NetworkManager")->GetComponent<net::NetworkManager>(); }
    // The current tank of that client on this peer.
    FX* Tank(std::uint64_t clientId) const {
        FX* found = nullptr;
        for (FX* fx : app->FindObjectsOfType<FX>(true))
            if (fx->IsSpawned() && fx->OwnerClientId() == clientId) found = fx;
        return found;
    }
    PlayerMovements& Pm(std::uint64_t clientId) const { return *Tank(clientId)->gameObject().GetComponent<PlayerMovements>(); }
    int Count(const std::string& objectName) const {
        int n = 0;
        for (Transform* t : app->FindObjectsOfType<Transform>(true)) n += t->gameObject().name == objectName;
        return n;
    }
    template <class F>
    decltype(auto) Within(F&& fn) {
        App::Scope scope(*app);
        return fn();
    }
};

struct WorldOptions {
    int clients = 1;
    bool runtimeMenu = false;  // an in-match menu in the scene, so that the tanks' poll finds it
    bool deathPanel = false;   // the death panel with its three texts
};

// A host and its clients as Apps on one virtual clock over the loopback transport, each with the match's
// networked classes, the tank as player template, a follow camera and the sound-effect player.
class World {
public:
    explicit World(WorldOptions options = {}) : options_(options), hub_(std::make_shared<net::LoopbackHub>()) {
        peers_.push_back(MakePeer("host", 11));
        for (int i = 1; i <= options_.clients; ++i) peers_.push_back(MakePeer("c" + std::to_string(i), 11 + i));
    }

    Peer& host() { return peers_[0]; }
    Peer& client(int i) { return peers_[static_cast<size_t>(i)]; }
    std::vector<Peer>& peers() { return peers_; }

    void Step(double seconds) {
        const int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int f = 0; f < frames; ++f)
            for (auto& p : peers_) p.app->Step(kFrame);
    }
    bool StepUntil(const std::function<bool()>& done, double maxSeconds = 5) {
        for (double t = 0; t < maxSeconds; t += kFrame) {
            if (done()) return true;
            Step(kFrame);
        }
        return done();
    }
    bool StartHost() { return host().nm().StartHost(); }
    bool Join(int i) {
        if (!client(i).nm().StartClient()) return false;
        return StepUntil([&] { return client(i).nm().IsConnectedClient(); });
    }
    // Every client joined, every peer holds every tank and has its owner's set-up.
    bool StartAll() {
        if (!host().nm().IsListening() && !StartHost()) return false;
        for (int i = 1; i <= options_.clients; ++i)
            if (!Join(i)) return false;
        const bool all = StepUntil([&] {
            for (auto& p : peers_)
                for (int id = 0; id <= options_.clients; ++id)
                    if (!p.Tank(static_cast<std::uint64_t>(id))) return false;
            return true;
        });
        Step(0.1);
        return all;
    }

    // Puts the tank of client i at (3 i, 0) on every peer, out of each other's way (the test tank has no
    // transform replication).
    void Spread() {
        for (auto& p : peers_)
            for (int id = 0; id <= options_.clients; ++id)
                p.Tank(static_cast<std::uint64_t>(id))->transform().SetPosition({3.0f * static_cast<float>(id), 0, 0});
        Step(0.1);
    }
    // A local pickup on one peer, as the match manager's client call makes it.
    static GameObject& Place(Peer& p, const char* templateName, Vector3 at) {
        return p.Within([&]() -> GameObject& {
            return p.app->Instantiate(*p.app->FindPrefab(templateName), at, Quaternion::identity());
        });
    }

private:
    Peer MakePeer(const std::string& name, std::uint64_t seed) {
        AppConfig config;
        config.name = name;
        config.seed = seed;
        config.stderrLevel = LogLevel::Error;  // the parse warnings of every spawn are expected
        Peer p{std::make_unique<App>(config), nullptr};
        p.log = test::Capture(*p.app);
        App& app = *p.app;
        App::Scope scope(app);
        RegisterEffectTemplates(app);
        const Prefab& tank = app.RegisterPrefab("Tank", BuildTank);
        app.RegisterScene("Match", [this, &tank](App& a) {
            Physics2D::SetGravity({0, 0});
            GameObject& go = a.CreateGameObject("NetworkManager");
            net::LoopbackConfig config;
            config.address = "host";
            go.AddComponent<net::TransportComponent>(std::make_unique<net::LoopbackTransport>(hub_, config));
            auto& nm = go.AddComponent<net::NetworkManager>();
            nm.playerPrefab = &tank;
            match::DeclareMatchClasses(nm);

            a.CreateGameObject("FollowCamera").AddComponent<FollowCamera>().lens.orthographicSize = 8;

            std::vector<std::shared_ptr<AudioClip>> clips;
            for (const char* file : {"sounds/sfx_0_shot.wav", "sounds/sfx_1_ricochet.wav", "sounds/sfx_2_explosion.wav",
                                     "sounds/sfx_3_reload.wav", "sounds/sfx_4_health.wav", "sounds/sfx_5_shield.wav",
                                     "sounds/sfx_6_zoom.wav", "sounds/sfx_7_click.wav"})
                clips.push_back(a.Get<AudioSystem>().LoadClip(file));
            a.CreateGameObject("SFXManager").AddComponent<SFXManager>(std::move(clips));

            // Not spawned: the tanks only look for an active one.
            if (options_.runtimeMenu) {
                GameObject& go = a.CreateGameObject("RuntimeMenu");
                go.AddComponent<RuntimeMenu>().codeText = &a.CreateGameObject("JoinCode", &go.transform()).AddComponent<Text>();
            }
            if (options_.deathPanel) {
                GameObject& panel = a.CreateGameObject("RespawnMenu");
                auto& menu = panel.AddComponent<RespawnMenu>();
                menu.kills = &a.CreateGameObject("Kills", &panel.transform()).AddComponent<Text>();
                menu.deaths = &a.CreateGameObject("Deaths", &panel.transform()).AddComponent<Text>();
                menu.kd = &a.CreateGameObject("KD", &panel.transform()).AddComponent<Text>();
            }
        });
        app.LoadSceneNow("Match");
        return p;
    }

    WorldOptions options_;
    std::shared_ptr<net::LoopbackHub> hub_;
    std::vector<Peer> peers_;
};

}  // namespace fx_test
