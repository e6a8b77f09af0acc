/*
 * Flies the shell by setting its velocity from its heading in each physics step. A bounce
 * therefore only has to turn the object, and the next step carries it off in the new direction.
 * Touching a tank marks the shell as spent and schedules its removal.
 */
#include "game/Scripts/BulletBasicBehaviour.h"

#include <cmath>

#include "engine/core/App.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/Shell/SFXManager.h"

namespace {
constexpr int kShotSlot = 0;
constexpr int kRicochetSlot = 1;
}  // namespace

void BulletBasicBehaviour::Start() {
    ta::Destroy(gameObject(), lifetime);
    sfxm = SFXManager::Instance();
    if (SFXManager* s = sfxm.get()) s->PlaySFX(transform().position(), kShotSlot);
}

// Full speed along the heading, whatever the solver did to the velocity in the step before.
void BulletBasicBehaviour::FixedUpdate() {
    ta::Rigidbody2D* body = rb.get();
    if (body == nullptr) return;
    // The colliders go off in the step after the hit, and the shell keeps moving without them.
    if (spent_)
        for (ta::Collider2D* c : gameObject().GetComponents<ta::Collider2D>()) c->SetEnabled(false);
    const ta::Vector3 u = transform().up();
    body->SetLinearVelocity({u.x * bulletSpeed, u.y * bulletSpeed});
}

void BulletBasicBehaviour::OnCollisionEnter2D(const ta::Collision2D& collision) {
    const ta::GameObject& other = collision.gameObject();
    // A contact without points has no normal to bounce about; the next step drives the shell on.
    if (other.CompareTag("Barrier") && collision.contactCount() > 0) {
        const ta::Vector2 n = collision.GetContact(0).normal;
        ta::Vector3 d = transform().up();
        const float length = d.magnitude();
        d = length > 0.00001f ? d / length : ta::Vector3::zero();
        // Mirrors the heading about the normal, r = d - 2(n·d)n. Heading (0, -1) on normal (0, 1)
        // gives b = 2 and r = (0, 1).
        const float b = (n.x * d.x + n.y * d.y) * -2;
        const ta::Vector2 r{d.x + n.x * b, d.y + n.y * b};
        // The up axis points at 90 degrees when the rotation is 0, so 90 is taken off: r = (0, 1)
        // gives angle 0.
        const float angle = std::atan2(r.y, r.x) * ta::Mathf::Rad2Deg - 90;
        transform().SetRotation(ta::Quaternion::Euler(0, 0, angle));
        if (SFXManager* s = sfxm.get()) s->PlaySFX(transform().position(), kRicochetSlot);
    }
    // Only the first touch schedules the removal; later contacts change nothing here.
    if (other.CompareTag("Player") && !spent_) {
        ta::Destroy(gameObject(), kHitRemovalDelay);
        spent_ = true;
    }
}
