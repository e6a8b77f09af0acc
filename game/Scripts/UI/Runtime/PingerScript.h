#pragma once
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/Scripts/MatchProtocol.h"

// The ping indicator, a networked object of "Game" owned by the host. Every 2.5 s the host stamps
// its network time into a client call; each peer (the host too) compares the stamp with its own
// network time and brings the matching signal symbol to the front. Its calls are the match
// protocol's (MatchProtocol.h).
class PingerScript : public match::MatchBehaviour {
public:
    PingerScript() { wantsUpdate = false; }

    static constexpr float kPeriodSeconds = 2.5f;

    // Set in the scene: the stacked signal symbols, weakest (index 0) to strongest (index 3), under
    // one parent; the chosen one is drawn over the others, none is ever hidden.
    std::vector<ta::Ref<ta::GameObject>> pingSprites;
    ta::Ref<ta::GameObject> connection;  // the symbol chosen last
    float pingTime = 0;                  // twice the last one-way delay, in milliseconds

    std::string_view TypeName() const override { return match::kPingerScript.typeName; }
    void OnNetworkSpawn() override;
    void RegisterRemoteCalls() override;

    void PingClientsServerRpc() { Send<match::ping::PingClientsServerRpc>(); }
    void PingCLientClientRpc(double pingStartTime) { Send<match::ping::PingCLientClientRpc>(pingStartTime); }

    void ArrangeSprites(float pingTime);
    // The symbol for a doubled delay: 3 below 100 ms, 2 below 200, 1 below 350, else (NaN too) 0.
    static int SignalIndex(float pingTime);

private:
    void OnPingClient(double pingStartTime);
};
