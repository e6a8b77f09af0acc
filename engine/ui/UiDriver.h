#pragma once
#include <SDL.h>

#include <string_view>

#include "engine/core/Math.h"

namespace ta {

class App;
class Component;
class Selectable;

// Drives an App's UI the way a player would, without a window: for tests, and for tools that script
// the game. Each call goes through the same routing as real input, so a hidden, locked or covered
// element is missed just as a player's tap would miss it.
namespace ui {

// A press and release at a screen point; the selectable that took the click, or null.
Selectable* ClickAt(App& app, Vector2 screenPoint);
// A click at the centre of the element's object as laid out now; true when that element (or the
// selectable it belongs to) took it. False without a click when no canvas shows the element.
bool Click(App& app, const Component& element);
// Where the element's centre is on screen now (none when it is not shown).
bool CenterOf(App& app, const Component& element, Vector2& out);
// Text input and key presses for the focused field, as SDL brings them.
void TypeText(App& app, std::string_view utf8);
void PressKey(App& app, SDL_Keycode key, Uint16 mod = KMOD_NONE);

}  // namespace ui
}  // namespace ta
