#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace ta::net {

class NetworkBehaviour;
class NetworkManager;
class NetworkSystem;
class SpawnRegistry;

inline constexpr std::uint64_t kServerClientId = 0;

// Marks an object the framework keeps in step on every peer: it carries the network id and
// owner, and finds the networked behaviours on its object and children (up to a nested
// networked object), whose index is their place in that depth-first order.
class NetworkObject final : public Component {
public:
    NetworkObject() { wantsUpdate = false; }

    std::uint64_t NetworkObjectId() const { return networkId_; }
    std::uint64_t OwnerClientId() const { return ownerClientId_; }
    bool IsSpawned() const { return spawned_; }
    bool IsOwner() const;
    bool IsOwnedByServer() const { return ownerClientId_ == kServerClientId; }
    bool IsPlayerObject() const { return isPlayerObject_; }
    bool IsLocalPlayer() const { return isPlayerObject_ && IsOwner(); }
    // Placed in a scene (matched across peers by a stable id) rather than made from a template.
    bool IsSceneObject() const { return sceneObjectId_ != 0; }
    std::uint64_t SceneObjectId() const { return sceneObjectId_; }
    bool DestroyWithScene() const { return destroyWithScene_; }
    NetworkManager* GetNetworkManager() const;

    // Host only. Creates the object on every peer and on every peer that joins later; the host
    // owns it. Not tied to the scene unless asked: it then survives the host's scene changes.
    void Spawn(bool destroyWithScene = false);
    // Host only. As Spawn, owned by that client, and it becomes the client's player object.
    void SpawnAsPlayerObject(std::uint64_t clientId, bool destroyWithScene = false);
    // Host only. Removes it from every peer; with `destroy` it is destroyed everywhere as well.
    void Despawn(bool destroy = true);

    // The registered template this object is an instance of. Found from the instance's name
    // ("Name(Clone)") when it wakes; set it in the template if the template renames its object.
    std::uint32_t templateId = 0;

    void Awake() override;
    void OnDestroy() override;

    // The framework's face.
    const std::vector<Ref<NetworkBehaviour>>& Behaviours() const { return behaviours_; }
    NetworkBehaviour* BehaviourAt(std::uint64_t index) const;
    // One of its networked behaviours was at this index and has been destroyed since, while the
    // object stays spawned.
    bool BehaviourDestroyed(std::uint64_t index) const;

private:
    friend class SpawnRegistry;
    friend class NetworkSystem;
    void Bind(NetworkManager& manager, std::uint64_t networkId, std::uint64_t owner, bool isPlayerObject,
              bool destroyWithScene);
    void Unbind();
    void CollectBehaviours();

    Ref<NetworkManager> manager_;
    std::uint64_t networkId_ = 0;
    std::uint64_t ownerClientId_ = kServerClientId;
    std::uint64_t sceneObjectId_ = 0;
    bool spawned_ = false;
    bool isPlayerObject_ = false;
    bool destroyWithScene_ = false;
    std::vector<Ref<NetworkBehaviour>> behaviours_;
};

}  // namespace ta::net
