/*
 * Turns the callbacks of the player's actions into events that carry plain values. Construction
 * enables the map at once, and OnDisable keeps the Controls, so a later OnEnable only switches the
 * map on again.
 */
#include "game/Scripts/Input/InputReader.h"

#include "engine/core/App.h"

using Context = ta::InputAction::CallbackContext;

InputReader::InputReader(ta::App& app) : app_(app) { OnEnable(); }

InputReader::~InputReader() = default;

void InputReader::OnEnable() {
    // The map reads the devices of the App that is current when it is first enabled: this reader's.
    ta::App::Scope scope(app_);
    if (!controls_) {
        controls_ = std::make_unique<Controls>();
        // Done once, as the attachment lasts as long as the Controls.
        controls_->Player.SetCallbacks(this);
    }
    controls_->Player.Enable();
}

void InputReader::OnDisable() {
    if (controls_) controls_->Player.Disable();
}

void InputReader::OnMove(const Context& context) {
    // The value is read only when somebody listens.
    if (!OnMoveAction.empty()) OnMoveAction.Raise(context.ReadValue<ta::Vector2>());
}

void InputReader::OnTurretRotate(const Context& context) {
    if (!OnTurretRotateAction.empty()) OnTurretRotateAction.Raise(context.ReadValue<ta::Vector2>());
}

void InputReader::OnFire1(const Context& context) {
    // A press and release raises false, true, false: started, performed, canceled.
    if (!OnFire1Action.empty()) OnFire1Action.Raise(context.performed());
}

void InputReader::OnFKey(const Context& context) {
    if (!OnFKeyAction.empty()) OnFKeyAction.Raise(context.performed());
}
