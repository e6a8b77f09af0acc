#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsMaterial2D.h"

class b2Body;
class b2Fixture;
class b2PolygonShape;

namespace ta {

class PhysicsWorld;
class Rigidbody2D;

// Where a collider's shape sits in the body that carries it, and the scale of the collider's object.
struct ShapeFrame {
    Vector2 position;
    float angle = 0;  // radians
    Vector2 scale{1, 1};
    bool operator==(const ShapeFrame&) const = default;
};

// A shape in the App's physics world. It belongs to the body on its own object or on the nearest parent;
// without one it is a static collider at its transform. Switching it off removes it from the world until
// it is switched on again. A trigger reports overlaps and pushes nothing.
class Collider2D : public Component {
public:
    Collider2D() { wantsUpdate = false; }

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // Local to the collider's object, scaled with it.
    Vector2 offset() const { return offset_; }
    void SetOffset(Vector2 offset);
    // Null: the default surface (friction 0.4, no bounce).
    const std::shared_ptr<PhysicsMaterial2D>& sharedMaterial() const { return material_; }
    void SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material);

    // The body this collider moves with; null for a static collider.
    Rigidbody2D* attachedRigidbody() const;

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Writes the shape into the frame of the body that carries it.
    virtual void WriteShape(b2PolygonShape& shape, const ShapeFrame& frame) const = 0;
    // For a derived collider whose geometry changed.
    void RefreshShape();

private:
    friend class PhysicsWorld;
    friend class ContactRecorder;

    bool isTrigger_ = false;
    Vector2 offset_{};
    std::shared_ptr<PhysicsMaterial2D> material_;

    // Set while in the world.
    PhysicsWorld* world_ = nullptr;
    b2Fixture* fixture_ = nullptr;
    b2Body* ownBody_ = nullptr;     // the static body of a collider without a Rigidbody2D
    Rigidbody2D* owner_ = nullptr;  // the Rigidbody2D whose body carries the fixture
    uint32_t serial_ = 0;           // creation order in the world: the order contacts are delivered in
    size_t index_ = 0;
    bool pending_ = false;  // waiting for a body to carry it
    int rawLayer_ = 0;      // the object's layer as last seen
    int layer_ = 0;         // the same, checked to be in range
    unsigned long long seenVersion_ = 0;
    ShapeFrame frame_;
};

}  // namespace ta
