#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// One smoke puff: it drifts in a straight line to a random point at most about 1.41 units away, turning
// and growing from nothing to full size on the way, and is removed on arrival.
class VisualFX : public ta::Component {
public:
    void Start() override;
    void Update() override;

    // Fixes the puff's speed (degrees and units per second) and its drift from where it stands now,
    // instead of the random draws of its start; for effects that must look the same every time.
    void Aim(float speed, ta::Vector2 offset);

private:
    float rotSpeed = 0;
    ta::Vector2 targetPos;
    float scale = 0;
    float maxDistance = 0;
    bool aimed_ = false;
};
