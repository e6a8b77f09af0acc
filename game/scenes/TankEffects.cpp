/*
 * Attaches the effect objects to a tank and records each one in the tank's FX component. The tank
 * must already carry that component, and the effect templates must be registered, because both are
 * looked up here. All the children start out invisible.
 */
#include <optional>

#include "engine/core/App.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Scripts/Player/FX.h"
#include "game/Scripts/VisualFXHandler.h"
#include "game/scenes/MatchEffects.h"

namespace {

using namespace effect_templates;

constexpr ta::Vector2 kMuzzleFlashBase{16, 31};  // pixels: the flash's base sits on the muzzle
constexpr float kSmokeBehindHull = -0.35f;       // the engine deck, in the hull's units

// Without a pivot the choice is left to LoadSprite; the muzzle flash passes its own.
ta::GameObject& SpriteChild(ta::Transform& parent, const char* name, const char* picture, int order,
                            std::optional<ta::Vector2> pivot = {}) {
    ta::GameObject& go = parent.gameObject().app().CreateGameObject(name, &parent);
    auto& sprite = go.AddComponent<ta::SpriteRenderer>();
    sprite.sprite = ta::LoadSprite(go.app(), picture, pivot);
    sprite.sortingOrder = order;
    return go;
}

}  // namespace

void AddTankEffects(ta::GameObject& tank, ta::Transform& muzzle) {
    ta::App& app = tank.app();
    FX& fx = *tank.GetComponent<FX>();
    fx.blastParticle = app.FindPrefab(kBlastParticle);

    ta::GameObject& smoke = app.CreateGameObject("VisualFX", &tank.transform());
    smoke.transform().SetLocalPosition({0, kSmokeBehindHull, 0});
    smoke.AddComponent<VisualFXHandler>(std::vector<const ta::Prefab*>{app.FindPrefab(kSmallPuff), app.FindPrefab(kBigPuff)});
    smoke.SetActive(false);
    fx.visualFxHandler = &smoke;

    ta::GameObject& shield = SpriteChild(tank.transform(), "ShieldSprite", "sprites/shield_bubble.png", kShieldOrder);
    shield.SetActive(false);
    fx.shieldSprite = &shield;

    ta::GameObject& glow = SpriteChild(tank.transform(), "HealthSprite", "sprites/heal_glow.png", kHealthGlowOrder);
    // The glow stays active and is hidden by an alpha of zero, unlike the shield and the flash,
    // which are deactivated. Showing it therefore means raising the alpha.
    glow.GetComponent<ta::SpriteRenderer>()->color = {1, 1, 1, 0};
    fx.healthSprite = &glow;

    // A child of the muzzle, not of the hull, so that the flash follows wherever the muzzle
    // points.
    ta::GameObject& flash =
        SpriteChild(muzzle, "MuzzleFlash", "sprites/muzzle_flash.png", kMuzzleFlashOrder, kMuzzleFlashBase);
    flash.SetActive(false);
    fx.muzzleFlash = &flash;
}
