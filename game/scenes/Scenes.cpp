/*
 * Registers the scene builders and the shared templates with the app, and adds the frame-rate
 * overlay by instantiating one of those templates, so RegisterScenes must have run before
 * AddFrameRateOverlay is called.
 */
#include "game/scenes/Scenes.h"

#include "engine/core/App.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/Shell/FPSCounter.h"
#include "game/scenes/MatchEffects.h"
#include "game/scenes/MatchTemplates.h"

namespace {
constexpr const char* kFrameRateTemplate = "FPSCounter";
}  // namespace

void RegisterScenes(ta::App& app) {
    app.RegisterScene("Boot", BuildBootScene);
    app.RegisterScene("Menu", BuildMenuScene);
    app.RegisterScene("Game", BuildGameScene);
    RegisterEffectTemplates(app);
    RegisterMatchTemplates(app);

    app.RegisterPrefab(kFrameRateTemplate, [](ta::GameObject& root) {
        // Anchored to the upper left corner, 16 units in and 12 down; y grows upwards, hence the
        // minus.
        root.AddComponent<ta::RectTransform>(ta::RectDef::At({0, 1}, {16, -12}, {160, 40}));
        auto& text = root.AddComponent<ta::Text>();
        text.fontSize = 28;
        text.alignment = ta::TextAlign::UpperLeft;
        root.AddComponent<FPSCounter>();
    });
}

void AddFrameRateOverlay(ta::App& app, ta::Transform& canvas) {
    app.Instantiate(*app.FindPrefab(kFrameRateTemplate), &canvas);
}
