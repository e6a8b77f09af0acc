/*
 * Computes the canvas scale for a screen size and registers the canvas with the UiSystem while it
 * is enabled.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/App.h"
#include "engine/ui/UiSystem.h"

namespace ta {

float Canvas::ScaleFor(float screenWidth, float screenHeight) const {
    if (screenWidth <= 0 || screenHeight <= 0) return 0;
    if (scaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 0;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
    // On a 2560 by 720 screen with a 1280 by 720 reference the logs are 1 and 0; a match of 0.5
    // gives a scale of about 1.41.
    float logW = std::log2(screenWidth / referenceResolution.x);
    float logH = std::log2(screenHeight / referenceResolution.y);
    return std::exp2(Mathf::LerpUnclamped(logW, logH, Mathf::Clamp01(matchWidthOrHeight)));
}

void Canvas::OnEnable() { app().Get<UiSystem>().AddCanvas(*this); }

void Canvas::OnDisable() {
    if (auto* ui = app().TryGet<UiSystem>()) ui->RemoveCanvas(*this);
}

}  // namespace ta
