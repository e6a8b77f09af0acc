#include "game/Scripts/GameManager.h"

#include "game/Shell/Instance.h"

using ta::net::RpcParams;

GameManager* GameManager::Instance() { return InstanceSlot<GameManager>::Read(); }

void GameManager::OnNetworkSpawn() {}

void GameManager::RegisterNetworkVariables() {
    Register<match::gm::availableColorsIndex>(availableColorsIndex);
}

void GameManager::RegisterRemoteCalls() {
    Register<match::gm::SpawnHealthIconServerRPC>([this](float x, float y) { SpawnHealthIconClientRPC(x, y); });
    Register<match::gm::SpawnShieldIconServerRPC>([this](float x, float y) { SpawnShieldIconClientRPC(x, y); });
    Register<match::gm::SpawnCamIconServerRPC>([this](float x, float y) { SpawnCamIconClientRPC(x, y); });
    Register<match::gm::RequestColorServerRpc>([this](const RpcParams& p) { OnRequestColor(p.senderClientId); });
    Register<match::gm::SpawnHealthIconClientRPC>([this](float x, float y) { SpawnHealthIcon(x, y); });
    Register<match::gm::SpawnShieldIconClientRPC>([this](float x, float y) { SpawnShieldIcon(x, y); });
    Register<match::gm::SpawnCamIconClientRPC>([this](float x, float y) { SpawnCamIcon(x, y); });
    Register<match::gm::RespawnClientServerRpc>(
        [this](std::uint64_t clientId, const RpcParams& p) { OnRespawnClient(clientId, p.senderClientId); });
    Register<match::gm::RespawnClientClientRPC>([this](std::uint64_t clientId) { OnRespawnClientClient(clientId); });
}

void GameManager::OnRequestColor(std::uint64_t) {}

void GameManager::OnRespawnClient(std::uint64_t, std::uint64_t) {}

void GameManager::OnRespawnClientClient(std::uint64_t) {}

void GameManager::SpawnHealthIcon(float, float) {}

void GameManager::SpawnShieldIcon(float, float) {}

void GameManager::SpawnCamIcon(float, float) {}
