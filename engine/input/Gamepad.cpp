/*
 * Keeps the raw stick and button state, written through the base class's Change, and shapes sticks
 * only when they are read. A new deadZone therefore applies to the next read without new stick
 * input.
 */
#include "engine/input/Gamepad.h"

namespace ta {

void Gamepad::SetLeftStick(Vector2 raw) {
    Change([this, raw] { leftStick_ = raw; });
}

void Gamepad::SetRightStick(Vector2 raw) {
    Change([this, raw] { rightStick_ = raw; });
}

void Gamepad::SetButtonEast(bool pressed) {
    Change([this, pressed] { buttonEast_ = pressed; });
}

Vector2 Gamepad::ApplyDeadZone(Vector2 raw) const {
    float length = raw.magnitude();
    if (length <= deadZone.min || length == 0) return {};
    float span = deadZone.max - deadZone.min;
    // With the default zone a raw length of 0.525 gives 0.4 / 0.8 = 0.5. An empty or reversed span
    // reads as full deflection past `min`, avoiding a division by zero.
    float scaled = span > 0 ? Mathf::Clamp01((length - deadZone.min) / span) : 1.0f;
    return raw * (scaled / length);
}

ControlReading Gamepad::Read(const ControlRef& control) const {
    if (control.layout != DeviceLayout::Gamepad) return {};
    switch (static_cast<GamepadControl>(control.code)) {
        case GamepadControl::LeftStick: {
            Vector2 v = leftStick();
            return {v, v.magnitude()};
        }
        case GamepadControl::RightStick: {
            Vector2 v = rightStick();
            return {v, v.magnitude()};
        }
        case GamepadControl::ButtonEast:
            return ButtonReading(buttonEast_);
    }
    return {};
}

}  // namespace ta
