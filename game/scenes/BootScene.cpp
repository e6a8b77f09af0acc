/*
 * Builds the scene whose objects serve the whole run: the overlay canvas, the connectivity
 * watchdog, the sound player and the persistent ads. The overlay and the watchdog carry
 * DontDestroy, while the sound player keeps itself alive in its own Start. The overlay's panels
 * are stored in GlobalCanvas, through which other scenes reach them.
 */
#include <array>
#include <memory>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/App.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuild.h"
#include "game/GameSettings.h"
#include "game/Shell/DontDestroy.h"
#include "game/Shell/GlobalCanvas.h"
#include "game/Shell/InternetChecker.h"
#include "game/Shell/LoadMenu.h"
#include "game/Shell/LoadingPanel.h"
#include "game/Shell/SFXManager.h"
#include "game/scenes/AdsSceneData.h"
#include "game/scenes/Scenes.h"

namespace {

// By sound slot.
constexpr std::array kSoundFiles = {
    "sounds/sfx_0_shot.wav",   "sounds/sfx_1_ricochet.wav", "sounds/sfx_2_explosion.wav",
    "sounds/sfx_3_reload.wav", "sounds/sfx_4_health.wav",   "sounds/sfx_5_shield.wav",
    "sounds/sfx_6_zoom.wav",   "sounds/sfx_7_click.wav",
};

// Above every scene's own canvas.
constexpr int kOverlaySortingOrder = 100;
constexpr ta::Color kLoadingBackground{0.07f, 0.08f, 0.10f, 1};

// Active at load, so that its own start step hides it before anything shows it.
void AddLoadingPanel(GlobalCanvas& overlay) {
    ta::Image& panel = ta::ui::CreatePanel(overlay.transform(), "LoadingScreenPanel", kLoadingBackground);
    ta::Text& text = ta::ui::CreateText(panel.transform(), "LoadingText", "LOADING", ta::RectDef::Fill(), 56);
    panel.gameObject().AddComponent<LoadingPanel>().loadingText = &text;
    overlay.loadingScreenPanel = &panel.gameObject();
}

// Hidden here directly, because unlike the loading panel it has no component that hides it on
// start. Added after the loading panel, so it lies over it if both are shown.
void AddBlackPanel(GlobalCanvas& overlay) {
    ta::Image& panel = ta::ui::CreatePanel(overlay.transform(), "BlackScreenPanel", ta::Color::black());
    panel.gameObject().SetActive(false);
    overlay.blackScreenPanel = &panel.gameObject();
}

void AddOverlayCanvas(ta::App& app) {
    ta::Canvas& canvas = ta::ui::CreateCanvas(app, "GlobalCanvas", kOverlaySortingOrder);
    // On the canvas root, so that both panels survive scene loads together with it.
    canvas.gameObject().AddComponent<DontDestroy>();
    auto& overlay = canvas.gameObject().AddComponent<GlobalCanvas>();
    AddLoadingPanel(overlay);
    AddBlackPanel(overlay);
}

void AddWatchdog(ta::App& app) {
    ta::GameObject& go = app.CreateGameObject("InternetChecker");
    go.AddComponent<DontDestroy>();
    auto& watchdog = go.AddComponent<InternetChecker>();
    const GameSettings& settings = app.Get<GameSettings>();
    // Replaces the default endpoint that the constructor worked out; the time limit likewise takes
    // the place of the default of 10 s.
    watchdog.probeEndpoint = settings.ProbeEndpoint();
    watchdog.probeTimeoutSeconds = settings.probeTimeoutSeconds;
}

void AddSoundPlayer(ta::App& app) {
    std::vector<std::shared_ptr<ta::AudioClip>> clips;
    // The position in the list is the slot PlaySFX is called with, so each result is added, even
    // an empty one: skipping it would shift the later sounds. PlaySFX logs an error for an empty
    // slot.
    for (const char* file : kSoundFiles) clips.push_back(app.Get<ta::AudioSystem>().LoadClip(file));
    app.CreateGameObject("SFXManager").AddComponent<SFXManager>(std::move(clips));
}

}  // namespace

// Loaded once per run: what it keeps alive exists exactly once.
void BuildBootScene(ta::App& app) {
    app.CreateGameObject("LoadMenu").AddComponent<LoadMenu>();
    AddOverlayCanvas(app);
    AddWatchdog(app);
    AddSoundPlayer(app);
    AddPersistentAds(app);
}
