#include "game/scenes/AdsSceneData.h"
#include "game/scenes/MenuScene.h"
#include "game/scenes/PlaceholderScene.h"
#include "game/scenes/Scenes.h"

// The main menu comes with the menus and matchmaking.
void BuildMenuScene(ta::App& app) {
    EnsureNetworkManager(app);
    BuildPlaceholderScene(app, "Menu");
    AddMenuAds(app);
}
