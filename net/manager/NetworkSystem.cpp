/*
 * Ties the App's frame and scene loading to the sessions of its registered managers. A loaded
 * scene is classified first, which stamps its placed objects with hashed ids, and is then passed
 * to the sessions, whose spawning looks those objects up by id or by scene. Managers and placed
 * objects are held through Refs, so entries whose object is gone are skipped or pruned.
 */
#include "net/manager/NetworkSystem.h"

#include <algorithm>
#include <map>
#include <string>

#include "engine/core/App.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkSession.h"
#include "net/objects/NetworkObject.h"
#include "net/wire/Protocol.h"

namespace ta::net {
namespace {

// Walks from the object up to its root, putting each parent's name in front: a Lamp under Room
// under House gives "House/Room/Lamp".
std::string PathOf(const GameObject& go) {
    std::string path = go.name;
    for (const Transform* t = go.transform().parent(); t != nullptr; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

}  // namespace

NetworkSystem::NetworkSystem(App& app) : app_(app) {
    // The handler captures this, so the connection id is kept for the destructor to disconnect.
    connection_ = app_.sceneLoaded.Connect([this](Scene& scene, LoadSceneMode) { OnSceneLoaded(scene); });
}

NetworkSystem::~NetworkSystem() { app_.sceneLoaded.Disconnect(connection_); }

void NetworkSystem::Add(NetworkManager& manager) {
    // Removing first keeps a manager from being listed twice; adding it again moves it to the end,
    // which can change what Current returns.
    Remove(manager);
    managers_.emplace_back(manager);
}

void NetworkSystem::Remove(NetworkManager& manager) {
    std::erase_if(managers_, [&](const Ref<NetworkManager>& m) { return !m || m.get() == &manager; });
}

NetworkManager* NetworkSystem::Current() const {
    for (const auto& m : managers_)
        if (NetworkManager* p = m.get()) return p;
    return nullptr;
}

void NetworkSystem::OnNetworkReceive(App&) {
    // Iterates over a copy, because a handler run by Receive may add or remove managers and so
    // invalidate iterators into managers_.
    auto list = managers_;
    for (auto& m : list)
        if (NetworkManager* p = m.get()) p->Session().Receive();
}

void NetworkSystem::OnNetworkSend(App&) {
    auto list = managers_;
    for (auto& m : list)
        if (NetworkManager* p = m.get()) p->Session().Send();
}

// Every peer builds a scene with the same code, so an object's place in it (its path of names
// and how many objects of that path came before it) names it the same way everywhere.
void NetworkSystem::Classify(const Scene& scene) {
    std::erase_if(placed_, [](const Ref<NetworkObject>& o) { return !o; });
    std::map<std::string, int> seen;
    for (GameObject* root : scene.rootObjects()) {
        for (NetworkObject* object : root->GetComponentsInChildren<NetworkObject>(true)) {
            // An object keeps the first id it was given, and skipped objects do not advance the
            // count for their path.
            if (object->IsSpawned() || object->sceneObjectId_ != 0) continue;
            const std::string path = PathOf(object->gameObject());
            ProtocolHash hash;
            // The counter separates objects with equal paths: two called "Level/Crate" are hashed
            // with 0 and 1, in hierarchy order.
            hash.Add(scene.name()).Add(path).Add(static_cast<std::uint64_t>(seen[path]++));
            // Zero is reserved for "not a placed object", so a hash of 0 becomes 1.
            object->sceneObjectId_ = hash.Value() == 0 ? 1 : hash.Value();
            placed_.emplace_back(*object);
        }
    }
}

void NetworkSystem::OnSceneLoaded(Scene& scene) {
    // Must come before the sessions hear of the scene, since PlacedIn and FindPlaced rely on the
    // ids set here.
    Classify(scene);
    auto list = managers_;
    for (auto& m : list)
        if (NetworkManager* p = m.get()) p->Session().OnSceneLoaded(scene);
}

NetworkObject* NetworkSystem::FindPlaced(std::uint64_t sceneObjectId) const {
    for (const auto& ref : placed_) {
        NetworkObject* o = ref.get();
        if (o != nullptr && !o->IsSpawned() && o->SceneObjectId() == sceneObjectId) return o;
    }
    return nullptr;
}

std::vector<NetworkObject*> NetworkSystem::PlacedIn(const Scene& scene) const {
    std::vector<NetworkObject*> out;
    for (GameObject* root : scene.rootObjects())
        for (NetworkObject* o : root->GetComponentsInChildren<NetworkObject>(true))
            if (o->IsSceneObject() && !o->IsSpawned()) out.push_back(o);
    return out;
}

}  // namespace ta::net
