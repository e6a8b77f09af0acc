#pragma once
#include <SDL.h>

#include <map>

#include "engine/input/InputDevice.h"

namespace ta {

// Keys are physical (SDL scancodes, named after their place on a US layout); each also has the label
// that the current layout shows on it, which "#(F)" bindings match.
class Keyboard final : public InputDevice {
public:
    // The label comes from this keyboard's layout.
    void Press(SDL_Scancode key);
    // The label as the platform reported it with the key event.
    void Press(SDL_Scancode key, SDL_Keycode label);
    void Release(SDL_Scancode key);

    // A virtual keyboard starts with the US layout; this relabels one key for later presses.
    void SetLayoutLabel(SDL_Scancode key, SDL_Keycode label) { relabelled_[key] = label; }
    SDL_Keycode LayoutLabel(SDL_Scancode key) const;
    bool IsPressed(SDL_Scancode key) const { return pressed_.contains(key); }

    ControlReading Read(const ControlRef& control) const override;

    static constexpr DeviceLayout Layout = DeviceLayout::Keyboard;

private:
    friend class InputSystem;
    using InputDevice::InputDevice;
    std::map<SDL_Scancode, SDL_Keycode> pressed_;  // with the label each key had when pressed
    std::map<SDL_Scancode, SDL_Keycode> relabelled_;
};

}  // namespace ta
