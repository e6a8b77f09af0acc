#pragma once
#include <functional>
#include <string>

#include "engine/input/ControlPath.h"
#include "engine/input/InputTypes.h"

namespace ta {

class InputSystem;

// A keyboard, gamepad or mouse known to an App's input system: one fed by SDL events, or a virtual one
// fed by code (tests, the on-screen sticks). The setters of a device take effect at the next input step,
// in the order they were made, so that a press and release within one frame both reach the actions and
// every action callback runs inside that step. Devices belong to the main thread.
class InputDevice {
public:
    virtual ~InputDevice() = default;
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    DeviceLayout layout() const { return layout_; }
    const std::string& name() const { return name_; }
    int deviceId() const { return id_; }
    bool isVirtual() const { return virtual_; }

    // The control's applied state; a control this device lacks reads as at rest.
    virtual ControlReading Read(const ControlRef& control) const = 0;

protected:
    InputDevice(InputSystem& system, DeviceLayout layout, std::string name, int id, bool isVirtual)
        : system_(system), layout_(layout), name_(std::move(name)), id_(id), virtual_(isVirtual) {}
    void Change(std::function<void()> apply);

private:
    InputSystem& system_;
    DeviceLayout layout_;
    std::string name_;
    int id_;
    bool virtual_;
};

}  // namespace ta
