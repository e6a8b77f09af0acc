#pragma once
#include <cstdint>
#include <string_view>

#include "game/Scripts/MatchProtocol.h"

// The combat state beside PlayerMovements on every tank: health reactions, damage, death, kills and
// deaths, shield, healing, zoom, explosion. Its networked variables and calls are the match
// protocol's (MatchProtocol.h).
class FX : public match::MatchBehaviour {
public:
    match::VariableOf<match::fx::isFiring> isFiring = match::MakeVariable<match::fx::isFiring>();
    match::VariableOf<match::fx::isShielded> isShielded = match::MakeVariable<match::fx::isShielded>();
    match::VariableOf<match::fx::isHealing> isHealing = match::MakeVariable<match::fx::isHealing>();
    match::VariableOf<match::fx::Username> Username = match::MakeVariable<match::fx::Username>();
    match::VariableOf<match::fx::kills> kills = match::MakeVariable<match::fx::kills>();
    match::VariableOf<match::fx::deaths> deaths = match::MakeVariable<match::fx::deaths>();
    match::VariableOf<match::fx::color> color = match::MakeVariable<match::fx::color>();

    std::string_view TypeName() const override { return match::kFX.typeName; }
    void OnNetworkSpawn() override;
    void OnNetworkDespawn() override;
    void RegisterNetworkVariables() override;
    void RegisterRemoteCalls() override;

    // The calls, as their senders make them.
    void SendDeathServerRPC(std::uint64_t playerId) { Send<match::fx::SendDeathServerRPC>(playerId); }
    void SendKillServerRPC(std::uint64_t shooterId) { Send<match::fx::SendKillServerRPC>(shooterId); }
    void ExplodeServerRPC(ta::Vector3 pos) { Send<match::fx::ExplodeServerRPC>(pos); }
    void ExplodeClientRPC(ta::Vector3 pos) { Send<match::fx::ExplodeClientRPC>(pos); }

private:
    // Their bodies, on the host (server calls) or on every peer (client calls).
    void OnSendDeath(std::uint64_t playerId, std::uint64_t sender);
    void OnSendKill(std::uint64_t shooterId);
    void OnExplode(ta::Vector3 pos);
};
