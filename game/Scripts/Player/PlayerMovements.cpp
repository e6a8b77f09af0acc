#include "game/Scripts/Player/PlayerMovements.h"

using ta::net::RpcParams;

void PlayerMovements::OnNetworkSpawn() {}

void PlayerMovements::OnNetworkDespawn() {}

void PlayerMovements::RegisterNetworkVariables() {
    Register<match::pm::isAlive>(isAlive);
    Register<match::pm::health>(health);
}

void PlayerMovements::RegisterRemoteCalls() {
    Register<match::pm::FireServerRPC>([this](ta::Vector3 spawnPos, ta::Vector3 spawnDir, const RpcParams& p) {
        FireClientRPC(spawnPos, spawnDir, p.senderClientId);
    });
    Register<match::pm::FireClientRPC>([this](ta::Vector3 spawnPos, ta::Vector3 spawnDir, std::uint64_t id) {
        SpawnClientProjectile(spawnPos, spawnDir, id);
    });
}

void PlayerMovements::SetvCam() {}

void PlayerMovements::TouchHandleFire1() {}

void PlayerMovements::SpawnClientProjectile(ta::Vector3, ta::Vector3, std::uint64_t) {}
