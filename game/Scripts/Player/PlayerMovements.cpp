/*
 * Drives, aims and fires one tank. The input callbacks only store the latest stick values, which
 * FixedUpdate turns into hull motion and Update into turret rotation. A shot leaves at once as a
 * server call; the host checks it and sends it on as a client call, and each peer that receives
 * that builds its own shell. After spawn the owner polls for the camera and the GameManager;
 * finding the camera sets `isAlive`, which driving, aiming and firing all test first.
 */
#include "game/Scripts/Player/PlayerMovements.h"

#include <cmath>
#include <string>

#include "engine/core/App.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/FollowCamera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "game/Scripts/BulletBasicBehaviour.h"
#include "game/Scripts/GameManager.h"
#include "game/Scripts/Input/InputReader.h"
#include "game/Shell/SFXManager.h"

using ta::net::RpcParams;

namespace {

constexpr float kPollPeriod = 0.01f;
constexpr int kReloadedSlot = 3;
// Aim input is stored times 5 and applied times 5 again: the aim point lies 25 x input x dt away.
constexpr float kAimScale = 5;

// A shot's place and direction as a peer sent them: a position that is not a number would stop
// every peer's physics.
bool Finite(const ta::Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The heading towards (x, y): its up axis points there.
ta::Quaternion HeadingTowards(float x, float y) {
    // atan2 measures from the x axis, but an unrotated object's up axis points along y, hence the
    // 90 degrees: (0, 1) gives 0 and (1, 0) gives -90.
    const float angle = std::atan2(y, x) * ta::Mathf::Rad2Deg - 90;
    return ta::Quaternion::Euler(0, 0, angle);
}

}  // namespace

void PlayerMovements::OnNetworkSpawn() {
    isAlive.OnValueChanged.Connect([this](bool, bool) { gameObject().tag = "Barrier"; });
    if (!IsOwner()) {
        // Other peers show the owner's replicated pose; physics must not fight it, but the body
        // still collides, so their own shell copies bounce off it.
        if (ta::Rigidbody2D* body = rb.get()) body->SetBodyType(ta::RigidbodyType2D::Kinematic);
        return;
    }
    // Camera and GameManager may not exist yet at spawn, so both are looked for every 0.01 s. Each
    // poll cancels itself by the name given here, so the names must match those in CancelInvoke.
    InvokeRepeating("SetvCam", 0, kPollPeriod, &PlayerMovements::SetvCam);
    InvokeRepeating("SetGM", 0, kPollPeriod, &PlayerMovements::SetGM);
    Subscribe();
}

void PlayerMovements::OnNetworkDespawn() {
    if (IsOwner()) Unsubscribe();
}

// A tank destroyed without a despawn (its scene unloaded) must not stay on the shared reader.
void PlayerMovements::OnDestroy() { Unsubscribe(); }

// The flag keeps a second call from adding the handlers twice, and lets despawn and destruction
// both call Unsubscribe, where the later call does nothing.
void PlayerMovements::Subscribe() {
    if (inputReader == nullptr || subscribed_) return;
    inputReader->OnMoveAction.Subscribe(this, &PlayerMovements::HandleMove);
    inputReader->OnTurretRotateAction.Subscribe(this, &PlayerMovements::HandleTurretRotate);
    inputReader->OnFire1Action.Subscribe(this, &PlayerMovements::HandleFire1);
    subscribed_ = true;
}

void PlayerMovements::Unsubscribe() {
    if (inputReader == nullptr || !subscribed_) return;
    inputReader->OnMoveAction.Unsubscribe(this, &PlayerMovements::HandleMove);
    inputReader->OnTurretRotateAction.Unsubscribe(this, &PlayerMovements::HandleTurretRotate);
    inputReader->OnFire1Action.Unsubscribe(this, &PlayerMovements::HandleFire1);
    subscribed_ = false;
}

void PlayerMovements::RegisterNetworkVariables() {
    Register<match::pm::isAlive>(isAlive);
    Register<match::pm::health>(health);
}

void PlayerMovements::RegisterRemoteCalls() {
    Register<match::pm::FireServerRPC>([this](ta::Vector3 spawnPos, ta::Vector3 spawnDir, const RpcParams& p) {
        if (!Finite(spawnPos) || !Finite(spawnDir)) {
            app().log.Warning("Refused a shot of client " + std::to_string(p.senderClientId) +
                              ": its position or direction is not a number");
            return;
        }
        // The shooter id is the call's sender and not one of its arguments, so the shells carry
        // the id of the peer that fired.
        FireClientRPC(spawnPos, spawnDir, p.senderClientId);
    });
    Register<match::pm::FireClientRPC>([this](ta::Vector3 spawnPos, ta::Vector3 spawnDir, std::uint64_t id) {
        SpawnClientProjectile(spawnPos, spawnDir, id);
    });
}

// The value stays in force until the next callback, so the tank stops only when a zero arrives.
void PlayerMovements::HandleMove(ta::Vector2 movement) { previousMovementInput = movement; }

void PlayerMovements::HandleTurretRotate(ta::Vector2 rotation) { previousTurretRotationInput = rotation * kAimScale; }

void PlayerMovements::TouchHandleFire1() { HandleFire1(true); }

// Reached from the input reader, which only the owner subscribes to, and from the touch button,
// which picks the local player's tank.
void PlayerMovements::HandleFire1(bool isFiring) {
    if (!isAlive.Value() || !isFiring) return;
    const float now = ta::Time::time();
    // A press during the reload is dropped, not queued: after a shot at 10 s, one at 12.4 s does
    // nothing and one at 12.5 s fires.
    if (now < nextFireTime) return;
    nextFireTime = now + fireRate;
    ta::GameObject* muzzle = bulletPointObj.get();
    // Without a muzzle object the shot starts from the tank's own transform.
    const ta::Transform& from = muzzle != nullptr ? muzzle->transform() : transform();
    FireServerRPC(from.position(), from.up());
    // Starts the reload display in FireButtonEffect.
    shellLoaded = false;
}

void PlayerMovements::SpawnClientProjectile(ta::Vector3 spawnPos, ta::Vector3 spawnDir, std::uint64_t id) {
    if (clientProjectile == nullptr) return;
    ta::GameObject& shell = ta::Instantiate(*clientProjectile, spawnPos, ta::Quaternion::identity());
    shell.transform().SetUp(spawnDir);
    if (auto* bullet = shell.GetComponent<BulletBasicBehaviour>()) bullet->shooterId = id;
}

void PlayerMovements::Update() {
    // Comes before the checks so that the bar still shows the last health value once the tank is
    // dead. SetGM is what supplies the bar; without one ShowHealth does nothing.
    ShowHealth();
    if (!IsOwner() || !isAlive.Value()) return;
    TurretMovement();
    FireButtonEffect();
}

void PlayerMovements::FixedUpdate() {
    if (!IsOwner() || !isAlive.Value()) return;
    TankMovement();
}

void PlayerMovements::ShowHealth() {
    if (ta::Slider* bar = healthBar.get()) bar->SetValue(static_cast<float>(health.Value()));
}

void PlayerMovements::TankMovement() {
    ta::Transform* hull = playerTransform.get();
    ta::Rigidbody2D* body = rb.get();
    if (hull == nullptr || body == nullptr) return;
    const ta::Vector2 m = previousMovementInput;
    // Clears the velocity at once, so the tank does not coast; its heading stays.
    if (m.x == 0 && m.y == 0) {
        body->SetLinearVelocity({0, 0});
        return;
    }
    const ta::Vector3 p = hull->position();
    const ta::Vector3 target{p.x + m.x, p.y + m.y, p.z + 0};
    ta::Vector3 d = target - hull->position();
    const float length = d.magnitude();
    d = length > 0.00001f ? d / length : ta::Vector3::zero();
    // Looks along the hull's own forward axis with the stick direction as up, so the hull turns
    // only within the plane.
    const ta::Quaternion heading = ta::Quaternion::LookRotation(hull->forward(), d);
    const ta::Vector3 u = hull->up();
    // The stick steers but does not set the speed: any deflection drives at full `movSpd` along
    // the hull's present up axis. A tank facing up with the stick to the right therefore moves up
    // first and curves round.
    body->SetLinearVelocity({u.x * movSpd, u.y * movSpd});
    // Covers about 5% of the remaining turn in each physics step, so the turn is quick at first
    // and then eases in.
    hull->SetRotation(ta::Quaternion::Lerp(hull->rotation(), heading, turnRate));
}

void PlayerMovements::TurretMovement() {
    ta::Transform* hull = playerTransform.get();
    ta::Transform* pivot = turretPivot.get();
    if (hull == nullptr || pivot == nullptr) return;
    const float dt = ta::Time::deltaTime();
    const ta::Vector2 a = previousTurretRotationInput;
    // With the aim stick at rest the turret swings back to the hull's heading.
    ta::Quaternion target = hull->rotation();
    if (a.x != 0 || a.y != 0) {
        const ta::Vector3 p = hull->position();
        // At a dt of 0.02 a full right stick, stored as 5, puts the aim point 0.5 to the right of
        // the hull. The heading is then taken from the pivot, so a pivot away from the hull's
        // position shifts the angle.
        const ta::Vector2 q{p.x + a.x * kAimScale * dt, p.y + a.y * kAimScale * dt};
        const ta::Vector3 v = pivot->position();
        target = HeadingTowards(q.x - v.x, q.y - v.y);
    }
    pivot->SetRotation(ta::Quaternion::Lerp(pivot->rotation(), target, dt * turretTurnRate));
}

void PlayerMovements::FireButtonEffect() {
    ta::GameObject* button = fireBtn.get();
    // Once loaded there is nothing to update; this also keeps the reload sound to one per shot.
    if (button == nullptr || shellLoaded) return;
    // `nextFireTime - fireRate` is the moment of the last shot: fired at 10 s, the fraction at 11
    // s is 1 / 2.5 = 0.4.
    const float f = ta::Mathf::Clamp01((ta::Time::time() - (nextFireTime - fireRate)) / fireRate);
    fireButtonValue = f;
    if (auto* image = button->GetComponent<ta::Image>()) image->color.a = f;
    ta::Transform* parent = button->transform().parent();
    // The indicator is the first child of the button's parent, so the order of the children
    // matters.
    ta::GameObject* indicator =
        parent != nullptr && parent->childCount() > 0 ? &parent->GetChild(0).gameObject() : nullptr;
    if (f >= 1) {
        if (SFXManager* sfx = SFXManager::Instance()) sfx->PlaySFX({0, 0, 0}, kReloadedSlot);
        if (indicator != nullptr) indicator->SetActive(true);
        shellLoaded = true;
    } else if (indicator != nullptr) {
        indicator->SetActive(false);
    }
}

void PlayerMovements::SetvCam() {
    ta::FollowCamera* found = ta::FollowCamera::active(app());
    vCam = found != nullptr ? &found->gameObject() : nullptr;
    if (found == nullptr) return;
    virtualCamera = found;
    if (ta::Transform* hull = playerTransform.get()) {
        ta::Transform& cam = found->transform();
        const ta::Vector3 c = cam.position();
        const ta::Vector3 h = hull->position();
        if (ta::Vector3::Distance(c, h) > 0.1f) cam.SetPosition(c + (h - c));
        found->follow = hull;
    }
    // The poll has to stop here: if it went on, it would set a dead tank alive again at its next
    // run.
    isAlive.SetValue(true);
    CancelInvoke("SetvCam");
}

// Until the GameManager is found, the health bar and fire button have no target and their updates
// are skipped.
void PlayerMovements::SetGM() {
    GameManager* found = app().FindObjectOfType<GameManager>();
    gm = found;
    if (found == nullptr) return;
    healthBar = found->healthBar;
    fireBtn = found->fireBtn;
    CancelInvoke("SetGM");
}
