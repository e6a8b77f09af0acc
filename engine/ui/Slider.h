#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace ta {

class RectTransform;

// A value in a range, shown left to right by the fill (and the handle, when there is one); dragging on
// it while interactable sets the value from the pointer.
class Slider final : public Selectable {
public:
    // The fill's right edge and the handle's centre follow the value, as fractions of their parent's
    // width: the fill area, which is also where the pointer reads its value.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    bool wholeNumbers = false;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    // The value is kept inside the range: a change of range moves it in.
    void SetMinValue(float value);
    void SetMaxValue(float value);
    float value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // Where the value lies in the range, 0 to 1 (0 for an empty range).
    float normalizedValue() const;
    void SetNormalizedValue(float fraction);

    UiEvent<float> onValueChanged;

    void Awake() override;
    void OnPointerDown(const PointerEvent& e) override { SetFromPointer(e); }
    void OnDrag(const PointerEvent& e) override { SetFromPointer(e); }

private:
    float Clamped(float v) const;
    void Set(float v, bool notify);
    void UpdateVisuals();
    void SetFromPointer(const PointerEvent& e);

    float min_ = 0;
    float max_ = 1;
    float value_ = 0;
};

}  // namespace ta
