#pragma once
#include <box2d/box2d.h>
#include <cmath>

#include "engine/core/Math.h"
#include "engine/physics/Rigidbody2D.h"

// Conversions between the engine's types and Box2D's, for the physics sources only.
namespace ta::physics {

inline b2Vec2 ToB2(Vector2 v) {
    return {v.x, v.y};
}
inline Vector2 FromB2(const b2Vec2& v) {
    return {v.x, v.y};
}

// The angle about z, in radians, that a rotation gives the x axis: the 2D angle of a transform.
inline float PlanarAngle(const Quaternion& q) {
    Vector3 right = q * Vector3::right();
    return std::atan2(right.y, right.x);
}

inline Quaternion RotationAboutZ(float radians) {
    return {0, 0, std::sin(radians * 0.5f), std::cos(radians * 0.5f)};
}

inline b2BodyType ToB2(RigidbodyType2D type) {
    switch (type) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}

inline Vector2 Rotate(Vector2 v, float radians) {
    float c = std::cos(radians), s = std::sin(radians);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

}  // namespace ta::physics
