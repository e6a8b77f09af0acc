/*
 * Captures the object's scale once at start, which FixedUpdate relies on to restore it.
 */
#include "game/Scripts/HealthIconBehaviour.h"

#include "engine/core/Transform.h"

void HealthIconBehaviour::Start() {
    startScale_ = transform().localScale();
}

void HealthIconBehaviour::FixedUpdate() {
    transform().SetLocalScale({0.5f, 0.5f, 1});
    transform().SetLocalScale(startScale_);
}
