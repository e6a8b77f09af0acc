#pragma once
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Math.h"

namespace ta {

class App;

// A picture as it sits in the world: its size in pixels, how many pixels make one world unit, and
// the pivot it turns about and is placed by.
struct Sprite {
    std::string image;  // the path it was loaded from, as given
    int width = 0;
    int height = 0;
    Vector2 pivot;  // pixels from the picture's top-left corner
    float pixelsPerUnit = 64;

    Vector2 worldSize() const { return {width / pixelsPerUnit, height / pixelsPerUnit}; }
};

// Relative paths are read from the assets folder; without a pivot the sprite turns about its centre.
// Null (and logged) when the picture cannot be read.
std::shared_ptr<const Sprite> LoadSprite(App& app, const std::string& path, std::optional<Vector2> pivot = {},
                                         float pixelsPerUnit = 64);

}  // namespace ta
