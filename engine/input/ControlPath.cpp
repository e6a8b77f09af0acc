/*
 * Turns the text of a binding path into a ControlRef of layout and numeric code, so later reads
 * compare no strings. ParseControlPath splits at the first slash and matches the device part
 * exactly, case included. It then hands keyboard paths to KeyboardControl and looks the others up
 * in the table of their layout. A path that matches nothing ends in std::invalid_argument quoting
 * the whole path.
 */
#include "engine/input/ControlPath.h"

#include <SDL.h>

#include <array>
#include <cctype>
#include <stdexcept>
#include <utility>

namespace ta {

namespace {

// `code` has a different meaning in each table: an SDL_Scancode, a GamepadControl or a
// MouseControl. It can only be interpreted together with the layout of the ControlRef it ends up
// in.
struct NamedControl {
    std::string_view name;
    int code;
    bool givesVector;
};

constexpr std::array keyboardSpecialKeys{
    NamedControl{"space", SDL_SCANCODE_SPACE, false},
    NamedControl{"upArrow", SDL_SCANCODE_UP, false},
    NamedControl{"downArrow", SDL_SCANCODE_DOWN, false},
    NamedControl{"leftArrow", SDL_SCANCODE_LEFT, false},
    NamedControl{"rightArrow", SDL_SCANCODE_RIGHT, false},
};

constexpr std::array gamepadControls{
    NamedControl{"leftStick", static_cast<int>(GamepadControl::LeftStick), true},
    NamedControl{"rightStick", static_cast<int>(GamepadControl::RightStick), true},
    NamedControl{"buttonEast", static_cast<int>(GamepadControl::ButtonEast), false},
};

constexpr std::array mouseControls{
    NamedControl{"position", static_cast<int>(MouseControl::Position), true},
    NamedControl{"leftButton", static_cast<int>(MouseControl::LeftButton), false},
    NamedControl{"rightButton", static_cast<int>(MouseControl::RightButton), false},
};

// Fills only the code and the vector flag, so the caller must have set the layout already. On a
// miss `out` stays as it was.
template <size_t N>
bool Lookup(const std::array<NamedControl, N>& table, std::string_view name, ControlRef& out) {
    for (const auto& c : table) {
        if (c.name != name) continue;
        out.code = c.code;
        out.givesVector = c.givesVector;
        return true;
    }
    return false;
}

// Lower case only: "<Keyboard>/W" is no letter here and ends as an unknown key.
bool IsLetter(std::string_view name) { return name.size() == 1 && name[0] >= 'a' && name[0] <= 'z'; }

ControlRef KeyboardControl(std::string_view control, std::string_view path) {
    ControlRef ref{.layout = DeviceLayout::Keyboard};
    if (IsLetter(control)) {
        // SDL numbers the scancodes A to Z consecutively, so "w" is SDL_SCANCODE_A + 22.
        ref.code = SDL_SCANCODE_A + (control[0] - 'a');
        return ref;
    }
    if (control.starts_with("#(") && control.ends_with(")")) {
        // Drops the two opening characters and the closing one: "#(F)" has size 4, so one
        // character is kept from index 2. "#()" leaves an empty view, refused below.
        std::string_view shown = control.substr(2, control.size() - 3);
        if (shown.size() != 1 || !std::isgraph(static_cast<unsigned char>(shown[0])))
            throw std::invalid_argument("\"" + std::string(path) + "\" must name one displayed character, as in #(F)");
        ref.byDisplayedCharacter = true;
        // SDL's key codes of character keys are the lower-case characters themselves.
        ref.code = std::tolower(static_cast<unsigned char>(shown[0]));
        return ref;
    }
    if (Lookup(keyboardSpecialKeys, control, ref)) return ref;
    throw std::invalid_argument("\"" + std::string(path) + "\" names no keyboard key");
}

}  // namespace

bool ParseLayoutName(std::string_view name, DeviceLayout& layout) {
    if (name == "<Keyboard>") layout = DeviceLayout::Keyboard;
    else if (name == "<Gamepad>") layout = DeviceLayout::Gamepad;
    else if (name == "<Mouse>") layout = DeviceLayout::Mouse;
    else return false;
    return true;
}

ControlRef ParseControlPath(std::string_view path) {
    auto slash = path.find('/');
    // The slash must directly follow '>' and have something after it. Splitting at the first slash
    // lets "<Keyboard>/#(/)" name the slash key itself.
    if (!path.starts_with('<') || slash == std::string_view::npos || slash == 0 || path[slash - 1] != '>' ||
        slash + 1 == path.size())
        throw std::invalid_argument("\"" + std::string(path) + "\" is not a control path like \"<Keyboard>/w\"");
    DeviceLayout layout;
    std::string_view device = path.substr(0, slash);
    std::string_view control = path.substr(slash + 1);
    if (!ParseLayoutName(device, layout))
        throw std::invalid_argument("\"" + std::string(path) + "\" names an unknown device " + std::string(device) +
                                    " (known: <Keyboard>, <Gamepad>, <Mouse>)");
    if (layout == DeviceLayout::Keyboard) return KeyboardControl(control, path);
    ControlRef ref{.layout = layout};
    bool known = layout == DeviceLayout::Gamepad ? Lookup(gamepadControls, control, ref) : Lookup(mouseControls, control, ref);
    if (!known) throw std::invalid_argument("\"" + std::string(path) + "\" names no control of " + std::string(device));
    return ref;
}

}  // namespace ta
