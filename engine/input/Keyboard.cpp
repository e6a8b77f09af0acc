/*
 * Keeps a map from each held physical key to the label it had when pressed, and answers control
 * readings from that map, by key or by label.
 */
#include "engine/input/Keyboard.h"

namespace ta {

SDL_Keycode Keyboard::LayoutLabel(SDL_Scancode key) const {
    if (auto it = relabelled_.find(key); it != relabelled_.end()) return it->second;
    // SDL's own table needs its video subsystem; the US layout is fixed and needs nothing.
    if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) return 'a' + (key - SDL_SCANCODE_A);
    if (key == SDL_SCANCODE_SPACE) return SDLK_SPACE;
    return SDL_SCANCODE_TO_KEYCODE(key);
}

void Keyboard::Press(SDL_Scancode key) { Press(key, LayoutLabel(key)); }

void Keyboard::Press(SDL_Scancode key, SDL_Keycode label) {
    Change([this, key, label] { pressed_[key] = label; });
}

void Keyboard::Release(SDL_Scancode key) {
    Change([this, key] { pressed_.erase(key); });
}

ControlReading Keyboard::Read(const ControlRef& control) const {
    if (control.layout != DeviceLayout::Keyboard) return {};
    if (!control.byDisplayedCharacter) return ButtonReading(pressed_.contains(static_cast<SDL_Scancode>(control.code)));
    // Labels are compared as they were stored at the press, so relabelling a key that is held does
    // not change its reading until it is pressed again.
    for (const auto& [key, label] : pressed_)
        if (label == control.code) return ButtonReading(true);
    return {};
}

}  // namespace ta
