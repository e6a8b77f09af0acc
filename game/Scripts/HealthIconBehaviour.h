#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

// Within each physics step it scales its object to (0.5, 0.5, 1) and at once back to the scale the
// object had at start, so nothing of it shows.
class HealthIconBehaviour : public ta::Component {
public:
    void Start() override;
    void FixedUpdate() override;

private:
    ta::Vector3 startScale_{1, 1, 1};
};
