#pragma once
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/render/DrawList.h"

namespace ta {

// Where and how strongly an element is drawn this frame, worked out by the UI's layout.
struct GraphicPlacement {
    ScreenRect rect;
    float pixelScale = 1;  // screen pixels per canvas unit, the element's scale included
    float alpha = 1;       // the canvas groups' alpha above it
};

// Something a canvas draws: an image or a text. A graphic that is a raycast target takes the pointer at
// its rect, so it covers whatever lies under it; the click goes to the nearest selectable at or above it.
class Graphic : public Component {
public:
    Graphic() { wantsUpdate = false; }

    Color color = Color::white();
    bool raycastTarget = true;

    // The selectable state's tint (hover, pressed, disabled), multiplied into the colour when drawn.
    Color tint() const { return tint_; }
    void SetTint(const Color& tint) { tint_ = tint; }
    Color DrawColor(float groupAlpha) const;

    virtual void Record(const GraphicPlacement& at, DrawList& out) const = 0;

private:
    Color tint_ = Color::white();
};

}  // namespace ta
