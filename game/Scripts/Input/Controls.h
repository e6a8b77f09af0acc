#pragma once
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/input/InputActionAsset.h"

class IPlayerActions;

// The game's input map "Controls" (assets/input/Controls.json, compiled in): the action map "Player"
// with "Move", "TurretRotate", "Fire1" and "FKey", and the control scheme "Keyboard & Mouse".
class Controls {
public:
    Controls();
    // The same map from another text; throws std::invalid_argument when the map or an action is missing.
    explicit Controls(std::string_view json);
    ~Controls();
    Controls(const Controls&) = delete;
    Controls& operator=(const Controls&) = delete;

    class PlayerActions {
    public:
        ta::InputAction& Move() const;
        ta::InputAction& TurretRotate() const;
        ta::InputAction& Fire1() const;
        ta::InputAction& FKey() const;
        ta::InputActionMap& Get() const;
        void Enable() const { Get().Enable(); }
        void Disable() const { Get().Disable(); }
        bool enabled() const { return Get().enabled(); }
        // A receiver is attached once, to the started, performed and canceled phases of every action;
        // a null or already attached one is ignored.
        void AddCallbacks(IPlayerActions* instance) const;
        void RemoveCallbacks(IPlayerActions* instance) const;
        // Detaches every receiver, then attaches this one.
        void SetCallbacks(IPlayerActions* instance) const;
        const std::vector<IPlayerActions*>& receivers() const;

    private:
        friend class Controls;
        explicit PlayerActions(Controls& wrapper) : wrapper_(&wrapper) {}
        void Attach(IPlayerActions* instance) const;
        void Detach(IPlayerActions* instance) const;
        Controls* wrapper_;
    };
    PlayerActions Player{*this};

    const ta::InputControlScheme& KeyboardMouseScheme();

    // The asset's own collection operations; the game itself uses none of them.
    ta::InputActionAsset& asset() const;
    std::vector<ta::InputBinding> bindings() const { return asset().bindings(); }
    ta::InputAction* FindAction(std::string_view actionNameOrId, bool throwIfNotFound = false) const {
        return asset().FindAction(actionNameOrId, throwIfNotFound);
    }
    int FindBinding(const ta::InputBinding& bindingMask, ta::InputAction*& action) const {
        return asset().FindBinding(bindingMask, action);
    }
    const std::optional<ta::InputBinding>& bindingMask() const { return asset().bindingMask(); }
    void SetBindingMask(std::optional<ta::InputBinding> mask) { asset().SetBindingMask(std::move(mask)); }
    const std::optional<std::vector<int>>& devices() const { return asset().devices(); }
    void SetDevices(std::optional<std::vector<int>> deviceIds) { asset().SetDevices(std::move(deviceIds)); }
    const std::vector<ta::InputControlScheme>& controlSchemes() const { return asset().controlSchemes(); }
    bool Contains(const ta::InputAction* action) const { return asset().Contains(action); }
    void Enable() { asset().Enable(); }
    void Disable() { asset().Disable(); }
    auto begin() const { return asset().begin(); }
    auto end() const { return asset().end(); }
    // Destroys the asset; any later use of this object throws std::logic_error.
    void Dispose();

private:
    ta::InputAction& Checked(ta::InputAction* action) const;

    std::unique_ptr<ta::InputActionAsset> asset_;
    ta::InputActionMap* player_ = nullptr;
    ta::InputAction* playerMove_ = nullptr;
    ta::InputAction* playerTurretRotate_ = nullptr;
    ta::InputAction* playerFire1_ = nullptr;
    ta::InputAction* playerFKey_ = nullptr;
    std::vector<IPlayerActions*> playerReceivers_;
    int keyboardMouseSchemeIndex_ = -1;
};
