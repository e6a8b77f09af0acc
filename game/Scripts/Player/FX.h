#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/Scripts/MatchProtocol.h"

namespace ta {
class Collider2D;
class Rigidbody2D;
struct Collision2D;
}  // namespace ta

class PlayerMovements;
class RuntimeMenu;
class SFXManager;

// The combat state beside PlayerMovements on every tank: the tank's set-up at spawn, its colour,
// the smoke and tint that follow its health, projectile damage (decided on the owner's peer), death,
// the kill and death counts the host keeps, the death panel, and the effects and pickups: shield,
// healing glow, zoom, shake, explosion, the thrown turret. Its networked variables and calls are the
// match protocol's (MatchProtocol.h).
class FX : public match::MatchBehaviour {
public:
    // Set on the tank template.
    const ta::Prefab* blastParticle = nullptr;
    ta::Ref<ta::GameObject> muzzleFlash;
    ta::Ref<ta::GameObject> shieldSprite;
    ta::Ref<ta::GameObject> healthSprite;     // its sprite's alpha carries the healing glow
    ta::Ref<ta::GameObject> visualFxHandler;  // the damage-smoke emitter, hidden in the template
    float fovTime = 5;

    // Taken at run time.
    ta::Ref<SFXManager> sfxm;
    ta::Ref<PlayerMovements> pm;
    ta::Ref<ta::Rigidbody2D> rb;
    ta::Ref<ta::Transform> playerTransform;
    ta::Ref<ta::Transform> turretPivot;
    ta::Ref<RuntimeMenu> rMenu;
    bool isInvisible = false;

    match::VariableOf<match::fx::isFiring> isFiring = match::MakeVariable<match::fx::isFiring>();
    match::VariableOf<match::fx::isShielded> isShielded = match::MakeVariable<match::fx::isShielded>();
    match::VariableOf<match::fx::isHealing> isHealing = match::MakeVariable<match::fx::isHealing>();
    match::VariableOf<match::fx::Username> Username = match::MakeVariable<match::fx::Username>();
    match::VariableOf<match::fx::kills> kills = match::MakeVariable<match::fx::kills>();
    match::VariableOf<match::fx::deaths> deaths = match::MakeVariable<match::fx::deaths>();
    match::VariableOf<match::fx::color> color = match::MakeVariable<match::fx::color>();

    std::string_view TypeName() const override { return match::kFX.typeName; }
    void OnNetworkSpawn() override;
    void OnNetworkDespawn() override;
    void RegisterNetworkVariables() override;
    void RegisterRemoteCalls() override;

    void Update() override;
    void OnCollisionEnter2D(const ta::Collision2D& collision) override;
    void OnTriggerEnter2D(ta::Collider2D& other) override;

    void RMenu();
    void ApplyColor(const ta::net::FixedString64Bytes& newColor);
    void Die();
    void HealingEffect(bool healing);
    ta::Routine Shield(float shieldTime);
    ta::Routine CameraFovChange(int targetfov);
    void Shake();
    ta::Routine Deadfx();
    void SetChildRB(int index, bool on);
    void TriggerInvisibilityLayer();

    // The calls, as their senders make them.
    void SendDeathServerRPC(std::uint64_t playerId) { Send<match::fx::SendDeathServerRPC>(playerId); }
    void SendKillServerRPC(std::uint64_t shooterId) { Send<match::fx::SendKillServerRPC>(shooterId); }
    void ExplodeServerRPC(ta::Vector3 pos) { Send<match::fx::ExplodeServerRPC>(pos); }
    void ExplodeClientRPC(ta::Vector3 pos) { Send<match::fx::ExplodeClientRPC>(pos); }

    static constexpr int kFullHealth = 100;

    // The death panel's ratio: the kills alone without deaths, else kills / deaths with two decimals.
    static std::string KdText(int kills, int deaths);

private:
    // Their bodies, on the host (server calls) or on every peer (client calls).
    void OnSendDeath(std::uint64_t playerId, std::uint64_t sender);
    void OnSendKill(std::uint64_t shooterId);
    void OnExplode(ta::Vector3 pos);

    void OnHealthChanged(int health);
    void OnShieldChanged(bool shielded);
    void OnFiringChanged(bool firing);
    ta::Routine ShakeRoutine();
    void SetTurretColor(const ta::Color& c);
    // True the first time a projectile touches this tank: one that bounces off and comes back within
    // the moment before it is removed touches it again, and must not hit twice.
    bool FirstTouch(ta::GameObject& projectile);

    // The death panel of the running match (FXDeathPanel.cpp).
    static bool DeathPanelLive();
    static void ShowDeathPanel(bool shown);
    void FillDeathPanel();

    std::vector<ta::Ref<ta::GameObject>> touchedBy_;  // projectiles that have hit, until they are gone
};
