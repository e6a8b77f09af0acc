#include <memory>

#include "engine/core/App.h"
#include "game/Scripts/MatchProtocol.h"
#include "game/Scripts/UI/MainMenu/RelayManager.h"
#include "game/scenes/MenuScene.h"
#include "net/manager/NetworkManager.h"
#include "net/manager/NetworkTransport.h"
#include "net/relay/RelayTransport.h"

namespace {
constexpr const char* kNetworkManager = "NetworkManager";
// Each client's first tank, spawned by the framework when it connects.
constexpr const char* kTankTemplate = "Tank";
}  // namespace

ta::GameObject& EnsureNetworkManager(ta::App& app) {
    for (ta::GameObject* root : app.persistentScene().rootObjects()) {
        if (!root->alive() || root->name != kNetworkManager) continue;
        if (auto* rm = root->GetComponent<RelayManager>()) {
            // The component outlives the menu, so a start that failed is tried again with each load.
            rm->RetryStartIfSignedOut();
            return *root;
        }
    }
    ta::GameObject& go = app.CreateGameObject(kNetworkManager);
    ta::DontDestroyOnLoad(go);
    go.AddComponent<ta::net::TransportComponent>(std::make_unique<ta::net::RelayTransport>());
    auto& manager = go.AddComponent<ta::net::NetworkManager>();
    match::DeclareMatchClasses(manager);
    manager.playerPrefab = app.FindPrefab(kTankTemplate);
    // After the manager: its subscription needs the manager awake.
    go.AddComponent<RelayManager>();
    return go;
}
