/*
 * Resolves the other side's object, preferring its body's, and gives checked access to the contact
 * points.
 */
#include "engine/physics/Collision2D.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace ta {

GameObject& Collision2D::gameObject() const {
    return rigidbody_ ? rigidbody_->gameObject() : collider_->gameObject();
}

Transform& Collision2D::transform() const {
    return gameObject().transform();
}

const ContactPoint2D& Collision2D::GetContact(int index) const {
    // points_ has two slots whatever the contact, so count_ is the bound: with one point, index 1
    // throws.
    if (index < 0 || index >= count_) throw std::out_of_range("contact index out of range");
    return points_[static_cast<size_t>(index)];
}

}  // namespace ta
