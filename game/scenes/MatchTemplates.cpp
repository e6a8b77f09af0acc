/*
 * Registers the templates of the shell, the tank and the barriers, and sets up a network manager
 * with them. The sprites are loaded once, at registration, and the builder lambdas keep shared
 * pointers to them, so the copies made from a template share their pictures. The shell comes
 * before the tank, whose builder holds on to the shell's template. ConfigureMatchNetwork finds the
 * templates by name and therefore has to run after RegisterMatchTemplates.
 */
#include "game/scenes/MatchTemplates.h"

#include <memory>
#include <string>

#include "engine/core/App.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Scripts/BulletBasicBehaviour.h"
#include "game/Scripts/Input/InputReader.h"
#include "game/Scripts/MatchProtocol.h"
#include "game/Scripts/Player/FX.h"
#include "game/Scripts/Player/PlayerMovements.h"
#include "game/scenes/MatchEffects.h"
#include "net/manager/NetworkManager.h"
#include "net/objects/NetworkObject.h"
#include "net/sync/NetworkTransform.h"

namespace {

using namespace match_templates;
using SpritePtr = std::shared_ptr<const ta::Sprite>;

// Where the muzzle sits on the turret: beyond the barrel's tip, so that a new shell clears its own
// hull whichever way the turret points (the hull's corners lie 0.6 from its centre).
constexpr ta::Vector3 kMuzzleOffset{0, 0.8f, 0};
constexpr ta::Vector2 kHullSize{0.8f, 0.9f};
constexpr ta::Vector2 kTurretSize{0.46f, 0.5f};
constexpr ta::Vector2 kBarrelSize{0.14f, 0.5f};
constexpr ta::Vector2 kBarrelOffset{0, 0.25f};
// The length matters to kMuzzleOffset: a shell centred on the muzzle at 0.8 reaches back to 0.65,
// just beyond the hull's corners at about 0.60. A longer shell or a larger hull needs the muzzle
// moved out.
constexpr ta::Vector2 kShellSize{0.12f, 0.3f};
constexpr float kShellMass = 0.01f;
// Applied to the sprite's child object alone, so the collider keeps kShellSize.
constexpr float kShellDrawScale = 1.6f;  // a shell barely nudges what it hits
constexpr float kBarrierScale = 1.5f;

ta::SpriteRenderer& AddSprite(ta::GameObject& go, const SpritePtr& sprite, int order) {
    auto& renderer = go.AddComponent<ta::SpriteRenderer>();
    renderer.sprite = sprite;
    renderer.sortingOrder = order;
    return renderer;
}

// Each call adds another collider, so one object can carry several, as the turret does for its
// body and its barrel.
ta::BoxCollider2D& AddBox(ta::GameObject& go, ta::Vector2 size, ta::Vector2 offset = {}) {
    auto& box = go.AddComponent<ta::BoxCollider2D>();
    box.SetSize(size);
    box.SetOffset(offset);
    return box;
}

struct TankSprites {
    SpritePtr hull, turret;
};

// Hull, pivot, turret and muzzle are nested in that order, so the turret rides along with the hull
// and the muzzle follows the aim. The sprites sit on the hull and the turret; the pivot is a bare
// joint, there only to be turned.
void BuildTank(ta::GameObject& root, const TankSprites& sprites, const ta::Prefab* shell) {
    ta::App& app = root.app();
    root.tag = "Player";
    root.layer = kPlayerLayer;
    root.AddComponent<ta::net::NetworkObject>();
    root.AddComponent<ta::net::NetworkTransform>();
    auto& body = root.AddComponent<ta::Rigidbody2D>();
    // Without this the tank would be pulled down the map along y.
    body.SetGravityScale(0);
    body.SetConstraints(ta::RigidbodyConstraints2D::FreezeRotation);  // only the steering turns the hull
    AddBox(root, kHullSize);
    auto& hullSprite = AddSprite(root, sprites.hull, kHullOrder);

    ta::GameObject& pivot = app.CreateGameObject("TurretPivot", &root.transform());
    pivot.layer = kPlayerLayer;
    // The pivot has a transform sync of its own, because the root's covers the hull and the turret
    // turns apart from it.
    pivot.AddComponent<ta::net::NetworkTransform>();
    ta::GameObject& turret = app.CreateGameObject("Turret", &pivot.transform());
    turret.layer = kPlayerLayer;
    AddSprite(turret, sprites.turret, kTurretOrder);
    AddBox(turret, kTurretSize);
    AddBox(turret, kBarrelSize, kBarrelOffset);
    ta::GameObject& muzzle = app.CreateGameObject("Muzzle", &turret.transform());
    muzzle.transform().SetLocalPosition(kMuzzleOffset);

    auto& pm = root.AddComponent<PlayerMovements>();
    pm.inputReader = &app.Get<InputReader>();
    pm.playerTransform = &root.transform();
    pm.turretPivot = &pivot.transform();
    pm.turret = &turret;
    // The names mislead easily: `body` takes the hull's sprite renderer, and the rigidbody goes to
    // `rb` on the next line.
    pm.body = &hullSprite;
    pm.rb = &body;
    pm.clientProjectile = shell;
    pm.bulletPointObj = &muzzle;
    // FX has to be on the tank before AddTankEffects, which points it at the effect children.
    root.AddComponent<FX>();
    AddTankEffects(root, muzzle.transform());
}

// A shell gets no NetworkObject: it is a local object, unlike the tank and the barriers.
void BuildShell(ta::GameObject& root, const SpritePtr& sprite) {
    root.tag = "bullet";
    root.layer = kProjectileLayer;
    // Drawn larger than it collides, so that a shell in flight reads at a glance.
    ta::GameObject& look = root.app().CreateGameObject("Sprite", &root.transform());
    look.transform().SetLocalScale({kShellDrawScale, kShellDrawScale, 1});
    AddSprite(look, sprite, kShellOrder);
    auto& body = root.AddComponent<ta::Rigidbody2D>();
    body.SetGravityScale(0);
    body.SetMass(kShellMass);
    // Checks the path between two physics steps, since something this small and quick could
    // otherwise jump over a thin collider.
    body.SetCollisionDetectionMode(ta::CollisionDetectionMode2D::Continuous);
    body.SetConstraints(ta::RigidbodyConstraints2D::FreezeRotation);  // its heading turns only by bouncing
    AddBox(root, kShellSize);
    auto& bullet = root.AddComponent<BulletBasicBehaviour>();
    bullet.rb = &body;
}

void BuildBarrier(ta::GameObject& root, const SpritePtr& sprite) {
    root.tag = "Barrier";
    root.transform().SetLocalScale({kBarrierScale, kBarrierScale, 1});
    root.AddComponent<ta::net::NetworkObject>();
    auto& body = root.AddComponent<ta::Rigidbody2D>();
    body.SetBodyType(ta::RigidbodyType2D::Static);
    AddSprite(root, sprite, kWallOrder);
    // The box is sized from the sprite, so without a sprite there is nothing to measure and the
    // barrier stays without a collider.
    if (sprite) AddBox(root, sprite->worldSize());
}

}  // namespace

void RegisterMatchTemplates(ta::App& app) {
    app.Get<ta::LayerNames>().Set(kProjectileLayer, "Projectile");
    app.Get<ta::PhysicsWorld>().IgnoreLayerCollision(kProjectileLayer, kProjectileLayer);

    const SpritePtr shellSprite = ta::LoadSprite(app, "sprites/shell.png");
    // The tank's builder keeps this template's address and uses it whenever a tank is made, so the
    // shell's template has to stay registered as long as the tank's.
    const ta::Prefab& shell =
        app.RegisterPrefab(kShell, [shellSprite](ta::GameObject& root) { BuildShell(root, shellSprite); });
    const TankSprites tank{ta::LoadSprite(app, "sprites/tank_hull.png"), ta::LoadSprite(app, "sprites/tank_turret.png")};
    app.RegisterPrefab(kTank, [tank, &shell](ta::GameObject& root) { BuildTank(root, tank, &shell); });

    const char* pictures[] = {"sprites/barrier_crate.png", "sprites/barrier_concrete.png", "sprites/barrier_wall.png"};
    // Names and pictures are paired by index: 0 is the crate, 1 the concrete, 2 the wall. A name
    // added to kBarriers needs a picture at the same place here, or the loop reads past the end of
    // the array.
    for (std::size_t i = 0; i < kBarriers.size(); ++i) {
        const SpritePtr sprite = ta::LoadSprite(app, pictures[i]);
        app.RegisterPrefab(kBarriers[i], [sprite](ta::GameObject& root) { BuildBarrier(root, sprite); });
    }
}

void ConfigureMatchNetwork(ta::App& app, ta::net::NetworkManager& manager) {
    manager.playerPrefab = app.FindPrefab(kTank);
    for (const char* barrier : kBarriers)
        if (const ta::Prefab* p = app.FindPrefab(barrier)) manager.AddNetworkPrefab(*p);
    match::DeclareMatchClasses(manager);
}
