/*
 * Holds the pointer position and two button states, writes each through Change, and turns them
 * into a reading for the control asked for.
 */
#include "engine/input/Mouse.h"

namespace ta {

void Mouse::SetPosition(Vector2 position) {
    Change([this, position] { position_ = position; });
}

void Mouse::SetLeftButton(bool pressed) {
    Change([this, pressed] { left_ = pressed; });
}

void Mouse::SetRightButton(bool pressed) {
    Change([this, pressed] { right_ = pressed; });
}

ControlReading Mouse::Read(const ControlRef& control) const {
    if (control.layout != DeviceLayout::Mouse) return {};
    switch (static_cast<MouseControl>(control.code)) {
        // The magnitude is the distance from the origin, so (3, 4) reads as 5.
        case MouseControl::Position: return {position_, position_.magnitude()};
        case MouseControl::LeftButton: return ButtonReading(left_);
        case MouseControl::RightButton: return ButtonReading(right_);
    }
    return {};
}

}  // namespace ta
