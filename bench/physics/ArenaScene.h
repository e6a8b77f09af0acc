#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace ta::bench {

// A match in numbers: a walled arena, barriers, tanks driven every step and shells in flight. Both
// benchmark variants build exactly this, so their costs compare.
struct Box {
    Vector2 position, size;
    float angle = 0;  // radians
};

struct Shell {
    Vector2 position, velocity;
};

struct Arena {
    std::vector<Box> walls;     // closing the arena, so that shells bounce on for ever
    std::vector<Box> barriers;  // static
    std::vector<Box> tanks;     // dynamic
    std::vector<Shell> shells;  // small, fast, continuous, bouncing; they do not hit each other
};

inline constexpr float kTankSpeed = 5;
inline constexpr float kShellSpeed = 100;
inline constexpr float kShellSize = 0.2f;
inline constexpr int kShellLayer = 10;

Arena MakeArena(int shells);
// The tanks' drive at a step: each turns slowly on its own circle.
Vector2 TankVelocity(int tank, long long step);

}  // namespace ta::bench
