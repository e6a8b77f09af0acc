/*
 * Records a label as one draw command, its font size turned from canvas units into whole screen
 * pixels.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace ta {

int Text::PixelSize(int fontSize, float pixelScale) {
    // Size 14 at scale 1.5 gives 21; a tiny scale still gives 1, not 0.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * pixelScale)));
}

void Text::Record(const GraphicPlacement& at, DrawList& out) const {
    if (text.empty()) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::Text;
    c.rect = at.rect;
    c.color = DrawColor(at.alpha);
    c.text = text;
    c.fontSize = PixelSize(fontSize, at.pixelScale);
    c.align = alignment;
    out.Add(std::move(c));
}

}  // namespace ta
