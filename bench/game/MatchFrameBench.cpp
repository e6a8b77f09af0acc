// One frame of a match on the host, headless: the real boot and match scenes, 8 tanks, 50 shells in
// flight and 100 smoke puffs, through the whole frame (input, physics and contacts, network, scripts,
// routines and timed calls, UI, deferred work, and the software renderer when it draws). Prints the
// median frame time of several runs for each step of the scene's content, without and with drawing,
// so that the difference between two rows is what that content costs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/RenderSystem.h"
#include "game/GameSettings.h"
#include "game/Scripts/BulletBasicBehaviour.h"
#include "game/Scripts/MatchProtocol.h"
#include "game/Scripts/Player/FX.h"
#include "game/Scripts/Player/PlayerMovements.h"
#include "game/scenes/MatchEffects.h"
#include "game/scenes/MatchTemplates.h"
#include "game/scenes/Scenes.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkTransport.h"
#include "net/objects/NetworkObject.h"
#include "net/transport/LoopbackTransport.h"
#include "tests/support/RawSocket.h"

namespace {

using namespace ta;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60;
constexpr int kRuns = 5;
constexpr int kFramesPerRun = 240;

struct Content {
    const char* name;
    int tanks;
    int shells;
    int puffs;
};

// The host of a match, alone on a loopback hub, in the match scene.
class Host {
public:
    explicit Host(bool draw) {
        AppConfig cfg;
        cfg.name = "bench";
        cfg.seed = 7;
        cfg.logToStderr = false;
        app_ = std::make_unique<App>(cfg);
        App::Scope scope(*app_);
        if (draw) app_->Get<RenderSystem>().Open({.mode = RenderMode::Headless, .width = 1280, .height = 720});
        app_->Get<GameSettings>().probeEndpoint = probe_.Url();
        RegisterScenes(*app_);
        app_->RegisterScene("Menu", [this](App& a) {
            if (a.Find("NetworkManager")) return;
            GameObject& go = a.CreateGameObject("NetworkManager");
            DontDestroyOnLoad(go);
            net::LoopbackConfig config;
            config.address = "host";
            go.AddComponent<net::TransportComponent>(std::make_unique<net::LoopbackTransport>(hub_, config));
            ConfigureMatchNetwork(a, go.AddComponent<net::NetworkManager>());
        });
        app_->LoadSceneNow("Boot");
        Step(3);
        nm().StartHost();
        nm().SceneManager().LoadScene("Game");
        for (int i = 0; i < 120 && app_->activeSceneName() != "Game"; ++i) Step(1);
        Step(30);
    }

    App& app() { return *app_; }
    net::NetworkManager& nm() { return *app_->Find("NetworkManager")->GetComponent<net::NetworkManager>(); }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) app_->Step(kFrame);
    }

    // Tanks beside the host's own (spawned for the host, as the framework does for each client), half of
    // them damaged so that their emitters smoke; shells and puffs are topped up before each frame.
    void Fill(const Content& c) {
        App::Scope scope(*app_);
        content_ = c;
        const Prefab& tank = *app_->FindPrefab(match_templates::kTank);
        for (int i = 1; i < c.tanks; ++i) {
            GameObject& go = app_->Instantiate(tank, {-7.0f + 2.0f * i, (i % 2 ? 3.0f : -3.0f), 0}, Quaternion::identity());
            go.GetComponent<net::NetworkObject>()->Spawn();
        }
        Step(400);  // past the spawn protection
        int damaged = 0;
        for (PlayerMovements* pm : app_->FindObjectsOfType<PlayerMovements>())
            if (damaged++ % 2 == 0) pm->health.SetValue(20);
        TopUp();
    }

    void TopUp() {
        App::Scope scope(*app_);
        auto count = [&](const char* name) {
            int n = 0;
            for (Transform* t : app_->FindObjectsOfType<Transform>()) n += t->gameObject().name == name;
            return n;
        };
        const Prefab& shell = *app_->FindPrefab(match_templates::kShell);
        for (int n = count("Shell(Clone)"); n < content_.shells; ++n) {
            const float angle = app_->random.Range(0.0f, 360.0f);
            GameObject& go = app_->Instantiate(shell, {app_->random.Range(-8.0f, 8.0f), app_->random.Range(-4.0f, 4.0f), 0},
                                               Quaternion::Euler(0, 0, angle));
            // Hits shake the tanks and go through the whole contact path, but keep them alive, so that
            // every measured frame holds the same match.
            go.GetComponent<BulletBasicBehaviour>()->damage = 0;
        }
        const Prefab* puffs[] = {app_->FindPrefab(effect_templates::kSmallPuff), app_->FindPrefab(effect_templates::kBigPuff)};
        const int made = count("SmokePuffSmall(Clone)") + count("SmokePuffBig(Clone)");
        for (int n = made; n < content_.puffs; ++n)
            app_->Instantiate(*puffs[n % 2], {app_->random.Range(-8.0f, 8.0f), app_->random.Range(-4.0f, 4.0f), 0},
                              Quaternion::identity());
    }

    // Median frame time in microseconds.
    double Measure() {
        std::vector<double> frames;
        for (int i = 0; i < kFramesPerRun; ++i) {
            if (i % 10 == 0) TopUp();
            const auto start = Clock::now();
            app_->Step(kFrame);
            frames.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
        std::sort(frames.begin(), frames.end());
        return frames[frames.size() / 2];
    }

private:
    test::RawSocket probe_{true};  // a connectivity probe that never answers: the watchdog stays quiet
    std::shared_ptr<net::LoopbackHub> hub_ = std::make_shared<net::LoopbackHub>();
    std::unique_ptr<App> app_;
    Content content_{};
};

double MedianOfRuns(const Content& c, bool draw) {
    std::vector<double> runs;
    for (int r = 0; r < kRuns; ++r) {
        Host host(draw);
        host.Fill(c);
        runs.push_back(host.Measure());
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

}  // namespace

int main() {
    const Content steps[] = {
        {"match scene, host tank only", 1, 0, 0},
        {"+ 7 tanks (8)", 8, 0, 0},
        {"+ 50 shells", 8, 50, 0},
        {"+ 100 puffs (full)", 8, 50, 100},
    };
    std::printf("%-30s %14s %14s\n", "content", "no drawing us", "drawing us");
    for (const Content& c : steps) {
        const double off = MedianOfRuns(c, false);
        const double on = MedianOfRuns(c, true);
        std::printf("%-30s %14.1f %14.1f\n", c.name, off, on);
    }
    return 0;
}
