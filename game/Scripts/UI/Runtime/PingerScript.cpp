#include "game/Scripts/UI/Runtime/PingerScript.h"

#include "net/manager/NetworkManager.h"

void PingerScript::OnNetworkSpawn() {}

void PingerScript::RegisterRemoteCalls() {
    Register<match::ping::PingClientsServerRpc>([this] { PingCLientClientRpc(GetNetworkManager()->LocalTime()); });
    Register<match::ping::PingCLientClientRpc>([this](double pingStartTime) { OnPingClient(pingStartTime); });
}

void PingerScript::OnPingClient(double) {}
