#pragma once
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Log.h"

namespace soak {

// Counts an App's log by level and keeps a bounded sample of its warnings and errors, so that a
// run of many minutes holds no growing log.
class CountingSink : public ta::LogSink {
public:
    void Write(const ta::LogEntry& entry) override;
    int errors() const;
    int warnings() const;
    // How often each warning or error text came (texts cut at 90 characters, at most 50 kinds).
    std::map<std::string, int> kinds() const;

private:
    mutable std::mutex mutex_;
    int errors_ = 0, warnings_ = 0;
    std::map<std::string, int> kinds_;
};

// One player: an App booted into the game's own scenes against the daemon (no window), played by
// the UI and keys a player would use: named objects clicked through the UI's routing, keys as SDL
// events through the platform's event pump.
class SoakPeer {
public:
    SoakPeer(const std::string& services, const std::filesystem::path& dir, const std::string& name, std::uint64_t seed);
    ~SoakPeer();

    ta::App& app() { return *app_; }
    const std::string& name() const { return name_; }
    CountingSink& log() { return *log_; }
    void Step(double dt) { app_->Step(dt); }

    bool Shown(const std::string& object);  // an active object of that name exists
    bool Click(const std::string& object);  // true when its selectable took the click
    void Type(const std::string& field, const std::string& text);
    void Key(SDL_Scancode key, bool down);
    std::string Scene() const { return app_->activeSceneName(); }

    // The match bot: random driving, turning and firing; respawns when destroyed.
    void Play(double now);
    void ReleaseKeys();

    // This peer's view of every tank it knows: client id -> (kills, deaths).
    std::map<std::uint64_t, std::pair<int, int>> Counters();
    std::uint64_t LocalClientId();
    std::size_t ConnectedClients();  // as this peer's networking manager lists them
    std::string JoinCode();          // the matchmaking layer's, on the host

private:
    std::unique_ptr<ta::App> app_;
    std::shared_ptr<CountingSink> log_;
    std::string name_;
    std::mt19937_64 random_;
    std::set<SDL_Scancode> held_;
    double nextMove_ = 0, nextTurn_ = 0, nextShot_ = 0, nextRespawn_ = 0;
    bool fireDown_ = false;
};

}  // namespace soak
