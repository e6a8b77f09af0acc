/*
 * Ties a collider's enabled state and setters to the physics world. Enabling hands it to
 * PhysicsWorld; the setters store the new value first and then ask the world to update the
 * fixture, if there is one, so a change made without a fixture just stays in the fields.
 */
#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>

#include "engine/core/App.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody2D.h"

namespace ta {

void Collider2D::OnEnable() {
    app().Get<PhysicsWorld>().AddCollider(*this);
}

void Collider2D::OnDisable() {
    if (world_) world_->RemoveCollider(*this);
}

void Collider2D::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    // Rebuilt rather than flipped, so that touching pairs end as one kind of contact and begin as the other.
    if (world_ && fixture_) world_->Rebuild(*this);
}

void Collider2D::SetOffset(Vector2 offset) {
    offset_ = offset;
    RefreshShape();
}

void Collider2D::SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material) {
    material_ = std::move(material);
    if (world_ && fixture_) world_->ApplyMaterial(*this);
}

void Collider2D::RefreshShape() {
    if (world_ && fixture_) world_->Reshape(*this);
}

// A known owner or a static fixture settles the answer; otherwise the search climbs from the
// collider's own transform to the nearest body that is active and enabled.
Rigidbody2D* Collider2D::attachedRigidbody() const {
    if (owner_) return owner_;
    if (fixture_) return nullptr;  // a static collider
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Rigidbody2D* rb = t->gameObject().GetComponent<Rigidbody2D>(); rb && rb->isActiveAndEnabled())
            return rb;
    return nullptr;
}

}  // namespace ta
