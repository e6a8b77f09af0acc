#pragma once
#include "engine/input/InputDevice.h"

namespace ta {

// Position in window pixels; the control scheme "Keyboard & Mouse" asks for one.
class Mouse final : public InputDevice {
public:
    void SetPosition(Vector2 position);
    void SetLeftButton(bool pressed);
    void SetRightButton(bool pressed);

    Vector2 position() const { return position_; }
    ControlReading Read(const ControlRef& control) const override;

    static constexpr DeviceLayout Layout = DeviceLayout::Mouse;

private:
    friend class InputSystem;
    using InputDevice::InputDevice;
    Vector2 position_;
    bool left_ = false, right_ = false;
};

}  // namespace ta
