#pragma once
#include <array>
#include <cstdint>

#include "engine/physics/Layers.h"

namespace ta {

// Which layers collide with which; symmetric, every pair colliding until told otherwise.
class CollisionMatrix {
public:
    CollisionMatrix() { masks_.fill(~0u); }
    // Both layers must be in 0..31.
    bool Collides(int a, int b) const { return (masks_[static_cast<size_t>(a)] >> b) & 1u; }
    void SetCollides(int a, int b, bool collide) {
        Set(a, b, collide);
        Set(b, a, collide);
    }

private:
    void Set(int row, int column, bool on) {
        uint32_t bit = 1u << column;
        auto& m = masks_[static_cast<size_t>(row)];
        m = on ? (m | bit) : (m & ~bit);
    }
    std::array<uint32_t, kLayerCount> masks_;
};

}  // namespace ta
