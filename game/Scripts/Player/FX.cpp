#include "game/Scripts/Player/FX.h"

using ta::net::RpcParams;

void FX::OnNetworkSpawn() {}

void FX::OnNetworkDespawn() {}

void FX::RegisterNetworkVariables() {
    Register<match::fx::isFiring>(isFiring);
    Register<match::fx::isShielded>(isShielded);
    Register<match::fx::isHealing>(isHealing);
    Register<match::fx::Username>(Username);
    Register<match::fx::kills>(kills);
    Register<match::fx::deaths>(deaths);
    Register<match::fx::color>(color);
}

void FX::RegisterRemoteCalls() {
    Register<match::fx::SendDeathServerRPC>(
        [this](std::uint64_t playerId, const RpcParams& p) { OnSendDeath(playerId, p.senderClientId); });
    Register<match::fx::SendKillServerRPC>([this](std::uint64_t shooterId) { OnSendKill(shooterId); });
    Register<match::fx::ExplodeServerRPC>([this](ta::Vector3 pos) { ExplodeClientRPC(pos); });
    Register<match::fx::ExplodeClientRPC>([this](ta::Vector3 pos) { OnExplode(pos); });
}

void FX::OnSendDeath(std::uint64_t, std::uint64_t) {}

void FX::OnSendKill(std::uint64_t) {}

void FX::OnExplode(ta::Vector3) {}
