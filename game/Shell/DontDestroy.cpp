/*
 * The mark is set in Start, so the object is exempt from scene loads once its start step has run.
 */
#include "game/Shell/DontDestroy.h"

#include "engine/core/App.h"

void DontDestroy::Start() {
    ta::DontDestroyOnLoad(gameObject());
}
