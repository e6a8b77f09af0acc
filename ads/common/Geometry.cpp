/*
 * Turns a screen size into pixel rectangles by plain arithmetic on its arguments, with no state
 * kept between calls.
 */
#include "ads/common/Geometry.h"

namespace ta::ads {

namespace {
constexpr int closeButtonSide = 48;
constexpr int closeButtonMargin = 16;
}  // namespace

Rect AnchoredRect(ScreenSize screen, ScreenAnchor anchor, int width, int height) {
    const int left = 0;
    // Integer division: a box 320 wide on a screen 1081 wide gets x = 761 / 2 = 380, with the odd
    // pixel left over on the right. A box wider than the screen gets a negative x.
    const int centreX = (screen.width - width) / 2;
    const int right = screen.width - width;
    const int top = 0;
    const int centreY = (screen.height - height) / 2;
    const int bottom = screen.height - height;
    switch (anchor) {
        case ScreenAnchor::topLeft:
            return {left, top, width, height};
        case ScreenAnchor::topCentre:
            return {centreX, top, width, height};
        case ScreenAnchor::topRight:
            return {right, top, width, height};
        case ScreenAnchor::bottomLeft:
            return {left, bottom, width, height};
        case ScreenAnchor::bottomCentre:
            return {centreX, bottom, width, height};
        case ScreenAnchor::bottomRight:
            return {right, bottom, width, height};
        case ScreenAnchor::centre:
            return {centreX, centreY, width, height};
    }
    return {centreX, centreY, width, height};
}

Rect FullScreenCloseButton(ScreenSize screen) {
    // On a screen 1080 wide, x = 1080 - 16 - 48 = 1016, so the square ends 16 pixels short of the
    // right edge.
    return {screen.width - closeButtonMargin - closeButtonSide, closeButtonMargin, closeButtonSide,
            closeButtonSide};
}

}  // namespace ta::ads
