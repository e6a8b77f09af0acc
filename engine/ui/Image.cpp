/*
 * Records an image as one draw command, a plain rectangle when no sprite path is set, otherwise a
 * picture.
 */
#include "engine/ui/Image.h"

namespace ta {

void Image::Record(const GraphicPlacement& at, DrawList& out) const {
    DrawCommand c;
    c.kind = sprite.empty() ? DrawCommand::Kind::Rect : DrawCommand::Kind::Image;
    c.rect = at.rect;
    c.color = DrawColor(at.alpha);
    c.image = sprite;
    c.sliceBorder = sliceBorder;
    out.Add(std::move(c));
}

}  // namespace ta
