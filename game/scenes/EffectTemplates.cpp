#include "game/scenes/MatchEffects.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Scripts/BlastAnimation.h"
#include "game/Scripts/HealthIconBehaviour.h"
#include "game/Scripts/VisualFX.h"

namespace {

using namespace effect_templates;

constexpr float kBlastSeconds = 1;
constexpr int kBlastFrames = 6;

// A pickup: its badge, and a trigger over the badge's area that tanks take it by.
void RegisterPickup(ta::App& app, const char* name, const char* tag, const char* picture, bool healthIcon) {
    auto sprite = ta::LoadSprite(app, picture);
    app.RegisterPrefab(name, [sprite, tag, healthIcon](ta::GameObject& root) {
        root.tag = tag;
        auto& renderer = root.AddComponent<ta::SpriteRenderer>();
        renderer.sprite = sprite;
        renderer.sortingOrder = kPickupOrder;
        // A body of its own, so that the trigger also senses the kinematic copies of other peers'
        // tanks (two bodies that are not dynamic never touch); with no gravity it stays where it lies.
        auto& body = root.AddComponent<ta::Rigidbody2D>();
        body.SetGravityScale(0);
        auto& trigger = root.AddComponent<ta::BoxCollider2D>();
        trigger.SetIsTrigger(true);
        if (sprite) trigger.SetSize(sprite->worldSize());
        if (healthIcon) root.AddComponent<HealthIconBehaviour>();
    });
}

void RegisterPuff(ta::App& app, const char* name, const char* picture) {
    auto sprite = ta::LoadSprite(app, picture);
    app.RegisterPrefab(name, [sprite](ta::GameObject& root) {
        auto& renderer = root.AddComponent<ta::SpriteRenderer>();
        renderer.sprite = sprite;
        renderer.sortingOrder = kSmokeOrder;
        root.transform().SetLocalScale({0, 0, 1});  // a puff grows from nothing
        root.AddComponent<VisualFX>();
    });
}

void RegisterBlast(ta::App& app) {
    std::vector<std::shared_ptr<const ta::Sprite>> frames;
    for (int i = 0; i < kBlastFrames; ++i)
        frames.push_back(ta::LoadSprite(app, "sprites/explosion_" + std::to_string(i) + ".png"));
    app.RegisterPrefab(kBlastParticle, [frames](ta::GameObject& root) {
        auto& renderer = root.AddComponent<ta::SpriteRenderer>();
        renderer.sprite = frames.front();
        renderer.sortingOrder = kBlastOrder;
        root.AddComponent<BlastAnimation>(frames, kBlastSeconds);
    });
}

}  // namespace

void RegisterEffectTemplates(ta::App& app) {
    auto& layers = app.Get<ta::LayerNames>();
    layers.Set(kPlayerLayer, "Player");
    layers.Set(kInvisiblePlayerLayer, "InvisiblePlayer");

    RegisterPickup(app, kHealthIcon, "health++", "sprites/pickup_health.png", true);
    RegisterPickup(app, kShieldIcon, "shield", "sprites/pickup_shield.png", false);
    RegisterPickup(app, kCamIcon, "camicon", "sprites/pickup_zoom.png", false);
    RegisterPuff(app, kSmallPuff, "sprites/smoke_small.png");
    RegisterPuff(app, kBigPuff, "sprites/smoke_big.png");
    RegisterBlast(app);
}
