#include "game/scenes/GameSceneHud.h"
#include "game/scenes/PlaceholderScene.h"
#include "game/scenes/Scenes.h"

// The match comes with the tank match.
void BuildGameScene(ta::App& app) {
    BuildPlaceholderScene(app, "Game");
    BuildGameSceneHud(app);
}
