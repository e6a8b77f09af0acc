/*
 * Keeps host and clients on the same scene. On the server, LoadScene notes the name and starts the
 * load, and OnSceneLoaded then announces the scene and spawns its placed objects. On a client, the
 * announcement opens a hold that counts queued placed spawns; once enough are in, the scene is
 * loaded, and its completion ends the hold and drains the queue. SyncClient gives a late joiner
 * the same sequence.
 */
#include "net/manager/NetworkSceneManager.h"

#include "engine/core/App.h"
#include "net/manager/NetworkSession.h"
#include "net/manager/NetworkSystem.h"
#include "net/objects/NetworkObject.h"

namespace ta::net {
namespace {

bool IsPlacedSpawn(const Message& m) {
    const auto* spawn = std::get_if<Spawn>(&m);
    return spawn != nullptr && spawn->sceneObjectId != 0;
}

}  // namespace

const char* SceneLoadResultName(SceneLoadResult result) {
    switch (result) {
        case SceneLoadResult::Started:
            return "started";
        case SceneLoadResult::NotListening:
            return "the network is not running";
        case SceneLoadResult::NotServer:
            return "only the server loads scenes for everyone";
        case SceneLoadResult::UnknownScene:
            return "no such scene";
        case SceneLoadResult::UnsupportedMode:
            return "a network load replaces the loaded scenes";
    }
    return "unknown";
}

SceneLoadResult NetworkSceneManager::LoadScene(const std::string& sceneName, LoadSceneMode mode) {
    SceneLoadResult result = SceneLoadResult::Started;
    if (!session_.IsListening()) {
        result = SceneLoadResult::NotListening;
    } else if (!session_.IsServer()) {
        result = SceneLoadResult::NotServer;
    } else if (!session_.GetApp().HasScene(sceneName)) {
        result = SceneLoadResult::UnknownScene;
    } else if (mode != LoadSceneMode::Single) {
        result = SceneLoadResult::UnsupportedMode;
    }
    if (result != SceneLoadResult::Started) {
        session_.LogError("Cannot load the scene " + sceneName + " over the network: " + SceneLoadResultName(result));
        return result;
    }
    // Noted before the load is asked for, since OnSceneLoaded compares against it to tell a
    // network load from a local one.
    pendingLoad_ = sceneName;
    session_.GetApp().LoadScene(sceneName, LoadSceneMode::Single);
    return result;
}

void NetworkSceneManager::Reset() {
    networkScene_.clear();
    pendingLoad_.reset();
    hold_.reset();
}

void NetworkSceneManager::OnSceneLoaded(Scene& scene) {
    if (session_.IsServer()) {
        // An empty pendingLoad_ also compares unequal, so scenes loaded outside LoadScene are
        // neither announced nor spawned here.
        if (pendingLoad_ != scene.name()) return;
        pendingLoad_.reset();
        networkScene_ = scene.name();
        const auto placed = session_.GetApp().Get<NetworkSystem>().PlacedIn(scene);
        // The count must go out ahead of the spawns: with 3 placed objects, clients wait for 3
        // spawns before loading.
        session_.SendToClients(SceneLoad{networkScene_, placed.size()});
        for (NetworkObject* object : placed) session_.Spawns().SpawnObject(*object, kServerClientId, false, true);
        return;
    }
    if (hold_ && hold_->requested && hold_->scene == scene.name()) {
        // Cleared before draining, so Holding() is already false while the queued messages run,
        // and a hold opened by one of them is not wiped afterwards.
        hold_.reset();
        session_.Client().Drain();
    }
}

void NetworkSceneManager::SyncClient(std::uint64_t clientId) {
    if (!networkScene_.empty()) {
        std::uint64_t placed = 0;
        // Counted from the spawn list, not the scene: a placed object no longer listed gets no
        // spawn, and a joiner told to expect it would wait forever.
        for (const NetworkObject* object : session_.Spawns().InOrder()) placed += object->IsSceneObject() ? 1 : 0;
        session_.SendToClient(clientId, SceneLoad{networkScene_, placed});
    }
    session_.Spawns().SendAllTo(clientId, true);
    session_.Spawns().SendAllTo(clientId, false);
}

void NetworkSceneManager::OnSceneLoadMessage(const SceneLoad& message) {
    if (!session_.GetApp().HasScene(message.sceneName)) {
        session_.LogError("The host loaded the scene " + message.sceneName + ", which this build does not have");
        return;
    }
    hold_ = Hold{message.sceneName, message.sceneObjectCount, 0, false};
    // Spawns already in the queue count too. With 0 expected the test below holds at once and the
    // load starts straight away.
    for (const Message& queued : session_.Client().Queue()) hold_->seen += IsPlacedSpawn(queued) ? 1 : 0;
    if (hold_->seen >= hold_->expected) RequestHeldLoad();
}

void NetworkSceneManager::OnQueued(const Message& message) {
    // Once the load is requested, further placed spawns are left uncounted; otherwise each would
    // request the load again.
    if (!hold_ || hold_->requested || !IsPlacedSpawn(message)) return;
    if (++hold_->seen >= hold_->expected) RequestHeldLoad();
}

void NetworkSceneManager::RequestHeldLoad() {
    // OnSceneLoaded ends the hold only if this is set, so it has to precede the load.
    hold_->requested = true;
    networkScene_ = hold_->scene;
    session_.GetApp().LoadScene(hold_->scene, LoadSceneMode::Single);
}

}  // namespace ta::net
