/*
 * Serves a path from the map, or on a miss decodes the file and converts it to ARGB8888, storing
 * the outcome even when it is null.
 */
#include "engine/render/Images.h"

#include <SDL_image.h>

#include "engine/core/App.h"
#include "engine/render/AssetPath.h"

namespace ta {

SDL_Surface* Images::Get(const std::string& path) {
    if (auto it = surfaces_.find(path); it != surfaces_.end()) return it->second.get();
    std::string file = AssetPath(path).string();
    SurfacePtr loaded(IMG_Load(file.c_str()));
    SurfacePtr converted;
    if (loaded) converted.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!converted) app_.log.Error("Cannot load image " + file + ": " + IMG_GetError());
    // The map keeps ownership, so callers must not free the surface; growing the map does not move
    // it.
    return surfaces_.emplace(path, std::move(converted)).first->second.get();
}

}  // namespace ta
