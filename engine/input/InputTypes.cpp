/*
 * Maps layouts and phases to string literals, which callers may keep without freeing.
 */
#include "engine/input/InputTypes.h"

namespace ta {

const char* LayoutName(DeviceLayout layout) {
    switch (layout) {
        case DeviceLayout::Keyboard: return "Keyboard";
        case DeviceLayout::Gamepad: return "Gamepad";
        case DeviceLayout::Mouse: return "Mouse";
    }
    // Reached just for values outside the enum; leaving out a default case lets compilers warn
    // about an enumerator without a name.
    return "?";
}

const char* PhaseName(InputActionPhase phase) {
    switch (phase) {
        case InputActionPhase::Disabled: return "Disabled";
        case InputActionPhase::Waiting: return "Waiting";
        case InputActionPhase::Started: return "Started";
        case InputActionPhase::Performed: return "Performed";
        case InputActionPhase::Canceled: return "Canceled";
    }
    return "?";
}

}  // namespace ta
