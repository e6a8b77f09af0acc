#pragma once
#include <SDL.h>

#include "engine/render/DrawList.h"

namespace ta {

class TextureCache;

// Draws the screen-space list over the world, in its order: plain rects, pictures (stretched or
// nine-sliced) and texts placed in their rect by their alignment.
void DrawOverlay(SDL_Renderer* renderer, TextureCache& textures, const DrawList& list);

}  // namespace ta
