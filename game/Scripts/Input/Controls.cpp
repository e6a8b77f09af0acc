/*
 * Wraps an input action asset parsed from JSON and connects its player actions to receivers. The
 * constructor looks up the map and the actions once and keeps raw pointers into the asset, so they
 * are valid only while asset_ lives; the action getters check that on each call. Attach and Detach
 * both walk the routes table, while playerReceivers_ records who is attached.
 */
#include "game/Scripts/Input/Controls.h"

#include <algorithm>
#include <stdexcept>

#include "game/Scripts/Input/IPlayerActions.h"

namespace embedded {
extern const std::string_view ControlsJson;
}

namespace {

using Context = ta::InputAction::CallbackContext;
using Handler = ta::Delegate<const Context&>;

// Each action with the receiver operation it drives, in the order they are attached.
struct Route {
    // The getter is stored, not the action, so each use passes through Checked.
    ta::InputAction& (Controls::PlayerActions::*action)() const;
    void (IPlayerActions::*operation)(const Context&);
};
// Attach and Detach share this table, so a row added here is both subscribed and unsubscribed.
constexpr Route routes[] = {
    {&Controls::PlayerActions::Move, &IPlayerActions::OnMove},
    {&Controls::PlayerActions::TurretRotate, &IPlayerActions::OnTurretRotate},
    {&Controls::PlayerActions::Fire1, &IPlayerActions::OnFire1},
    {&Controls::PlayerActions::FKey, &IPlayerActions::OnFKey},
};

}  // namespace

Controls::Controls() : Controls(embedded::ControlsJson) {}

Controls::Controls(std::string_view json) : asset_(ta::InputActionAsset::FromJson(json, "Controls")) {
    player_ = asset_->FindActionMap("Player", true);
    playerMove_ = player_->FindAction("Move", true);
    playerTurretRotate_ = player_->FindAction("TurretRotate", true);
    playerFire1_ = player_->FindAction("Fire1", true);
    playerFKey_ = player_->FindAction("FKey", true);
}

Controls::~Controls() = default;

ta::InputActionAsset& Controls::asset() const {
    if (!asset_) throw std::logic_error("Controls: used after Dispose");
    return *asset_;
}

// Tests the asset and not the pointer: Dispose clears them together.
ta::InputAction& Controls::Checked(ta::InputAction* action) const {
    if (!asset_) throw std::logic_error("Controls: used after Dispose");
    return *action;
}

// The cached pointers lead into the asset, so they are cleared with it and never dangle.
void Controls::Dispose() {
    asset_.reset();
    player_ = nullptr;
    playerMove_ = playerTurretRotate_ = playerFire1_ = playerFKey_ = nullptr;
}

const ta::InputControlScheme& Controls::KeyboardMouseScheme() {
    // -1 means not found yet. The index is kept after the first success, while a failed search
    // throws and is repeated on the next call.
    if (keyboardMouseSchemeIndex_ == -1) {
        keyboardMouseSchemeIndex_ = asset().FindControlSchemeIndex("Keyboard & Mouse");
        if (keyboardMouseSchemeIndex_ == -1) throw std::invalid_argument("Controls: no control scheme \"Keyboard & Mouse\"");
    }
    return asset().controlSchemes()[keyboardMouseSchemeIndex_];
}

ta::InputAction& Controls::PlayerActions::Move() const { return wrapper_->Checked(wrapper_->playerMove_); }
ta::InputAction& Controls::PlayerActions::TurretRotate() const { return wrapper_->Checked(wrapper_->playerTurretRotate_); }
ta::InputAction& Controls::PlayerActions::Fire1() const { return wrapper_->Checked(wrapper_->playerFire1_); }
ta::InputAction& Controls::PlayerActions::FKey() const { return wrapper_->Checked(wrapper_->playerFKey_); }

ta::InputActionMap& Controls::PlayerActions::Get() const {
    // Called only for its throw after Dispose, when player_ is null.
    wrapper_->asset();
    return *wrapper_->player_;
}

const std::vector<IPlayerActions*>& Controls::PlayerActions::receivers() const { return wrapper_->playerReceivers_; }

void Controls::PlayerActions::Attach(IPlayerActions* instance) const {
    for (const Route& r : routes) {
        ta::InputAction& action = (this->*r.action)();
        action.started.Subscribe(Handler(instance, r.operation));
        action.performed.Subscribe(Handler(instance, r.operation));
        action.canceled.Subscribe(Handler(instance, r.operation));
    }
}

void Controls::PlayerActions::Detach(IPlayerActions* instance) const {
    for (const Route& r : routes) {
        ta::InputAction& action = (this->*r.action)();
        // No handler is stored, so each is rebuilt from the same receiver and operation that
        // Attach used.
        action.started.Unsubscribe(Handler(instance, r.operation));
        action.performed.Unsubscribe(Handler(instance, r.operation));
        action.canceled.Unsubscribe(Handler(instance, r.operation));
    }
}

void Controls::PlayerActions::AddCallbacks(IPlayerActions* instance) const {
    auto& list = wrapper_->playerReceivers_;
    // A second attachment would subscribe the receiver twice, and every phase would reach it
    // twice.
    if (!instance || std::find(list.begin(), list.end(), instance) != list.end()) return;
    list.push_back(instance);
    Attach(instance);
}

void Controls::PlayerActions::RemoveCallbacks(IPlayerActions* instance) const {
    auto& list = wrapper_->playerReceivers_;
    auto it = std::find(list.begin(), list.end(), instance);
    // A receiver that is not in the list has no subscriptions from here, so there is nothing to
    // detach.
    if (it == list.end()) return;
    list.erase(it);
    Detach(instance);
}

void Controls::PlayerActions::SetCallbacks(IPlayerActions* instance) const {
    auto& list = wrapper_->playerReceivers_;
    // Calls Detach and not RemoveCallbacks, which would erase from the list being walked. With a
    // null instance the list simply ends up empty.
    for (IPlayerActions* receiver : list) Detach(receiver);
    list.clear();
    AddCallbacks(instance);
}
