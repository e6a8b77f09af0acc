#pragma once
#include <string>
#include <vector>

#include "engine/core/Color.h"

namespace ta {

// A rectangle in screen pixels, origin at the top left, y down.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool Contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    bool operator==(const ScreenRect&) const = default;
};

enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                       LowerCenter, LowerRight };

// One thing to draw over the world, in order (later commands on top). The UI and the ad SDKs' test
// creatives produce these; the renderer draws them after the world.
struct DrawCommand {
    enum class Kind { Rect, Image, Text };
    Kind kind = Kind::Rect;
    ScreenRect rect;
    Color color = Color::white();
    std::string image;      // Image: a texture path (PNG); empty draws a plain rect of the colour
    float sliceBorder = 0;  // Image: nine-slice border in source pixels (0: stretched)
    std::string text;       // Text
    int fontSize = 16;      // Text, in pixels
    TextAlign align = TextAlign::MiddleCenter;
};

// Screen-space drawing of one frame, filled by whoever draws over the world and cleared by the renderer.
// The UI also clears it at the start of each frame (input phase), so an App without a renderer does not
// pile up old frames: fill it within the frame you want it drawn in.
struct DrawList {
    std::vector<DrawCommand> commands;
    void Clear() { commands.clear(); }
    void Add(DrawCommand c) { commands.push_back(std::move(c)); }
};

}  // namespace ta
