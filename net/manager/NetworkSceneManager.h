#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Scene.h"
#include "net/wire/Messages.h"

namespace ta::net {

class NetworkSession;

enum class SceneLoadResult : std::uint8_t {
    Started,
    NotListening,
    NotServer,        // only the host loads scenes for everyone
    UnknownScene,     // not registered with the App
    UnsupportedMode,  // a network load replaces the scene: Single only
};

const char* SceneLoadResultName(SceneLoadResult result);

// The host's network load of a scene, which every connected client follows and every client
// that connects later follows on joining. Objects placed in the scene are spawned by the host
// as soon as it has loaded the scene, and reach the clients with their state before their first
// frame there: the host announces how many placed objects follow the load, and a client loads
// the scene once their spawns are in, running them straight after the load.
class NetworkSceneManager {
public:
    explicit NetworkSceneManager(NetworkSession& session) : session_(session) {}

    SceneLoadResult LoadScene(const std::string& sceneName, LoadSceneMode mode = LoadSceneMode::Single);
    // The scene the host last loaded through the network ("" before the first).
    const std::string& NetworkSceneName() const { return networkScene_; }

    // The framework's face.
    void OnSceneLoaded(Scene& scene);
    void SyncClient(std::uint64_t clientId);
    void OnSceneLoadMessage(const SceneLoad& message);
    void OnQueued(const Message& message);
    bool Holding() const { return hold_.has_value(); }
    // Holding, and the scene's load is under way: it completes in this frame's deferred work.
    bool LoadRequested() const { return hold_ && hold_->requested; }
    void Reset();

private:
    struct Hold {
        std::string scene;
        std::uint64_t expected = 0;
        std::uint64_t seen = 0;
        bool requested = false;
    };
    void RequestHeldLoad();

    NetworkSession& session_;
    std::string networkScene_;
    std::optional<std::string> pendingLoad_;
    std::optional<Hold> hold_;
};

}  // namespace ta::net
