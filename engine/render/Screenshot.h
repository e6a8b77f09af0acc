#pragma once
#include <SDL.h>

#include <filesystem>
#include <string>

#include "engine/render/Fonts.h"

namespace ta {

// What the renderer has drawn so far this frame, as an opaque RGB surface; read it before the frame is
// presented, after which a window's back buffer holds nothing reliable. Null on failure.
SurfacePtr ReadPixels(SDL_Renderer* renderer);

// Writes the surface as a PNG file, making the folder when it does not exist yet. On failure returns
// false and says why in `error`.
bool SavePng(SDL_Surface* surface, const std::filesystem::path& file, std::string& error);

}  // namespace ta
