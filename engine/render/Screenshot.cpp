/*
 * Copies the renderer's current output into a surface that the caller owns, and writes a surface
 * to disk as PNG.
 */
#include "engine/render/Screenshot.h"

#include <SDL_image.h>

#include <system_error>

namespace ta {

SurfacePtr ReadPixels(SDL_Renderer* renderer) {
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return nullptr;
    // A frame on screen is opaque whatever alpha the back buffer holds, so the copy has none.
    SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
    if (!shot) return nullptr;
    // Asking for the surface's own format and pitch makes the rows land where the surface expects
    // them.
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, shot->pixels, shot->pitch) != 0)
        return nullptr;
    return shot;
}

bool SavePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error) {
    if (!surface) {
        error = "nothing to save";
        return false;
    }
    // A bare file name has no folder to make. Folders that already exist are no error, so ec is
    // set only when one could not be made.
    if (file.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) {
            error = "cannot make " + file.parent_path().string() + ": " + ec.message();
            return false;
        }
    }
    if (IMG_SavePNG(surface, file.string().c_str()) != 0) {
        error = IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace ta
