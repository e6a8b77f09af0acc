/*
 * Builds a sprite from the size of the cached picture and keeps the path, not the surface.
 */
#include "engine/render/Sprite.h"

#include "engine/core/App.h"
#include "engine/render/Images.h"

namespace ta {

std::shared_ptr<const Sprite> LoadSprite(App& app, const std::string& path, std::optional<Vector2> pivot,
                                         float pixelsPerUnit) {
    SDL_Surface* surface = app.Get<Images>().Get(path);
    if (!surface) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->image = path;
    sprite->width = surface->w;
    sprite->height = surface->h;
    sprite->pivot = pivot.value_or(Vector2(surface->w * 0.5f, surface->h * 0.5f));
    // worldSize divides by this, so zero or less falls back to 64, at which 128 pixels make 2
    // units.
    sprite->pixelsPerUnit = pixelsPerUnit > 0 ? pixelsPerUnit : 64;
    return sprite;
}

}  // namespace ta
