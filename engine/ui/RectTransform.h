#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace ta {

// A rectangle in a canvas's units (reference pixels), y up, (x, y) its lower left corner.
struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const UiRect&) const = default;
};

// The layout of one element, as a definition with defaults: the anchors are fractions of the parent's
// rect (0, 0 lower left; 1, 1 upper right), the pivot a fraction of the element's own rect.
struct RectDef {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};  // from the anchors' reference point to the pivot
    Vector2 sizeDelta{100, 100};  // the size beyond the anchors' span (the plain size for joined anchors)

    // Fills the parent, `inset` units in from every side.
    static RectDef Fill(float inset = 0) {
        return {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .sizeDelta = {-2 * inset, -2 * inset}};
    }
    // A fixed size at a point of the parent (anchor and pivot alike: {0, 1} is the upper left corner).
    static RectDef At(Vector2 anchor, Vector2 position, Vector2 size) {
        return {.anchorMin = anchor, .anchorMax = anchor, .pivot = anchor, .anchoredPosition = position,
                .sizeDelta = size};
    }
};

// The rect layout of a UI object. The engine's Transform still gives the object its parent, its sibling
// order (the draw order), its active state and its scale (x and y, about the pivot); its position plays
// no part in UI layout. An object under a canvas without a RectTransform fills its parent.
class RectTransform final : public Component {
public:
    RectTransform() { wantsUpdate = false; }
    explicit RectTransform(const RectDef& def) : RectTransform() { Set(def); }

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};
    Vector2 sizeDelta{100, 100};

    void Set(const RectDef& def);
    // This element's rect inside a parent's rect, before any scale.
    UiRect Compute(const UiRect& parent) const;
    // The pivot's point inside a parent's rect.
    Vector2 PivotPoint(const UiRect& parent) const;
};

}  // namespace ta
