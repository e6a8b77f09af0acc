#pragma once
#include <SDL.h>

#include <vector>

#include "engine/render/Camera.h"

namespace ta {

class SpriteRenderer;
class TextureCache;

// Draws the visible sprites through the camera's view, lowest sortingOrder first; equal orders keep
// the order of the list. Sprites wholly off screen are skipped.
class WorldPass {
public:
    void Draw(SDL_Renderer* renderer, TextureCache& textures, const CameraView& view,
              const std::vector<SpriteRenderer*>& visible);

private:
    std::vector<SpriteRenderer*> sorted_;  // kept between frames so drawing does not allocate
};

}  // namespace ta
