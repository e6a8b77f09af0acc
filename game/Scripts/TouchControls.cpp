/*
 * Feeds touch input into the game by two routes. The sticks write to a virtual gamepad, so their
 * values arrive through the input system, while the fire button calls the local tank directly.
 */
#include "game/Scripts/TouchControls.h"

#include "engine/core/App.h"
#include "engine/input/Gamepad.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/Scripts/Player/PlayerMovements.h"
#include "net/manager/NetworkManager.h"
#include "net/objects/NetworkObject.h"

void TouchControls::Awake() { gamepad_ = &app().Get<ta::InputSystem>().AddVirtualGamepad("TouchGamepad"); }

void TouchControls::OnDestroy() {
    if (gamepad_ != nullptr) app().Get<ta::InputSystem>().RemoveDevice(*gamepad_);
    // Cleared so that a stick moved later finds no gamepad and skips it.
    gamepad_ = nullptr;
}

void OnScreenStick::Point(const ta::PointerEvent& e) {
    const auto rect = app().Get<ta::UiSystem>().ScreenRectOf(gameObject());
    // A rectangle without size would divide by zero below.
    if (!rect || rect->w <= 0 || rect->h <= 0) return;
    const ta::Vector2 centre{rect->x + rect->w / 2, rect->y + rect->h / 2};
    // Screen y grows downwards; a stick's grows upwards.
    ta::Vector2 v{(e.position.x - centre.x) / (rect->w / 2), (centre.y - e.position.y) / (rect->h / 2)};
    // Limits the length, not each axis: a pointer in the corner, (1, 1), becomes about (0.71,
    // 0.71).
    Set(ta::Vector2::ClampMagnitude(v, 1));
}

void OnScreenStick::OnPointerUp(const ta::PointerEvent&) { Set({0, 0}); }

void OnScreenStick::Set(ta::Vector2 v) {
    value_ = v;
    if (auto* controls = gameObject().GetComponentInParent<TouchControls>(); controls && controls->gamepad()) {
        if (rightStick) {
            controls->gamepad()->SetRightStick(v);
        } else {
            controls->gamepad()->SetLeftStick(v);
        }
    }
    if (ta::RectTransform* k = knob.get()) {
        const auto* own = gameObject().GetComponent<ta::RectTransform>();
        // Full deflection moves the knob half the stick's width: at width 200, a deflection of 0.5
        // moves it 50.
        const float reach = own != nullptr ? own->sizeDelta.x / 2 : 0;
        k->anchoredPosition = v * reach;
    }
}

void TouchFireButton::OnPointerDown(const ta::PointerEvent&) {
    ta::net::NetworkManager* nm = ta::net::NetworkManager::Singleton();
    if (nm == nullptr) return;
    // There is no tank before the local player has spawned; the press is then ignored.
    ta::net::NetworkObject* tank = nm->LocalClient().playerObject.get();
    if (tank == nullptr) return;
    if (auto* pm = tank->gameObject().GetComponent<PlayerMovements>()) pm->TouchHandleFire1();
}
