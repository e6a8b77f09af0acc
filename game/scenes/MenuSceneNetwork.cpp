#include <memory>

#include "engine/core/App.h"
#include "game/Scripts/UI/MainMenu/RelayManager.h"
#include "game/scenes/MatchTemplates.h"
#include "game/scenes/MenuScene.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkTransport.h"
#include "net/relay/RelayTransport.h"

namespace {
constexpr const char* kNetworkManager = "NetworkManager";
}  // namespace

ta::GameObject& EnsureNetworkManager(ta::App& app) {
    for (ta::GameObject* root : app.persistentScene().rootObjects()) {
        if (!root->alive() || root->name != kNetworkManager) continue;
        if (auto* rm = root->GetComponent<RelayManager>()) {
            // The component outlives the menu; its start comes with each menu all the same, so a panel
            // left up by what the last menu was doing goes, and a start that failed is tried again.
            rm->StartAgain();
            return *root;
        }
    }
    ta::GameObject& go = app.CreateGameObject(kNetworkManager);
    ta::DontDestroyOnLoad(go);
    go.AddComponent<ta::net::TransportComponent>(std::make_unique<ta::net::RelayTransport>());
    auto& manager = go.AddComponent<ta::net::NetworkManager>();
    ConfigureMatchNetwork(app, manager);
    // After the manager: its subscription needs the manager awake.
    go.AddComponent<RelayManager>();
    return go;
}
