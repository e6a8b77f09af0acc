/*
 * Tints the turret at start; it must carry a SpriteRenderer.
 */
#include "game/Scripts/PlayerColorManager.h"

#include "engine/render/SpriteRenderer.h"

void PlayerColorManager::Start() {
    turret->GetComponent<ta::SpriteRenderer>()->material().color = playerColor;
}
