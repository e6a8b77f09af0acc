/*
 * Splits each networked action in two: a public method that only sends a call, and a private
 * handler that does the work where the call arrives. The power-up ticks start a chain of two such
 * calls, first the ServerRPC and then the ClientRPC. The prefabs, ranges and spawn point come from
 * the scene and have to be set before the start step uses them.
 */
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/Scripts/MatchProtocol.h"

namespace ta {
class Slider;
namespace net {
class NetworkObject;
}
}  // namespace ta

// The match manager of "Game": one networked object that comes with the scene, owned by the host.
// Its networked variable and calls are the match protocol's (MatchProtocol.h).
class GameManager : public match::MatchBehaviour {
public:
    // The slot is filled by the start step, not by construction.
    static GameManager* Instance();

    // Set in the scene.
    ta::Ref<ta::Slider> healthBar;
    ta::Ref<ta::GameObject> fireBtn;
    // Half the width and height: points are drawn from minus to plus the range, so the map is
    // centred on the origin.
    float mapXRange = 0;
    float mapYRange = 0;
    const ta::Prefab* healthIcon = nullptr;
    const ta::Prefab* shieldIcon = nullptr;
    const ta::Prefab* camIcon = nullptr;
    const ta::Prefab* playerPrefab = nullptr;
    // If unset, respawned tanks appear at the origin.
    ta::Ref<ta::Transform> spawnPoint;
    // An empty list is logged as an error and leaves the map without barriers.
    std::vector<const ta::Prefab*> Barriers;

    static constexpr std::array<std::string_view, 8> colors = {
        "#25eedf", "#eea21fff", "#ee3b32ff", "#3548a4", "#ddda27ff", "#e91fdfff", "#e0e0e0ff", "#26ef76",
    };
    // The entry of `colors` to hand out next; 0 or less means start again from the last one.
    match::VariableOf<match::gm::availableColorsIndex> availableColorsIndex =
        match::MakeVariable<match::gm::availableColorsIndex>();

    std::string_view TypeName() const override { return match::kGameManager.typeName; }
    void OnNetworkSpawn() override;
    void Start() override;
    void RegisterNetworkVariables() override;
    void RegisterRemoteCalls() override;

    // Returns nothing: the result shows up later as the colour variable on the tank's FX.
    void RequestColorServerRpc() { Send<match::gm::RequestColorServerRpc>(); }
    // Pass the caller's own client id; the handler drops a request for another one.
    void RespawnClientServerRpc(std::uint64_t clientId) { Send<match::gm::RespawnClientServerRpc>(clientId); }
    void SpawnHealthIconServerRPC(float x, float y) { Send<match::gm::SpawnHealthIconServerRPC>(x, y); }
    void SpawnShieldIconServerRPC(float x, float y) { Send<match::gm::SpawnShieldIconServerRPC>(x, y); }
    void SpawnCamIconServerRPC(float x, float y) { Send<match::gm::SpawnCamIconServerRPC>(x, y); }
    void SpawnHealthIconClientRPC(float x, float y) { Send<match::gm::SpawnHealthIconClientRPC>(x, y); }
    void SpawnShieldIconClientRPC(float x, float y) { Send<match::gm::SpawnShieldIconClientRPC>(x, y); }
    void SpawnCamIconClientRPC(float x, float y) { Send<match::gm::SpawnCamIconClientRPC>(x, y); }
    void RespawnClientClientRPC(std::uint64_t clientId) { Send<match::gm::RespawnClientClientRPC>(clientId); }

    // The power-up schedule's ticks, on the host.
    void SpawnHealth();
    void SpawnShield();
    void SpawnCam();
    void InitBarriers();

private:
    void StartStep();
    void OnRequestColor(std::uint64_t sender);
    void OnRespawnClient(std::uint64_t clientId, std::uint64_t sender);
    void OnRespawnClientClient(std::uint64_t clientId);
    void SpawnHealthIcon(float x, float y);
    void SpawnShieldIcon(float x, float y);
    void SpawnCamIcon(float x, float y);
    void RespawnPlayer(std::uint64_t clientId);
    // Takes a handle and not a plain pointer, since the tank can be destroyed before the delay is
    // over.
    ta::Routine DespawnTank(float delay, ta::Ref<ta::net::NetworkObject> tank);
    // A point drawn uniformly in the area of the map.
    ta::Vector3 RandomPoint() const;
    // Does nothing for a pickup prefab that is not set.
    void Place(const ta::Prefab* pickup, float x, float y);
};
