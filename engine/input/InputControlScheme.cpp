/*
 * Matches a device's layout against the requirements' paths; unparsable paths are skipped, and
 * isOptional and isOR play no part.
 */
#include "engine/input/InputControlScheme.h"

namespace ta {

bool InputControlScheme::SupportsDevice(const InputDevice& device) const {
    for (const auto& r : deviceRequirements) {
        DeviceLayout layout;
        if (ParseLayoutName(r.controlPath, layout) && layout == device.layout()) return true;
    }
    return false;
}

}  // namespace ta
