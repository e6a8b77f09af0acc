/*
 * Registers the canvas through the per-App slot in Awake; until then, or without a current App,
 * Instance returns null.
 */
#include "game/Shell/GlobalCanvas.h"

#include "game/Shell/Instance.h"

GlobalCanvas* GlobalCanvas::Instance() {
    return InstanceSlot<GlobalCanvas>::Read();
}

void GlobalCanvas::Awake() {
    InstanceSlot<GlobalCanvas>::Write(*this);
}
