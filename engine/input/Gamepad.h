#pragma once
#include "engine/input/InputDevice.h"

namespace ta {

// Radial: a stick nearer the centre than `min` is at rest (exactly (0, 0)); from `min` to `max` its
// length scales to 0..1 along the same direction; beyond `max` it reads 1.
struct StickDeadZone {
    float min = 0.125f;
    float max = 0.925f;
};

// Sticks are -1..1 on each axis with +y up; buttons are pressed or not.
class Gamepad final : public InputDevice {
public:
    void SetLeftStick(Vector2 raw);
    void SetRightStick(Vector2 raw);
    void SetButtonEast(bool pressed);

    // Applied to both sticks whenever they are read.
    StickDeadZone deadZone;

    Vector2 leftStick() const { return ApplyDeadZone(leftStick_); }
    Vector2 rightStick() const { return ApplyDeadZone(rightStick_); }
    bool buttonEast() const { return buttonEast_; }

    ControlReading Read(const ControlRef& control) const override;

    static constexpr DeviceLayout Layout = DeviceLayout::Gamepad;

private:
    friend class InputSystem;
    using InputDevice::InputDevice;
    Vector2 ApplyDeadZone(Vector2 raw) const;
    Vector2 leftStick_, rightStick_;
    bool buttonEast_ = false;
};

}  // namespace ta
