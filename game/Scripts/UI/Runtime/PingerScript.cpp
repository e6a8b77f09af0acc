/*
 * The host's repeating timer sends the server call, whose handler stamps the local network time
 * into the client call. On each receiving peer OnPingClient turns the stamp's age into a doubled
 * delay in milliseconds, and ArrangeSprites raises the symbol that SignalIndex picks for it.
 */
#include "game/Scripts/UI/Runtime/PingerScript.h"

#include <string>

#include "engine/core/App.h"
#include "game/Scripts/UI/Runtime/RatioText.h"
#include "net/manager/NetworkManager.h"

void PingerScript::OnNetworkSpawn() {
    if (!IsHost()) return;
    // A spawn in a later session of the same scene must not add a second schedule.
    CancelInvoke("PingClientsServerRpc");
    InvokeRepeating("PingClientsServerRpc", 0, kPeriodSeconds, &PingerScript::PingClientsServerRpc);
}

void PingerScript::RegisterRemoteCalls() {
    Register<match::ping::PingClientsServerRpc>([this] { PingCLientClientRpc(GetNetworkManager()->LocalTime()); });
    Register<match::ping::PingCLientClientRpc>([this](double pingStartTime) { OnPingClient(pingStartTime); });
}

void PingerScript::OnPingClient(double pingStartTime) {
    const ta::net::NetworkManager& nm = *GetNetworkManager();
    ta::Debug::Log(ratio_text::Shortest(pingStartTime));
    ta::Debug::Log(ratio_text::Shortest(nm.LocalTime()));
    const double delayMs = (nm.LocalTime() - pingStartTime) * 1000.0;
    ta::Debug::Log("Ping: " + ratio_text::Shortest(delayMs) + " ms");
    // Doubling the one-way delay estimates the round trip: a stamp 0.06 s old is 60 ms, stored as
    // 120, which selects symbol 2.
    pingTime = static_cast<float>(delayMs) * 2;
    ArrangeSprites(pingTime);
}

int PingerScript::SignalIndex(float pingTime) {
    if (pingTime < 100) return 3;
    if (pingTime < 200) return 2;
    if (pingTime < 350) return 1;
    return 0;
}

void PingerScript::ArrangeSprites(float pingTime) {
    const auto index = static_cast<std::size_t>(SignalIndex(pingTime));
    // With fewer than four symbols set, a missing one is logged and the symbol chosen before stays
    // in front.
    if (index >= pingSprites.size()) {
        app().log.Error("PingerScript: no signal symbol " + std::to_string(index));
        return;
    }
    connection = pingSprites[index];
    if (ta::GameObject* symbol = connection.get()) symbol->transform().SetAsLastSibling();
}
