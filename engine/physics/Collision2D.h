#pragma once
#include <array>
#include <span>

#include "engine/core/Math.h"

namespace ta {

class Collider2D;
class Rigidbody2D;
class GameObject;
class Transform;

struct ContactPoint2D {
    Vector2 point;
    // Points out of the other collider's surface, towards the collider that receives the callback.
    Vector2 normal;
};

// One side's view of a collision contact, valid for the duration of the callback it is passed to.
struct Collision2D {
public:
    // The other side's collider.
    Collider2D& collider() const { return *collider_; }
    // The receiving side's collider.
    Collider2D& otherCollider() const { return *otherCollider_; }
    // The other side's body; null when its collider has none.
    Rigidbody2D* rigidbody() const { return rigidbody_; }
    Rigidbody2D* otherRigidbody() const { return otherRigidbody_; }
    // The other object: the one carrying the other collider's body, or the collider's own when it has none.
    GameObject& gameObject() const;
    Transform& transform() const;

    std::span<const ContactPoint2D> contacts() const { return {points_.data(), static_cast<size_t>(count_)}; }
    int contactCount() const { return count_; }
    // Throws std::out_of_range past contactCount().
    const ContactPoint2D& GetContact(int index) const;

private:
    friend class ContactRecorder;
    Collider2D* collider_ = nullptr;
    Collider2D* otherCollider_ = nullptr;
    Rigidbody2D* rigidbody_ = nullptr;
    Rigidbody2D* otherRigidbody_ = nullptr;
    std::array<ContactPoint2D, 2> points_{};
    int count_ = 0;
};

}  // namespace ta
