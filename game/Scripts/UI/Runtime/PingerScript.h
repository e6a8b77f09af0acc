#pragma once
#include <string_view>

#include "game/Scripts/MatchProtocol.h"

// The ping indicator, a networked object of "Game" owned by the host. Its calls are the match
// protocol's (MatchProtocol.h).
class PingerScript : public match::MatchBehaviour {
public:
    std::string_view TypeName() const override { return match::kPingerScript.typeName; }
    void OnNetworkSpawn() override;
    void RegisterRemoteCalls() override;

    void PingClientsServerRpc() { Send<match::ping::PingClientsServerRpc>(); }
    void PingCLientClientRpc(double pingStartTime) { Send<match::ping::PingCLientClientRpc>(pingStartTime); }

private:
    void OnPingClient(double pingStartTime);
};
