#include "game/scenes/PlaceholderScene.h"
#include "game/scenes/Scenes.h"

// The main menu comes with the menus and matchmaking.
void BuildMenuScene(ta::App& app) {
    BuildPlaceholderScene(app, "Menu");
}
