#include "engine/physics/BoxCollider2D.h"

#include <box2d/box2d.h>
#include <algorithm>

#include "engine/physics/B2Convert.h"

namespace ta {

void BoxCollider2D::SetSize(Vector2 size) {
    size_ = size;
    RefreshShape();
}

void BoxCollider2D::WriteShape(b2PolygonShape& shape, const ShapeFrame& frame) const {
    // A box without area has no mass or normals: Box2D would compute NaNs from it.
    auto half = [](float side, float scale) {
        return std::max(std::fabs(side * scale) * 0.5f, b2_linearSlop);
    };
    Vector2 scaledOffset{offset().x * frame.scale.x, offset().y * frame.scale.y};
    Vector2 centre = frame.position + physics::Rotate(scaledOffset, frame.angle);
    shape.SetAsBox(half(size_.x, frame.scale.x), half(size_.y, frame.scale.y), physics::ToB2(centre),
                   frame.angle);
}

}  // namespace ta
