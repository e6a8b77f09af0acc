/*
 * Start draws a random speed and drift and passes them to Aim, which fixes the target and the full
 * distance; Update then moves, turns and scales the puff until it arrives.
 */
#include "game/Scripts/VisualFX.h"

#include "engine/core/App.h"

namespace {
constexpr float kArrived = 0.01f;
}  // namespace

void VisualFX::Start() {
    // An Aim made before Start wins over the random draws.
    if (aimed_) return;
    // In this order: the speed, then x and y of the drift.
    const float speed = ta::Random::Range(0.1f, 1.0f);
    const float dx = ta::Random::Range(-1.0f, 1.0f);
    const float dy = ta::Random::Range(-1.0f, 1.0f);
    Aim(speed, {dx, dy});
}

void VisualFX::Aim(float speed, ta::Vector2 offset) {
    aimed_ = true;
    rotSpeed = speed;
    const ta::Vector2 here(transform().position());
    targetPos = here + offset;
    maxDistance = ta::Vector2::Distance(here, targetPos);
}

void VisualFX::Update() {
    const float dt = ta::Time::deltaTime();
    ta::Transform& t = transform();
    t.Rotate(0, 0, rotSpeed * dt);

    const ta::Vector2 here(t.position());
    const ta::Vector2 step = targetPos - here;
    const float distance = step.magnitude();
    const float maxStep = rotSpeed * dt;
    // Lands exactly on the target when the rest fits in this frame's step, so the puff cannot
    // overshoot and turn back.
    const ta::Vector2 next = distance <= maxStep || distance == 0 ? targetPos : here + step / distance * maxStep;
    t.SetPosition({next.x, next.y, 0});

    const float left = ta::Vector2::Distance(next, targetPos);
    // With no drift there is nothing to divide by, and the puff is removed in this same update.
    // Otherwise 0.25 left of 1 gives scale 0.75.
    if (maxDistance > 0) {
        scale = 1 - left / maxDistance;
        t.SetLocalScale({scale, scale, 1});
    }
    if (left < kArrived) ta::Destroy(gameObject());
}
