#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/Object.h"
#include "net/wire/Messages.h"

namespace ta::net {

class NetworkObject;
class NetworkSession;

// The spawned objects of a session by network id (so in spawn order), and the spawn and
// despawn operations on both sides: the host assigns ids and tells the clients; a client
// creates (from a registered template) or finds (a placed object) what the host announces.
class SpawnRegistry {
public:
    explicit SpawnRegistry(NetworkSession& session) : session_(session) {}

    NetworkObject* Find(std::uint64_t networkId) const;
    std::vector<NetworkObject*> InOrder() const;

    // Host.
    bool SpawnObject(NetworkObject& object, std::uint64_t owner, bool isPlayerObject, bool destroyWithScene);
    void DespawnObject(NetworkObject& object, bool destroy);
    net::Spawn MessageFor(const NetworkObject& object, std::uint64_t recipient) const;
    // Every spawned object to one client that has just joined: placed ones first.
    void SendAllTo(std::uint64_t clientId, bool placed) const;

    // Client.
    void OnSpawn(const net::Spawn& message);
    void OnDespawn(const net::Despawn& message);

    // Either side: the object is being destroyed while spawned.
    void OnDestroyed(NetworkObject& object);
    // Shutdown: every object is despawned here; those made from templates are destroyed.
    void DespawnAll();
    void Reset();

private:
    void Register(NetworkObject& object);
    void RunSpawnHooks(NetworkObject& object);
    // Despawn hooks, then out of the table; the caller decides about destroying.
    void Remove(NetworkObject& object);

    NetworkSession& session_;
    std::map<std::uint64_t, Ref<NetworkObject>> spawned_;
    std::uint64_t nextId_ = 1;
};

}  // namespace ta::net
