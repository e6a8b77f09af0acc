/*
 * Lays out the benchmark arena from fixed tables and a fixed seed, so equal shell counts give
 * equal scenes, and computes the tanks' drive from the step number alone.
 */
#include "bench/physics/ArenaScene.h"

#include <cmath>
#include <random>

namespace ta::bench {

namespace {
constexpr float kHalf = 20;  // the arena's half width
}

Arena MakeArena(int shells) {
    // A wall 1 thick centred at 20.5 has its inner face at 20; the top and bottom ones are 42 wide
    // to close the corners.
    Arena a;
    a.walls = {{{0, kHalf + 0.5f}, {2 * kHalf + 2, 1}},
               {{0, -kHalf - 0.5f}, {2 * kHalf + 2, 1}},
               {{kHalf + 0.5f, 0}, {1, 2 * kHalf}},
               {{-kHalf - 0.5f, 0}, {1, 2 * kHalf}}};
    const float barrier[7][3] = {{-12, 8, 0.3f}, {-4, 14, 1.2f}, {6, 10, 2.0f},  {13, -2, 0.7f},
                                 {4, -12, 1.6f}, {-8, -9, 2.6f}, {-15, -1, 1.0f}};
    for (auto& b : barrier) a.barriers.push_back({{b[0], b[1]}, {1, 4}, b[2]});
    for (int i = 0; i < 8; ++i) {
        float angle = static_cast<float>(i) * Mathf::PI / 4;
        a.tanks.push_back({{6 * std::cos(angle), 6 * std::sin(angle)}, {1, 1.2f}, 0});
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> place(-kHalf + 1, kHalf - 1), turn(0, 2 * Mathf::PI);
    for (int i = 0; i < shells; ++i) {
        float heading = turn(rng);
        // Braces evaluate left to right, so x is drawn before y.
        Vector2 p{place(rng), place(rng)};
        a.shells.push_back({p, Vector2(std::cos(heading), std::sin(heading)) * kShellSpeed});
    }
    return a;
}

Vector2 TankVelocity(int tank, long long step) {
    // Tank 2 at step 100 heads 1.6 + 1.0 = 2.6 radians.
    float heading = static_cast<float>(tank) * 0.8f + static_cast<float>(step) * 0.01f;
    return Vector2(std::cos(heading), std::sin(heading)) * kTankSpeed;
}

}  // namespace ta::bench
