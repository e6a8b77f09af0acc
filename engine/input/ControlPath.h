#pragma once
#include <string>
#include <string_view>

#include "engine/input/InputTypes.h"

namespace ta {

enum class GamepadControl { LeftStick, RightStick, ButtonEast };
enum class MouseControl { Position, LeftButton, RightButton };

// One control named by a binding path, resolved when the asset is read.
//   "<Keyboard>/w"      the physical key (named after its place on a US layout): an SDL_Scancode;
//   "<Keyboard>/#(F)"   the key whose displayed character is F in the current layout: an SDL_Keycode;
//   "<Gamepad>/leftStick", "<Mouse>/leftButton": a GamepadControl or MouseControl.
struct ControlRef {
    DeviceLayout layout = DeviceLayout::Keyboard;
    int code = 0;
    bool byDisplayedCharacter = false;
    bool givesVector = false;  // a stick or a position, rather than a button
};

// Throws std::invalid_argument saying what is wrong with the path.
ControlRef ParseControlPath(std::string_view path);
// "<Keyboard>" to DeviceLayout; false for an unknown layout.
bool ParseLayoutName(std::string_view name, DeviceLayout& layout);

}  // namespace ta
