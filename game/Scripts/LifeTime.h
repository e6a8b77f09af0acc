#pragma once
#include "engine/core/Component.h"

// Removes its own object a set time after it starts.
class LifeTime : public ta::Component {
public:
    explicit LifeTime(float seconds = 0) : lifeTime(seconds) { wantsUpdate = false; }

    void Start() override;

private:
    float lifeTime;
};
