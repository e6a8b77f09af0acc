/*
 * Combines a graphic's colour, state tint and group alpha for drawing.
 */
#include "engine/ui/Graphic.h"

namespace ta {

Color Graphic::DrawColor(float groupAlpha) const {
    Color c = color * tint_;
    c.a *= groupAlpha;
    return c;
}

}  // namespace ta
