#pragma once
#include <string>
#include <vector>

#include "engine/input/InputDevice.h"

namespace ta {

struct InputDeviceRequirement {
    std::string controlPath;  // a device layout, "<Keyboard>"
    bool isOptional = false;
    bool isOR = false;  // either this or the requirement before it
};

// A named set of devices, and the binding group whose bindings are meant for them.
struct InputControlScheme {
    std::string name;
    std::string bindingGroup;
    std::vector<InputDeviceRequirement> deviceRequirements;

    bool SupportsDevice(const InputDevice& device) const;
};

}  // namespace ta
