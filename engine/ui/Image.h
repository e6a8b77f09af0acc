#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace ta {

// A plain rectangle of its colour, or a sprite tinted by it.
class Image final : public Graphic {
public:
    std::string sprite;     // a PNG path for the renderer (relative to the assets folder); empty: a plain rect
    float sliceBorder = 0;  // nine-slice border of the sprite in source pixels (0: stretched)

    void Record(const GraphicPlacement& at, DrawList& out) const override;
};

}  // namespace ta
