/*
 * Plays one windowless game App as a player would and reads back what that App knows of the match.
 * The constructor configures and boots it; after that the owner calls Step for each frame, with
 * Play before it while the bot is to act. Clicks and text go through the UI driver, keys through
 * PlatformEvents, and held_ records which keys are down. Several Apps share the process, so the
 * code enters this App's scope before it sends input or reads match state.
 */
#include "bench/e2e/SoakPeer.h"

#include "engine/audio/AudioSystem.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/PlatformEvents.h"
#include "engine/ui/UiDriver.h"
#include "engine/ui/UiSystem.h"
#include "game/Ads/AdsContext.h"
#include "game/GameSettings.h"
#include "game/Scripts/Player/FX.h"
#include "game/Scripts/UI/MainMenu/RelayManager.h"
#include "game/scenes/Scenes.h"
#include "net/manager/NetworkManager.h"
#include "net/objects/NetworkObject.h"
#include "services/client/OnlineServices.h"

namespace soak {

void CountingSink::Write(const ta::LogEntry& entry) {
    if (entry.level == ta::LogLevel::Info) return;
    std::lock_guard lock(mutex_);
    (entry.level == ta::LogLevel::Error ? errors_ : warnings_)++;
    std::string kind = std::string(entry.level == ta::LogLevel::Error ? "ERROR " : "WARNING ") + entry.text.substr(0, 90);
    // Once there are 50 kinds, known ones still count up but new ones are left out. The totals
    // above include them all the same, so the kinds can add up to less.
    if (kinds_.count(kind) != 0 || kinds_.size() < 50) kinds_[kind]++;
}

int CountingSink::errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

int CountingSink::warnings() const {
    std::lock_guard lock(mutex_);
    return warnings_;
}

std::map<std::string, int> CountingSink::kinds() const {
    std::lock_guard lock(mutex_);
    return kinds_;
}

SoakPeer::SoakPeer(const std::string& services, const std::filesystem::path& dir, const std::string& name,
                   std::uint64_t seed)
    : name_(name), random_(seed) {
    // As the executable sets itself up, less the window, the sound device and the embedded daemon.
    app_ = std::make_unique<ta::App>(ta::AppConfig{.name = name, .seed = seed, .stderrLevel = ta::LogLevel::Error});
    log_ = std::make_shared<CountingSink>();
    // Added before the setup below, so that warnings from configuring and booting are counted too.
    app_->log.AddSink(log_);
    ta::App::Scope scope(*app_);
    app_->Get<GameSettings>().servicesAddress = services;
    // One session file per name: the peers share dir and would otherwise share a sign-in.
    app_->Get<ta::services::OnlineServices>().Configure({.address = services, .sessionFile = dir / (name + ".json")});
    // Ads come and close themselves after a second, as a player closes them.
    auto& ads = AdsContext::Of(*app_);
    ads.mobileSettings.autoCloseAfter = std::chrono::milliseconds(1000);
    ads.orviaSettings.autoCloseAfter = std::chrono::milliseconds(1000);
    app_->Get<ta::PlatformEvents>();
    app_->Get<ta::InputSystem>();
    app_->Get<ta::PhysicsWorld>();
    app_->Get<ta::UiSystem>();
    app_->Get<ta::AudioSystem>();
    RegisterScenes(*app_);
    app_->LoadSceneNow("Boot");
}

SoakPeer::~SoakPeer() = default;

bool SoakPeer::Shown(const std::string& object) { return app_->Find(object) != nullptr; }

bool SoakPeer::Click(const std::string& object) {
    ta::App::Scope scope(*app_);
    ta::GameObject* go = app_->Find(object);
    return go != nullptr && ta::ui::Click(*app_, go->transform());
}

void SoakPeer::Type(const std::string& field, const std::string& text) {
    ta::App::Scope scope(*app_);
    // The click gives the field the focus. If it does not take, nothing is typed, so the text
    // cannot land in another field.
    if (!Click(field)) return;
    ta::ui::TypeText(*app_, text);
}

void SoakPeer::Key(SDL_Scancode key, bool down) {
    // Only a change sends an event, so callers can state the wanted position of a key as often as
    // they like.
    if (down == (held_.count(key) != 0)) return;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = key;
    e.key.keysym.sym = SDL_GetKeyFromScancode(key);
    if (down)
        held_.insert(key);
    else
        held_.erase(key);
    ta::App::Scope scope(*app_);
    app_->Get<ta::PlatformEvents>().Dispatch(e);
}

void SoakPeer::ReleaseKeys() {
    // Walks a copy, because Key erases from held_ during the loop.
    for (SDL_Scancode key : std::set<SDL_Scancode>(held_)) Key(key, false);
    fireDown_ = false;
}

// Expects a time in seconds that only rises. The timers start at 0, so the first call moves, turns
// and fires at once.
void SoakPeer::Play(double now) {
    if (Shown("RespawnBtn")) {
        ReleaseKeys();
        // The button can stay up for a while after the click, so it is pressed once a second at
        // most.
        if (now >= nextRespawn_) {
            Click("RespawnBtn");
            nextRespawn_ = now + 1;
        }
        return;
    }
    auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random_); };
    if (now >= nextMove_) {
        // Drive somewhere for a while, or stand; hull keys W A S D.
        static constexpr SDL_Scancode keys[] = {SDL_SCANCODE_W, SDL_SCANCODE_A, SDL_SCANCODE_S, SDL_SCANCODE_D};
        const int pick = std::uniform_int_distribution<int>(0, 6)(random_);
        // Picks 0 to 3 hold one key, 4 holds W and A, 5 holds W and D, 6 none. With 5, k = 0 and k
        // = 3 are true, so A and S are released in the same pass.
        for (int k = 0; k < 4; ++k) Key(keys[k], pick == k || (pick == 4 && k <= 1) || (pick == 5 && (k == 0 || k == 3)));
        nextMove_ = now + uniform(0.4, 2.0);
    }
    if (now >= nextTurn_) {
        const int pick = std::uniform_int_distribution<int>(0, 2)(random_);
        Key(SDL_SCANCODE_LEFT, pick == 1);
        Key(SDL_SCANCODE_RIGHT, pick == 2);
        nextTurn_ = now + uniform(0.3, 1.5);
    }
    // One press a reload (2.5 s), released the frame after.
    if (fireDown_) {
        Key(SDL_SCANCODE_SPACE, false);
        fireDown_ = false;
    } else if (now >= nextShot_) {
        Key(SDL_SCANCODE_SPACE, true);
        fireDown_ = true;
        // At least 2.55 s, just over the reload, so that a press does not come too early.
        nextShot_ = now + uniform(2.55, 3.5);
    }
}

namespace {
// Looked up on each call and not kept, so no pointer outlives its object. Null until the manager
// exists.
ta::net::NetworkManager* ManagerOf(ta::App& app) {
    ta::GameObject* go = app.Find("NetworkManager");
    return go != nullptr ? go->GetComponent<ta::net::NetworkManager>() : nullptr;
}
}  // namespace

std::map<std::uint64_t, std::pair<int, int>> SoakPeer::Counters() {
    ta::App::Scope scope(*app_);
    std::map<std::uint64_t, std::pair<int, int>> out;
    ta::net::NetworkManager* nm = ManagerOf(*app_);
    if (nm == nullptr) return out;
    for (const auto& [id, client] : nm->ConnectedClients()) {
        ta::net::NetworkObject* tank = client.playerObject.get();
        FX* fx = tank != nullptr ? tank->gameObject().GetComponent<FX>() : nullptr;
        // A client whose tank is not there yet is left out, not listed with zeros; Join and
        // CountersAgree in the soak rely on that.
        if (fx != nullptr) out[id] = {fx->kills.Value(), fx->deaths.Value()};
    }
    return out;
}

std::uint64_t SoakPeer::LocalClientId() {
    ta::App::Scope scope(*app_);
    ta::net::NetworkManager* nm = ManagerOf(*app_);
    return nm != nullptr ? nm->LocalClientId() : ~0ull;
}

std::size_t SoakPeer::ConnectedClients() {
    ta::App::Scope scope(*app_);
    ta::net::NetworkManager* nm = ManagerOf(*app_);
    return nm != nullptr ? nm->ConnectedClients().size() : 0;
}

std::string SoakPeer::JoinCode() {
    ta::App::Scope scope(*app_);
    RelayManager* rm = RelayManager::Instance();
    return rm != nullptr ? rm->joinCode : std::string();
}

}  // namespace soak
