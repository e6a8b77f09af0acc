#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"

namespace ta {
class Gamepad;
class RectTransform;
}  // namespace ta

// The match's touch controls: a virtual gamepad whose two sticks the on-screen sticks move, so that
// "Move" and "TurretRotate" come through the input map's own gamepad bindings. Sits on the object
// that holds the sticks; the gamepad lives as long as it does.
class TouchControls : public ta::Component {
public:
    TouchControls() { wantsUpdate = false; }

    ta::Gamepad* gamepad() const { return gamepad_; }

    void Awake() override;
    void OnDestroy() override;

private:
    ta::Gamepad* gamepad_ = nullptr;
};

// An on-screen stick under a TouchControls: held with a finger or the mouse, it sets its gamepad
// stick to the pointer's offset from its centre (its edge is full deflection) and shows the knob
// there; let go, it springs back to rest.
class OnScreenStick : public ta::Selectable {
public:
    bool rightStick = false;  // the aim stick; else the move stick
    ta::Ref<ta::RectTransform> knob;

    void OnPointerDown(const ta::PointerEvent& e) override { Point(e); }
    void OnDrag(const ta::PointerEvent& e) override { Point(e); }
    void OnPointerUp(const ta::PointerEvent& e) override;

    // The deflection the stick shows now, -1..1 on each axis, +y up.
    ta::Vector2 value() const { return value_; }

private:
    void Point(const ta::PointerEvent& e);
    void Set(ta::Vector2 v);

    ta::Vector2 value_;
};

// The on-screen fire control: a press fires the local player's tank, as the Fire1 key does.
class TouchFireButton : public ta::Selectable {
public:
    void OnPointerDown(const ta::PointerEvent& e) override;
};
