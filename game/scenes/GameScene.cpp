/*
 * Assembles the match scene; the HUD is built before the match manager, which is given references
 * to it.
 */
#include "game/scenes/GameScene.h"

#include "engine/core/App.h"
#include "game/scenes/GameSceneHud.h"
#include "game/scenes/MatchEffects.h"
#include "game/scenes/Scenes.h"

void BuildGameScene(ta::App& app) {
    BuildArena(app);
    const GameHud hud = BuildGameHud(app);
    AddGameManager(app, hud);
    BuildGameSceneHud(app);
    AddMatchMusic(app);
}
