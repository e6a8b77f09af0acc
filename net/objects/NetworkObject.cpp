#include "net/objects/NetworkObject.h"

#include <string_view>

#include "engine/core/App.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkSession.h"
#include "net/manager/NetworkSystem.h"
#include "net/objects/NetworkBehaviour.h"

namespace ta::net {
namespace {

constexpr std::string_view kCloneSuffix = "(Clone)";

// Adds a node's own behaviours before those of its children. With A and B on the root and C on its
// first child, the indices are 0, 1 and 2. Peers address behaviours by these numbers, so the
// hierarchy must have the same order of components and children everywhere when it is bound.
void Collect(GameObject& go, bool isRoot, std::vector<Ref<NetworkBehaviour>>& out) {
    if (!isRoot && go.GetComponent<NetworkObject>() != nullptr) return;  // a nested networked object keeps its own
    for (NetworkBehaviour* b : go.GetComponents<NetworkBehaviour>()) out.emplace_back(*b);
    for (Transform* child : go.transform().children()) Collect(child->gameObject(), false, out);
}

}  // namespace

void NetworkObject::Awake() {
    app().Get<NetworkSystem>();  // from now on, loaded scenes name their placed objects
    // An id set beforehand wins over the lookup by name.
    if (templateId != 0) return;
    std::string_view name = gameObject().name;
    if (!name.ends_with(kCloneSuffix)) return;
    // "Crate(Clone)" becomes "Crate" for the lookup; if no prefab has that name, templateId stays
    // 0.
    name.remove_suffix(kCloneSuffix.size());
    if (const Prefab* prefab = app().FindPrefab(name)) templateId = prefab->id;
}

void NetworkObject::OnDestroy() {
    if (!spawned_) return;
    // The registry handles the destruction of a spawned object while the manager lives; once the
    // manager is gone, only the local links are left to clear.
    if (NetworkManager* nm = manager_.get()) {
        nm->Session().Spawns().OnDestroyed(*this);
    } else {
        Unbind();
    }
}

bool NetworkObject::IsOwner() const {
    const NetworkManager* nm = manager_.get();
    // The owner id defaults to 0, the server's id, so without the spawned test an unspawned object
    // could pass for owned on the host.
    return spawned_ && nm != nullptr && nm->IsListening() && ownerClientId_ == nm->LocalClientId();
}

NetworkManager* NetworkObject::GetNetworkManager() const {
    if (NetworkManager* nm = manager_.get()) return nm;
    const auto* system = app().TryGet<NetworkSystem>();
    return system ? system->Current() : nullptr;
}

NetworkBehaviour* NetworkObject::BehaviourAt(std::uint64_t index) const {
    return index < behaviours_.size() ? behaviours_[static_cast<std::size_t>(index)].get() : nullptr;
}

// BehaviourAt gives null both for an index out of range and for a destroyed behaviour; this tells
// the second case from the first.
bool NetworkObject::BehaviourDestroyed(std::uint64_t index) const {
    return index < behaviours_.size() && behaviours_[static_cast<std::size_t>(index)].destroyed();
}

namespace {

// The common checks of the host-only operations; the session logs the reason of a refusal.
NetworkSession* HostSession(const NetworkObject& object, std::string_view operation) {
    NetworkManager* nm = object.GetNetworkManager();
    if (nm == nullptr) {
        object.app().log.Error(std::string(operation) + " of " + object.gameObject().name +
                               " needs a NetworkManager");
        return nullptr;
    }
    NetworkSession& s = nm->Session();
    if (!s.IsListening() || !s.IsServer()) {
        s.LogError(std::string("Only the server can ") + std::string(operation) + " " + object.gameObject().name);
        return nullptr;
    }
    return &s;
}

}  // namespace

void NetworkObject::Spawn(bool destroyWithScene) {
    App::Scope scope(app());
    if (NetworkSession* s = HostSession(*this, "spawn")) s->Spawns().SpawnObject(*this, kServerClientId, false, destroyWithScene);
}

void NetworkObject::SpawnAsPlayerObject(std::uint64_t clientId, bool destroyWithScene) {
    App::Scope scope(app());
    if (NetworkSession* s = HostSession(*this, "spawn")) s->Spawns().SpawnObject(*this, clientId, true, destroyWithScene);
}

void NetworkObject::Despawn(bool destroy) {
    App::Scope scope(app());
    NetworkSession* s = HostSession(*this, "despawn");
    if (s == nullptr) return;
    // Checked after the role, so a client is told that only the server may despawn, whatever the
    // object's state.
    if (!spawned_) {
        s->LogError("Cannot despawn " + gameObject().name + ": it is not spawned");
        return;
    }
    s->Spawns().DespawnObject(*this, destroy);
}

void NetworkObject::CollectBehaviours() {
    behaviours_.clear();
    Collect(gameObject(), true, behaviours_);
}

void NetworkObject::Bind(NetworkManager& manager, std::uint64_t networkId, std::uint64_t owner, bool isPlayerObject,
                         bool destroyWithScene) {
    manager_ = &manager;
    networkId_ = networkId;
    ownerClientId_ = owner;
    isPlayerObject_ = isPlayerObject;
    destroyWithScene_ = destroyWithScene;
    spawned_ = true;
    CollectBehaviours();
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        NetworkBehaviour* b = behaviours_[i].get();
        b->object_ = this;
        b->index_ = i;
        b->EnsureRegistered();
        manager.Session().CheckDeclared(*b);
    }
}

// The owner id, the behaviour list and the scene flag keep their last values until the next Bind,
// so OwnerClientId after a despawn still names the former owner.
void NetworkObject::Unbind() {
    for (auto& ref : behaviours_)
        if (NetworkBehaviour* b = ref.get()) b->object_.reset();
    spawned_ = false;
    isPlayerObject_ = false;
    networkId_ = 0;
    manager_.reset();
}

}  // namespace ta::net
