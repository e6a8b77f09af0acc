// The effects and pickups of the tank's combat state.
#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/FollowCamera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/Scripts/Player/FX.h"
#include "game/Scripts/Player/PlayerMovements.h"
#include "game/Shell/SFXManager.h"

namespace {
constexpr int kHealthPickup = 30;
constexpr float kShieldPickup = 12;
constexpr int kZoomSize = 18;
constexpr float kShakeTime = 0.5f;
constexpr float kShakeX = 0.05f;
constexpr float kShakeY = 0.1f;
constexpr float kDeadfxTime = 1;
constexpr float kBlastLife = 1;
constexpr float kGlowEnds = 0.01f;

// Slot numbers handed to SFXManager::PlaySFX; PlayerMovements.cpp uses slot 3 in the same way for
// its reload sound.
enum Slot { kExplosionSound = 2, kHealthSound = 4, kShieldSound = 5, kZoomSound = 6 };

// A collider may belong to a body on another object; the tag is then read from the body's object,
// and that object is also the one removed.
ta::GameObject& OtherObject(ta::Collider2D& collider) {
    if (ta::Rigidbody2D* body = collider.attachedRigidbody()) return body->gameObject();
    return collider.gameObject();
}

void PlayAt(ta::Vector3 pos, int slot) {
    if (SFXManager* player = SFXManager::Instance()) player->PlaySFX(pos, slot);
}
}  // namespace

// The owner check covers the effects alone: the removal at the end runs on whichever peer sees the
// touch, and for a dead tank too. Bullets are left out of it, so a projectile crossing a trigger
// is not deleted here.
void FX::OnTriggerEnter2D(ta::Collider2D& other) {
    ta::GameObject& pickup = OtherObject(other);
    if (IsOwner() && pm && pm->isAlive.Value()) {
        const ta::Vector3 at = pickup.transform().position();
        if (pickup.CompareTag("health++")) {
            PlayAt(at, kHealthSound);
            const int h = pm->health.Value();
            // Adds 30 at most and stops at full health: 50 becomes 80, while 85 gets only the
            // missing 15 and becomes 100.
            pm->health.SetValue(h + std::min(kFullHealth - h, kHealthPickup));
            isHealing.SetValue(true);
        } else if (pickup.CompareTag("shield")) {
            PlayAt(at, kShieldSound);
            StartCoroutine(Shield(kShieldPickup));
        } else if (pickup.CompareTag("camicon")) {
            PlayAt(at, kZoomSound);
            StartCoroutine(CameraFovChange(kZoomSize));
        }
    }
    if (!pickup.CompareTag("bullet")) ta::Destroy(pickup);
}

void FX::Update() {
    HealingEffect(isHealing.Value());
}

// Runs each frame from Update and pulses the sprite's alpha. The owner ends the glow by clearing
// `isHealing`; other peers only read the variable.
void FX::HealingEffect(bool healing) {
    if (!healthSprite) return;
    auto* sprite = healthSprite->GetComponent<ta::SpriteRenderer>();
    if (!sprite) return;
    ta::Color c = sprite->color;
    if (healing) {
        const float t = ta::Time::time();
        const float r = ta::Mathf::Repeat(t, 2);
        // A triangle wave over a two-second cycle of the engine clock: 0 at 0 s, 0.5 at 0.5 s, 1
        // at 1 s and back to 0 at 2 s. The phase comes from the clock and not from the pickup, so
        // a glow can start at any brightness.
        const float a = 1 - std::fabs(r - 1);
        c.a = a;
        // The glow is ended only at the dark end of the cycle, so it fades out instead of cutting
        // off.
        if (a < kGlowEnds) {
            c.a = 0;
            if (IsOwner()) isHealing.SetValue(false);
        }
    }
    // Reads the variable again instead of the argument, because the owner may have cleared it just
    // above.
    if (!isHealing.Value()) c.a = 0;
    sprite->color = c;
}

// Only holds the variable true for `shieldTime` seconds; the sprite and the tag are left to
// OnShieldChanged.
ta::Routine FX::Shield(float shieldTime) {
    isShielded.SetValue(true);
    float elapsed = 0;
    while (elapsed < shieldTime) {
        elapsed += ta::Time::deltaTime();
        co_await ta::NextFrame();
    }
    isShielded.SetValue(false);
}

void FX::OnShieldChanged(bool shielded) {
    if (shieldSprite) shieldSprite->SetActive(shielded);
    gameObject().tag = shielded ? "Barrier" : "Player";
}

// Needs the camera that PlayerMovements::SetvCam finds; without one it ends at once and changes
// nothing.
ta::Routine FX::CameraFovChange(int targetfov) {
    ta::Ref<ta::FollowCamera> camera;
    if (pm && pm->vCam) camera = pm->vCam->GetComponent<ta::FollowCamera>();
    if (!camera) co_return;
    const float before = camera->lens.orthographicSize;
    camera->lens.orthographicSize = static_cast<float>(targetfov);
    float elapsed = 0;
    while (elapsed < fovTime) {
        elapsed += ta::Time::deltaTime();
        co_await ta::NextFrame();
    }
    // The camera may have gone during the wait, so the reference is tested again before the old
    // size is put back.
    if (camera) camera->lens.orthographicSize = before;
}

void FX::Shake() {
    if (!playerTransform) return;
    const ta::Vector3 p = playerTransform->position();
    StartCoroutine(ShakeRoutine(), "ShakeRoutine");
    playerTransform->SetPosition(p);
}

ta::Routine FX::ShakeRoutine() {
    float elapsed = 0;
    while (elapsed < kShakeTime) {
        if (playerTransform) {
            // Each frame draws a new offset around this object's current position, up to 0.05
            // sideways and 0.1 up or down.
            const ta::Vector3 base = transform().position();
            const float dx = ta::Random::Range(-kShakeX, kShakeX);
            const float dy = ta::Random::Range(-kShakeY, kShakeY);
            playerTransform->SetPosition({base.x + dx, base.y + dy, base.z});
        }
        elapsed += ta::Time::deltaTime();
        co_await ta::NextFrame();
    }
}

void FX::OnExplode(ta::Vector3 pos) {
    if (!blastParticle) return;
    ta::GameObject& blast = ta::Instantiate(*blastParticle, pos, ta::Quaternion::identity());
    if (sfxm) sfxm->PlaySFX(pos, kExplosionSound);
    ta::Destroy(blast, kBlastLife);
}

// Throws the turret in a straight line for one second, to a random point 2 to 4 units right of and
// above its start.
ta::Routine FX::Deadfx() {
    const float angle = ta::Random::Range(-1.0f, 1.0f);
    const float speed = ta::Random::Range(1.0f, 5.0f);
    if (!turretPivot) co_return;
    const ta::Vector3 start = turretPivot->position();
    const float tx = ta::Random::Range(start.x + 2, start.x + 4);
    const float ty = ta::Random::Range(start.y + 2, start.y + 4);
    const ta::Vector3 target{tx, ty, start.z};
    float elapsed = 0;
    while (elapsed < kDeadfxTime) {
        const float f = ta::Mathf::Clamp01(elapsed / kDeadfxTime);
        if (turretPivot) {
            turretPivot->SetPosition(start + (target - start) * f);
            // The spin is a step per frame between 0 and 10 degrees: speed 4 with angle -0.5 gives
            // 3.
            turretPivot->Rotate(0, 0, speed * angle + 5);
        }
        elapsed += ta::Time::deltaTime();
        co_await ta::NextFrame();
    }
    if (turretPivot && turretPivot->childCount() > 0) turretPivot->GetChild(0).gameObject().tag = "Barrier";
    // Comes after the flight, so the owner sees the turret land before the panel opens.
    if (IsOwner()) FillDeathPanel();
}

// Switches the child's box colliders, not a rigid body; an index out of range is ignored.
void FX::SetChildRB(int index, bool on) {
    if (!turretPivot || index < 0 || index >= turretPivot->childCount()) return;
    for (ta::BoxCollider2D* box : turretPivot->GetChild(index).gameObject().GetComponents<ta::BoxCollider2D>())
        box->SetEnabled(on);
}

void FX::OnFiringChanged(bool firing) {
    if (muzzleFlash) muzzleFlash->SetActive(firing);
}

void FX::TriggerInvisibilityLayer() {
    isInvisible = !isInvisible;
    const int layer = ta::LayerMask::NameToLayer(isInvisible ? "InvisiblePlayer" : "Player");
    // A layer name that is not defined leaves the objects where they are, though `isInvisible` has
    // already flipped.
    if (layer < 0) return;
    gameObject().layer = layer;
    for (ta::Transform* child : transform().children()) child->gameObject().layer = layer;
}
