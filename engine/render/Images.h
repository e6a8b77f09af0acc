#pragma once
#include <SDL.h>

#include <string>
#include <unordered_map>

#include "engine/render/Fonts.h"

namespace ta {

class App;

// The App's decoded pictures (PNG through SDL2_image), in one pixel format, read once per path and
// kept. Needs no window: sizes are known, and screenshots can be compared, without a renderer.
class Images {
public:
    explicit Images(App& app) : app_(app) {}

    // Relative paths are read from the assets folder. Null when the file cannot be read; the failure is
    // logged the first time only, so a missing picture does not flood the log every frame.
    SDL_Surface* Get(const std::string& path);

private:
    App& app_;
    std::unordered_map<std::string, SurfacePtr> surfaces_;  // a null entry remembers a failure
};

}  // namespace ta
