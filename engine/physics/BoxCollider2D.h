#pragma once
#include "engine/physics/Collider2D.h"

namespace ta {

class BoxCollider2D final : public Collider2D {
public:
    // Local to the object, scaled with it. Sides shorter than Box2D's contact skin are widened to it.
    Vector2 size() const { return size_; }
    void SetSize(Vector2 size);

protected:
    void WriteShape(b2PolygonShape& shape, const ShapeFrame& frame) const override;

private:
    Vector2 size_{1, 1};
};

}  // namespace ta
