/*
 * Switches a set of actions on and off together and drives their updates on behalf of the input
 * system. The first Enable binds the map to the current App's system, which then calls
 * CheckInitialStates and Update during its input step. Action callbacks may disable the map or
 * destroy its asset, so the loops that run them hold a copy of alive_ and test it before touching
 * members again.
 */
#include "engine/input/InputActionMap.h"

#include <stdexcept>

#include "engine/core/App.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"

namespace ta {

InputActionMap::~InputActionMap() {
    *alive_ = false;
    // Forget nulls the map's slot instead of erasing it, so a system loop that is under way keeps
    // its indexes.
    if (system_) system_->Forget(*this);
}

std::vector<InputAction*> InputActionMap::actions() const {
    std::vector<InputAction*> out;
    for (const auto& a : actions_) out.push_back(a.get());
    return out;
}

InputAction* InputActionMap::FindAction(std::string_view nameOrId, bool throwIfNotFound) const {
    for (const auto& a : actions_)
        if (a->name() == nameOrId || (!a->id().empty() && a->id() == nameOrId)) return a.get();
    if (throwIfNotFound)
        throw std::invalid_argument("no action \"" + std::string(nameOrId) + "\" in action map \"" + name_ + "\"");
    return nullptr;
}

void InputActionMap::Enable() {
    if (enabled_ || systemGone_) return;
    // The binding is kept across Disable, so enabling again does not track the map twice.
    if (!system_) {
        App* app = App::TryCurrent();
        if (!app) throw std::logic_error("action map \"" + name_ + "\" is enabled with no App current");
        system_ = &app->Get<InputSystem>();
        system_->Track(*this);
    }
    enabled_ = true;
    for (auto& a : actions_) a->OnEnabled();
}

void InputActionMap::Disable() {
    if (!enabled_) return;
    // Cleared before the handlers run: a nested Disable returns at once, and an Update loop
    // further up the stack stops.
    enabled_ = false;
    // A cancel handler may destroy the asset.
    std::shared_ptr<const bool> alive = alive_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        actions_[i]->OnDisabled();
        if (!*alive) return;
    }
}

// Needs a bound system. A null mask or device pointer means no restriction; otherwise it points
// into the asset's own storage.
InputSource InputActionMap::Source() const {
    const auto& mask = asset_->bindingMask();
    const auto& devices = asset_->devices();
    return InputSource{system_->deviceList(), mask ? &*mask : nullptr, devices ? &*devices : nullptr};
}

void InputActionMap::CheckInitialStates() {
    std::shared_ptr<const bool> alive = alive_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!enabled_) return;
        if (actions_[i]->awaitingFirstInput_) actions_[i]->CheckInitialState(Source());
        if (!*alive) return;
    }
}

void InputActionMap::Update() {
    std::shared_ptr<const bool> alive = alive_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!enabled_) return;
        // Source is built anew for each action, so a mask set by one action's callback already
        // holds for the next.
        actions_[i]->Update(Source());
        if (!*alive) return;
    }
}

void InputActionMap::Detach() {
    // The App is going: nothing is reported any more, and the map stays off.
    enabled_ = false;
    for (auto& a : actions_) a->phase_ = InputActionPhase::Disabled;
    // With no system left, the destructor skips Forget, and systemGone_ turns later Enable calls
    // into no-ops.
    system_ = nullptr;
    systemGone_ = true;
}

App* InputActionMap::app() const { return system_ ? &system_->app() : nullptr; }

}  // namespace ta
