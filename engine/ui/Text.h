#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace ta {

// Text in DejaVu Sans, a new line at each '\n'. It is not a raycast target unless asked: a label never
// keeps the pointer from the button or panel it sits on.
class Text final : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    int fontSize = 14;  // in canvas units
    TextAlign alignment = TextAlign::UpperLeft;

    void Record(const GraphicPlacement& at, DrawList& out) const override;
    // The size the text gets on screen at that scale, in screen pixels.
    static int PixelSize(int fontSize, float pixelScale);
};

}  // namespace ta
