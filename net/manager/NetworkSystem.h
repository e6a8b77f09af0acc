#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/Subsystem.h"

namespace ta::net {

class NetworkManager;
class NetworkObject;

// The framework's place in an App's frame: it runs each manager's receive and send in their
// phases, knows which manager is the App's Singleton (the first one that woke and is still
// alive), and gives the objects placed in each loaded scene their stable ids, the same on
// every peer that builds the scene.
class NetworkSystem final : public Subsystem {
public:
    explicit NetworkSystem(App& app);
    ~NetworkSystem() override;

    void Add(NetworkManager& manager);
    void Remove(NetworkManager& manager);
    NetworkManager* Current() const;

    void OnNetworkReceive(App&) override;
    void OnNetworkSend(App&) override;

    // A placed object that is not spawned now, by its stable id.
    NetworkObject* FindPlaced(std::uint64_t sceneObjectId) const;
    // The placed, unspawned objects of a scene, in hierarchy order.
    std::vector<NetworkObject*> PlacedIn(const Scene& scene) const;

private:
    void OnSceneLoaded(Scene& scene);
    void Classify(const Scene& scene);

    App& app_;
    int connection_ = 0;
    std::vector<Ref<NetworkManager>> managers_;
    std::vector<Ref<NetworkObject>> placed_;
};

}  // namespace ta::net
