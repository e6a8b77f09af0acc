/*
 * Creates the match scene's spawn point and its networked GameManager, and hands the manager the
 * HUD's widgets, the map's range and the match templates. The templates are looked up by name, so
 * they have to be registered before this runs.
 */
#include "engine/core/App.h"
#include "engine/ui/Slider.h"
#include "game/Scripts/GameManager.h"
#include "game/scenes/GameScene.h"
#include "game/scenes/MatchEffects.h"
#include "game/scenes/MatchTemplates.h"
#include "net/objects/NetworkObject.h"

void AddGameManager(ta::App& app, const GameHud& hud) {
    ta::GameObject& spawn = app.CreateGameObject("SpawnPoint");

    ta::GameObject& go = app.CreateGameObject("GameManager");
    go.AddComponent<ta::net::NetworkObject>();
    auto& gm = go.AddComponent<GameManager>();
    gm.healthBar = &hud.healthBar;
    gm.fireBtn = &hud.fireBtn;
    gm.mapXRange = game_scene::kMapXRange;
    gm.mapYRange = game_scene::kMapYRange;
    gm.healthIcon = app.FindPrefab(effect_templates::kHealthIcon);
    gm.shieldIcon = app.FindPrefab(effect_templates::kShieldIcon);
    gm.camIcon = app.FindPrefab(effect_templates::kCamIcon);
    gm.playerPrefab = app.FindPrefab(match_templates::kTank);
    gm.spawnPoint = &spawn.transform();
    // A barrier that is not registered is left out, so the list holds no null entries.
    for (const char* barrier : match_templates::kBarriers)
        if (const ta::Prefab* p = app.FindPrefab(barrier)) gm.Barriers.push_back(p);
}
