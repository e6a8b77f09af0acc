/*
 * Schedules the object's destruction once, so no per-frame update is needed.
 */
#include "game/Scripts/LifeTime.h"

#include "engine/core/App.h"

void LifeTime::Start() {
    ta::Destroy(gameObject(), lifeTime);
}
