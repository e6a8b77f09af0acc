/*
 * Carries network objects through their spawned life, on the host and on clients. Both sides share
 * the same core: bind the object, register it in the table, run the spawn hooks; removal takes it
 * out of the table, runs the despawn hooks and unbinds it. The host wraps this with id assignment
 * and messages to its clients, while a client starts it from received messages. Destroying the
 * game object is a separate step after removal.
 */
#include "net/manager/SpawnRegistry.h"

#include <exception>
#include <string>

#include "engine/core/App.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkSession.h"
#include "net/manager/NetworkSystem.h"
#include "net/manager/SpawnState.h"
#include "net/objects/NetworkBehaviour.h"
#include "net/objects/NetworkObject.h"

namespace ta::net {
namespace {

// Runs the hook on each behaviour that still exists, over a copy of the list so that a hook may
// change the original. An exception is reported to the App and the remaining behaviours still get
// their turn.
template <class Hook>
void EachBehaviour(NetworkObject& object, App& app, Hook hook) {
    App::Scope scope(app);
    const auto behaviours = object.Behaviours();
    for (const auto& ref : behaviours) {
        NetworkBehaviour* b = ref.get();
        if (b == nullptr) continue;
        try {
            hook(*b);
        } catch (...) {
            app.ReportUnhandled(std::current_exception());
        }
    }
}

}  // namespace

// Null means either that the id is not in the table or that its object no longer exists.
NetworkObject* SpawnRegistry::Find(std::uint64_t networkId) const {
    const auto it = spawned_.find(networkId);
    return it == spawned_.end() ? nullptr : it->second.get();
}

// Returns a separate list, so callers can remove entries from the table while walking it.
std::vector<NetworkObject*> SpawnRegistry::InOrder() const {
    std::vector<NetworkObject*> out;
    for (const auto& [id, ref] : spawned_)
        if (NetworkObject* o = ref.get()) out.push_back(o);
    return out;
}

void SpawnRegistry::Reset() {
    spawned_.clear();
    // Ids start at 1 again for the next session, which is why the table has to be emptied along
    // with the counter.
    nextId_ = 1;
}

void SpawnRegistry::Register(NetworkObject& object) {
    // Registered before the spawn hooks run, so that a hook can already find its own object by id.
    spawned_[object.networkId_] = &object;
    GameObject& go = object.gameObject();
    // A root object that should outlive its scene is handed to DontDestroyOnLoad. Placed objects
    // and children of another object are left where they are.
    if (!object.destroyWithScene_ && !object.IsSceneObject() && go.transform().parent() == nullptr)
        go.app().DontDestroyOnLoad(go);
    // A client has one player object at a time: the one it had before loses the flag but stays
    // spawned.
    if (object.isPlayerObject_) {
        if (NetworkObject* previous = session_.SetPlayerObject(object.ownerClientId_, object))
            previous->isPlayerObject_ = false;
    }
}

void SpawnRegistry::RunSpawnHooks(NetworkObject& object) {
    // SpawnedInternal comes before the overridable hook, and removal mirrors this by calling
    // DespawnedInternal after OnNetworkDespawn.
    EachBehaviour(object, session_.GetApp(), [](NetworkBehaviour& b) {
        b.SpawnedInternal();
        b.OnNetworkSpawn();
    });
}

void SpawnRegistry::Remove(NetworkObject& object) {
    // Out of the table before the hooks run: a hook that despawns it again, or ends the session
    // (which despawns whatever is left), must not start its despawn a second time.
    const auto it = spawned_.find(object.networkId_);
    if (it == spawned_.end() || it->second.get() != &object) return;
    spawned_.erase(it);
    EachBehaviour(object, session_.GetApp(), [](NetworkBehaviour& b) {
        b.OnNetworkDespawn();
        b.DespawnedInternal();
    });
    // Left until after the hooks, which therefore still see the object bound and recorded as its
    // client's player object.
    session_.ForgetPlayerObject(object);
    object.Unbind();
}

// ---- host --------------------------------------------------------------------------------------------

bool SpawnRegistry::SpawnObject(NetworkObject& object, std::uint64_t owner, bool isPlayerObject,
                                bool destroyWithScene) {
    const std::string& name = object.gameObject().name;
    // A hook may have ended the session, or spawn while it ends: nothing goes into it any more.
    if (!session_.IsServer()) return false;
    if (session_.ShuttingDown()) {
        session_.LogError("Cannot spawn " + name + ": the network is shutting down");
        return false;
    }
    if (object.spawned_) {
        session_.LogError("Cannot spawn " + name + ": it is spawned already");
        return false;
    }
    // Placed objects need no template, because clients look them up by scene id instead of
    // instantiating them.
    if (!object.IsSceneObject() && session_.FindNetworkPrefab(object.templateId) == nullptr) {
        session_.LogError("Cannot spawn " + name + ": it is not an instance of a registered network template");
        return false;
    }
    // The server's own id is accepted without being looked up among the connected clients.
    if (owner != kServerClientId && !session_.Clients().contains(owner)) {
        session_.LogError("Cannot spawn " + name + " for client " + std::to_string(owner) + ": it is not connected");
        return false;
    }
    // The id is used up only after all the checks have passed. A placed object is bound as
    // destroyed with its scene, whatever the caller asked for.
    object.Bind(session_.Manager(), nextId_++, owner, isPlayerObject, destroyWithScene || object.IsSceneObject());
    Register(object);
    // Built separately for each client, since the state leaves out variables that client may not
    // read. It is sent before the hooks run, so whatever they send on the same ordered channel
    // arrives after the spawn it depends on.
    for (std::uint64_t client : session_.Host().RemoteClients()) session_.SendToClient(client, MessageFor(object, client));
    RunSpawnHooks(object);
    return true;
}

void SpawnRegistry::DespawnObject(NetworkObject& object, bool destroy) {
    // The message goes out before Remove, while the object is still bound and ahead of anything
    // the despawn hooks send.
    session_.SendToClients(net::Despawn{object.networkId_, destroy});
    Remove(object);
    if (destroy) session_.GetApp().Destroy(object.gameObject());
}

net::Spawn SpawnRegistry::MessageFor(const NetworkObject& object, std::uint64_t recipient) const {
    const Transform& t = object.transform();
    const Vector3 p = t.localPosition();
    const Quaternion q = t.localRotation();
    return net::Spawn{object.networkId_,        object.templateId,
                      object.sceneObjectId_,    object.ownerClientId_,
                      object.isPlayerObject_,   object.destroyWithScene_,
                      {p.x, p.y, p.z},          {q.x, q.y, q.z, q.w},
                      SpawnState::Write(object, recipient)};
}

void SpawnRegistry::SendAllTo(std::uint64_t clientId, bool placed) const {
    // One call sends only the placed or only the template-made objects, so a joining client needs
    // both calls to receive the full set.
    for (NetworkObject* object : InOrder())
        if (object->IsSceneObject() == placed) session_.SendToClient(clientId, MessageFor(*object, clientId));
}

// ---- client ------------------------------------------------------------------------------------------

void SpawnRegistry::OnSpawn(const net::Spawn& m) {
    if (Find(m.networkId) != nullptr) {
        session_.Client().Strike("a second spawn of object " + std::to_string(m.networkId));
        return;
    }
    App& app = session_.GetApp();
    NetworkObject* object = nullptr;
    GameObject* made = nullptr;
    const Vector3 position{m.position.x, m.position.y, m.position.z};
    const Quaternion rotation{m.rotation.x, m.rotation.y, m.rotation.z, m.rotation.w};
    // A nonzero scene id names an object that already exists here and only has to be moved into
    // position; zero means a new instance of a template.
    if (m.sceneObjectId != 0) {
        object = app.Get<NetworkSystem>().FindPlaced(m.sceneObjectId);
        if (object == nullptr) {
            session_.LogError("The host spawned a placed object that is not in the scenes loaded here; it was dropped");
            return;
        }
        object->transform().SetLocalPosition(position);
        object->transform().SetLocalRotation(rotation);
    } else {
        const Prefab* prefab = session_.FindNetworkPrefab(m.templateId);
        if (prefab == nullptr) {
            session_.Client().Strike("a spawn of an unknown template");
            return;
        }
        // Remembered in made so that a later failure destroys only what was created here, never an
        // object that belongs to the scene.
        made = &app.Instantiate(*prefab, position, rotation);
        object = made->GetComponent<NetworkObject>();
        if (object == nullptr) {
            session_.LogError("The network template " + prefab->name + " has no NetworkObject");
            app.Destroy(*made);
            return;
        }
    }
    object->Bind(session_.Manager(), m.networkId, m.ownerClientId, m.isPlayerObject, m.destroyWithScene);
    // State is read before registering and before the hooks: a rejected spawn never enters the
    // table, and the hooks of an accepted one already see the host's values.
    if (!SpawnState::Read(*object, m.state)) {
        object->Unbind();
        if (made != nullptr) app.Destroy(*made);
        session_.Client().Strike("a spawn whose state does not match its object");
        return;
    }
    Register(*object);
    RunSpawnHooks(*object);
}

void SpawnRegistry::OnDespawn(const net::Despawn& m) {
    NetworkObject* object = Find(m.networkId);
    // An id not known here is ignored without a strike, for example when the object was already
    // destroyed locally.
    if (object == nullptr) return;
    Remove(*object);
    if (m.destroy) session_.GetApp().Destroy(object->gameObject());
}

// ---- both --------------------------------------------------------------------------------------------

void SpawnRegistry::OnDestroyed(NetworkObject& object) {
    // The host passes the destruction on to its clients; a client only notes it for developers, as
    // the host still has the object. During shutdown neither happens, but the object is removed
    // all the same.
    if (session_.IsServer() && !session_.ShuttingDown()) {
        session_.SendToClients(net::Despawn{object.networkId_, true});
    } else if (!session_.ShuttingDown()) {
        session_.LogDeveloper(object.gameObject().name + " was destroyed here while the host keeps it spawned");
    }
    Remove(object);
}

void SpawnRegistry::DespawnAll() {
    App& app = session_.GetApp();
    for (NetworkObject* object : InOrder()) {
        // Read before Remove unbinds the object. Placed objects belong to their scene and are left
        // in it.
        const bool fromTemplate = !object->IsSceneObject();
        Remove(*object);
        if (fromTemplate) app.Destroy(object->gameObject());
    }
    Reset();
}

}  // namespace ta::net
