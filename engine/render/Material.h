#pragma once
#include "engine/core/Color.h"

namespace ta {

// How a sprite is shaded: its colour multiplies the renderer's tint.
struct Material {
    Color color = Color::white();
};

}  // namespace ta
