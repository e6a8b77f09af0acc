#pragma once

namespace ta::ads {

struct ScreenSize {
    int width = 0;
    int height = 0;
};

struct Point {
    int x = 0;
    int y = 0;
};

// Screen pixels, origin at the top left, y downwards.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool Contains(Point p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    bool operator==(const Rect&) const = default;
};

// The places where either network can put a banner; each network maps its own position enum onto these.
enum class ScreenAnchor { topLeft, topCentre, topRight, bottomLeft, bottomCentre, bottomRight, centre };

// A width x height box at the anchor, flush with the screen's edges.
Rect AnchoredRect(ScreenSize screen, ScreenAnchor anchor, int width, int height);

// The close button of a full-screen creative: a square in the top right corner.
Rect FullScreenCloseButton(ScreenSize screen);

}  // namespace ta::ads
