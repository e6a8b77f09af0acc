#pragma once
#include "engine/core/Math.h"

namespace ta {

enum class InputActionType { Value, Button };

// Disabled while the action's map is off; Waiting while enabled and at rest; Started and Performed while
// its control is actuated. Canceled is the phase of the callback that reports the return to rest.
enum class InputActionPhase { Disabled, Waiting, Started, Performed, Canceled };

enum class DeviceLayout { Keyboard, Gamepad, Mouse };

const char* LayoutName(DeviceLayout layout);
const char* PhaseName(InputActionPhase phase);

// A control's state as the actions see it: its value (a button's in x) and how far it is from rest.
struct ControlReading {
    Vector2 value;
    float magnitude = 0;
};

inline ControlReading ButtonReading(bool down) { return down ? ControlReading{{1, 0}, 1} : ControlReading{}; }

// A button counts as pressed from this actuation on; keys and gamepad buttons are 0 or 1.
inline constexpr float ButtonPressPoint = 0.5f;

}  // namespace ta
