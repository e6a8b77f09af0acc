#pragma once
#include <cstdint>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/Scripts/MatchProtocol.h"

namespace ta {
class FollowCamera;
class Rigidbody2D;
class Slider;
class SpriteRenderer;
}  // namespace ta

class GameManager;
class InputReader;

// The control component of every tank: on the owner's peer it drives the hull, aims the turret,
// fires through the host and shows reload and health; on every peer it holds `isAlive` and `health`.
class PlayerMovements : public match::MatchBehaviour {
public:
    // Set on the tank template.
    InputReader* inputReader = nullptr;
    ta::Ref<ta::Transform> playerTransform;  // the hull; its up axis is the driving direction
    ta::Ref<ta::Transform> turretPivot;      // its first child is the turret body
    ta::Ref<ta::GameObject> turret;          // its sprite shows the tank colour
    ta::Ref<ta::SpriteRenderer> body;        // the hull sprite
    ta::Ref<ta::Rigidbody2D> rb;
    const ta::Prefab* clientProjectile = nullptr;
    ta::Ref<ta::GameObject> bulletPointObj;  // the muzzle: shots start here, along its up axis
    float movSpd = 5;
    float turnRate = 0.05f;
    float turretTurnRate = 2.5f;

    // Set at run time.
    ta::Ref<ta::GameObject> vCam;
    ta::Ref<ta::FollowCamera> virtualCamera;
    ta::Vector2 previousMovementInput;
    ta::Vector2 previousTurretRotationInput;  // the last aim value times 5
    ta::Ref<GameManager> gm;
    ta::Ref<ta::Slider> healthBar;
    ta::Ref<ta::GameObject> fireBtn;
    static constexpr float fireRate = 2.5f;  // seconds between two shots
    float nextFireTime = 0;                  // engine time from which the next shot is allowed
    float fireButtonValue = 0;               // reload fraction shown, 0 to 1
    bool shellLoaded = true;

    match::VariableOf<match::pm::isAlive> isAlive = match::MakeVariable<match::pm::isAlive>();
    match::VariableOf<match::pm::health> health = match::MakeVariable<match::pm::health>();

    std::string_view TypeName() const override { return match::kPlayerMovements.typeName; }
    void OnNetworkSpawn() override;
    void OnNetworkDespawn() override;
    void RegisterNetworkVariables() override;
    void RegisterRemoteCalls() override;

    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    void SetvCam();
    void TouchHandleFire1();

    void FireServerRPC(ta::Vector3 spawnPos, ta::Vector3 spawnDir) {
        Send<match::pm::FireServerRPC>(spawnPos, spawnDir);
    }
    void FireClientRPC(ta::Vector3 spawnPos, ta::Vector3 spawnDir, std::uint64_t id) {
        Send<match::pm::FireClientRPC>(spawnPos, spawnDir, id);
    }

private:
    void HandleMove(ta::Vector2 movement);
    void HandleTurretRotate(ta::Vector2 rotation);
    void HandleFire1(bool isFiring);
    void SpawnClientProjectile(ta::Vector3 spawnPos, ta::Vector3 spawnDir, std::uint64_t id);
    void SetGM();
    void TankMovement();
    void TurretMovement();
    void FireButtonEffect();
    void ShowHealth();
    void Subscribe();
    void Unsubscribe();

    bool subscribed_ = false;
};
