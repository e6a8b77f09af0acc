#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace ta {
class Rigidbody2D;
}
class SFXManager;

// The local projectile: every peer makes its own copy of every shot and flies it with its own physics.
// It flies straight along its up axis at full speed, bounces off everything tagged "Barrier", goes
// 0.025 s after touching a tank tagged "Player", and removes itself when its lifetime ends. The tank
// that it touches reads `damage` and `shooterId`.
class BulletBasicBehaviour : public ta::Component {
public:
    float bulletSpeed = 100;
    ta::Ref<ta::Rigidbody2D> rb;
    float lifetime = 2;
    std::int32_t damage = 30;
    std::uint64_t shooterId = 0;  // the client whose tank fired it

    void Start() override;
    void FixedUpdate() override;
    void OnCollisionEnter2D(const ta::Collision2D& collision) override;

    // How long a shell that touched a tank still flies.
    static constexpr float kHitRemovalDelay = 0.025f;

private:
    ta::Ref<SFXManager> sfxm;
    // Touched a tank: it flies on through it until it goes, touching nothing more, so that the
    // solver pushing it out and back in cannot make one shot hit twice.
    bool spent_ = false;
};
