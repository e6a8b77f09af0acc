/*
 * Keeps a number inside a range and shows it by moving the anchors of the fill and the handle. A
 * pointer position becomes a fraction of the fill area's width, then a value, and goes through
 * Set, which clamps it, moves the visuals and tells the listeners when it changed.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace ta {

void Slider::Awake() {
    Selectable::Awake();
    UpdateVisuals();
}

float Slider::Clamped(float v) const {
    // The range may run backwards (min 10, max 0), so the bounds are sorted first; a NaN becomes
    // the lower one.
    float lo = std::min(min_, max_);
    float hi = std::max(min_, max_);
    if (std::isnan(v)) v = lo;
    v = Mathf::Clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
    v = Clamped(v);
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
    min_ = v;
    Set(value_, true);
    UpdateVisuals();
}

void Slider::SetMaxValue(float v) {
    max_ = v;
    Set(value_, true);
    // Set stops early when the value stays the same, yet its fraction moves with the range: 0.5 is
    // half of 0 to 1 but a quarter of 0 to 2.
    UpdateVisuals();
}

float Slider::normalizedValue() const { return min_ == max_ ? 0 : Mathf::InverseLerp(min_, max_, value_); }

void Slider::SetNormalizedValue(float fraction) { SetValue(Mathf::LerpUnclamped(min_, max_, Mathf::Clamp01(fraction))); }

void Slider::UpdateVisuals() {
    float f = normalizedValue();
    if (auto* fill = fillRect.get()) {
        fill->anchorMin.x = 0;
        fill->anchorMax.x = f;
    }
    if (auto* handle = handleRect.get()) {
        handle->anchorMin.x = f;
        handle->anchorMax.x = f;
    }
}

void Slider::SetFromPointer(const PointerEvent& e) {
    // The fill area is the fill's parent; a slider without a fill reads the pointer across itself.
    const GameObject* area = &gameObject();
    if (auto* fill = fillRect.get(); fill && fill->transform().parent()) area = &fill->transform().parent()->gameObject();
    auto rect = app().Get<UiSystem>().ScreenRectOf(*area);
    if (!rect || rect->w <= 0) return;
    SetNormalizedValue((e.position.x - rect->x) / rect->w);
}

}  // namespace ta
