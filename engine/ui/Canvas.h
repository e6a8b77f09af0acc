#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace ta {

enum class CanvasScaleMode {
    ConstantPixelSize,  // one canvas unit is `scaleFactor` screen pixels
    ScaleWithScreenSize,  // the reference resolution is fitted to the screen
};

// The root of a UI tree drawn over the world: its children are laid out on the whole screen. Canvases
// draw in `sortingOrder` (higher on top), equal orders in creation order. A canvas under another canvas
// is a plain part of the outer one.
class Canvas final : public Component {
public:
    Canvas() { wantsUpdate = false; }

    int sortingOrder = 0;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1280, 720};
    // 0 fits the width, 1 the height, between them a blend in log space (so 0.5 keeps the area balanced).
    float matchWidthOrHeight = 0.5f;
    float scaleFactor = 1;  // ConstantPixelSize only

    // Screen pixels per canvas unit on a screen of that size (0 for an empty screen).
    float ScaleFor(float screenWidth, float screenHeight) const;

    void OnEnable() override;
    void OnDisable() override;
};

// Multiplies the alpha of everything under its object (the animator's alpha tweens drive it).
class CanvasGroup final : public Component {
public:
    CanvasGroup() { wantsUpdate = false; }
    float alpha = 1;
};

}  // namespace ta
