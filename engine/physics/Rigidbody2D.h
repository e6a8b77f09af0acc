#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

class b2Body;

namespace ta {

class Collider2D;
class PhysicsWorld;

enum class RigidbodyType2D { Dynamic, Kinematic, Static };

// Continuous: swept against every other body, so a small fast body cannot pass through thin ones.
enum class CollisionDetectionMode2D { Discrete, Continuous };

enum class RigidbodyConstraints2D : unsigned {
    None = 0,
    FreezePositionX = 1,
    FreezePositionY = 2,
    FreezeRotation = 4,
    FreezePosition = FreezePositionX | FreezePositionY,
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
    return static_cast<RigidbodyConstraints2D>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasAll(RigidbodyConstraints2D set, RigidbodyConstraints2D flags) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flags)) == static_cast<unsigned>(flags);
}

// A body in the App's physics world. It follows its object's transform when code moves it (a teleport,
// not a sweep) and writes its pose back to the transform after each physics step. Colliders on its object,
// and on children without a body of their own, move with it. Rotation is about z, in degrees.
class Rigidbody2D final : public Component {
public:
    Rigidbody2D() { wantsUpdate = false; }

    RigidbodyType2D bodyType() const { return type_; }
    void SetBodyType(RigidbodyType2D type);

    // Setting it replaces whatever the solver did; it holds for the next step unless contacts change it.
    Vector2 linearVelocity() const;
    void SetLinearVelocity(Vector2 v);
    Vector2 velocity() const { return linearVelocity(); }
    void SetVelocity(Vector2 v) { SetLinearVelocity(v); }
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void SetAngularVelocity(float degreesPerSecond);

    float gravityScale() const { return gravityScale_; }
    void SetGravityScale(float scale);
    // Kilograms; the colliders give the centre of mass and how the mass spreads. At least 0.0001.
    float mass() const { return mass_; }
    void SetMass(float mass);
    CollisionDetectionMode2D collisionDetectionMode() const { return detection_; }
    void SetCollisionDetectionMode(CollisionDetectionMode2D mode);
    RigidbodyConstraints2D constraints() const { return constraints_; }
    // Frozen axes keep their value from here on; the body stops moving along them at once.
    void SetConstraints(RigidbodyConstraints2D constraints);

    // The body's pose in the world; the transform's while the body is not simulated.
    Vector2 position() const;
    float rotation() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    void ApplyMass();
    void StopFrozenAxes();

    RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
    Vector2 velocity_{};
    float angularVelocity_ = 0;  // degrees per second
    float gravityScale_ = 1;
    float mass_ = 1;
    CollisionDetectionMode2D detection_ = CollisionDetectionMode2D::Discrete;
    RigidbodyConstraints2D constraints_ = RigidbodyConstraints2D::None;

    // Set while simulated.
    PhysicsWorld* world_ = nullptr;
    b2Body* body_ = nullptr;
    size_t index_ = 0;
    std::vector<Collider2D*> colliders_;
    unsigned long long seenVersion_ = 0;  // the transform's pose version that the body matches
    Vector2 syncedPosition_{};            // the body pose last read from or written to the transform
    float syncedAngle_ = 0;               // radians
    Vector2 frozenAt_{};
};

}  // namespace ta
