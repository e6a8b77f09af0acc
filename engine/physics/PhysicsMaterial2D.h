#pragma once

namespace ta {

// How a surface responds to contact; shared by every collider that refers to it. A collider reads the
// values when it takes the material (SetSharedMaterial, or when its shape is built), so set them first.
struct PhysicsMaterial2D {
    float friction = 0.4f;    // two surfaces combine as sqrt(a * b)
    float bounciness = 0.0f;  // two surfaces combine as max(a, b)
};

}  // namespace ta
